/*
 * Sends a rate query to the table handler of its mail class and gives table designator codes their
 * names. RateTableHandler() turns the query's class text into a number, finds the handler in a
 * table built once, and passes on that handler's answer. The small functions at the end test and
 * set bits in the query's own indicator words, so handlers share state through the query they are
 * given.
 */
#include "tariffcore/core/table_dispatch.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "tariffcore/core/codes.hpp"

namespace qm::tariff {
namespace {

// Must stay in ascending code order for the binary search. The size must match too: with an entry
// too few, the array ends in a zero code after 517 and the order check below fails.
constexpr std::array<std::pair<int16_t, std::string_view>, 54> kDesignatorNames{{
    {100, "eTps:Expr:Undefined"},
    {101, "eTps:Expr:Retail"},
    {102, "eTps:Expr:CommBase"},
    {103, "eTps:Expr:CommPlus"},
    {200, "eTps:Priority:Undefined"},
    {201, "eTPS:Priority:Retail"},
    {202, "eTPS:Priority:CommBase"},
    {203, "eTPS:Priority:CommPlus"},
    {204, "eTPS:Priority:ComBs:Regional"},
    {205, "eTPS:Priority:ComPl:Regional"},
    {206, "eTPS:Priority:ComPl:Cubic"},
    {207, "eTPS:Priority:ComPl:PMOD"},
    {208, "eTPS:Priority:ComPl:CriticalMail"},
    {300, "FirstClass:Undefined"},
    {301, "eTPS:FCM:Retail:Letter"},
    {302, "eTPS:FCM:Retail:FlatParcel"},
    {303, "eTPS:FCM:Comm:Ltr"},
    {304, "eTPS:FCM:Comm:Flats"},
    {305, "eTPS:FCPS:CommBase:Parcel"},
    {306, "eTPS:FCPS:CommPlus:Parcel"},
    {307, "eTPS:FCPS:Commercial"},
    {308, "eTPS:FCPS:CommercialZoned"},
    {309, "eTPS:FCPS:RetailZoned"},
    {400, "eTps:STDM:Undefined"},
    {401, "eTPS:STDM:ResidualSinglePc"},
    {402, "eTps:STDM:Ltr:Comm:CRandAutom"},
    {403, "eTps:STDM:Ltr:Comm:NonAutom"},
    {404, "eTps:STDM:Ltr:NProf:CRandAutom"},
    {405, "eTps:STDM:Ltr:NProf:NonAutom"},
    {406, "eTps:STDM:Flt:Comm:CarRt"},
    {407, "eTps:STDM:Flt:NProf:CarRt"},
    {408, "eTps:STDM:Flt:Comm:Regular"},
    {409, "eTps:STDM:Flt:NProf:Regular"},
    {410, "eTps:STDM:MktP:Comm"},
    {411, "eTps:STDM:MktP:NProf"},
    {412, "eTps:STDM:Prcl:NProf"},
    {500, "eTps:PackageServicesUndefined"},
    {501, "eTPS:StdPost:Retail"},
    {502, "eTPS:StdPost:LOR:Retail"},
    {503, "eTPS:MediaMail"},
    {504, "eTPS:LibraryMail"},
    {505, "eTPS::PRS:DestinationEntry"},
    {506, "eTPS::PRS:FullNet"},
    {507, "eTPS::PrclSelectDestEntry"},
    {508, "eTPS::PrclSelectNDCPresort"},
    {509, "eTPS::PrclSelectONDCPresort"},
    {510, "eTPS::PrclSelectNonPresort"},
    {511, "eTps::PrclSelectLightWeightMach"},
    {512, "eTps::PrclSelectLightWeightIrreg"},
    {513, "eTPS::BndPmSingleFlat"},
    {514, "eTPS::BndPmSingleParcel"},
    {515, "eTPS::BPM:Flat:PrstCarRt"},
    {516, "eTPS::BPM:Prcl:PrstCarRt"},
    {517, "eTps::PSLWCommPrcl"},
    // 518 has no name of its own.
}};

// Built at the first lookup rather than during static initialisation; threads arriving together
// wait until it is complete.
const ClassTable<TableHandler>& handlers() {
    static const ClassTable<TableHandler> table(tableHandlerRows());
    return table;
}

}  // namespace

static_assert(std::ranges::is_sorted(kDesignatorNames, {}, [](const auto& n) { return n.first; }));

// The search stops at the first code not below the one asked for, so equality must be checked: 209
// stops at 300 and gives an empty view, while 518 reaches the end, which must not be dereferenced.
std::string_view knownTableDesignatorName(int16_t code) {
    // Asked at every First-Class lookup, for its trace.
    const auto* it =
        std::ranges::lower_bound(kDesignatorNames, code, {}, [](const auto& n) { return n.first; });
    return it != kDesignatorNames.end() && it->first == code ? it->second : std::string_view{};
}

std::string TableDesignatorName(int16_t code) {
    qm::rt::TextBuffer<64> name;
    appendTableDesignatorName(name, code);
    return std::string(name.view());
}

const TableHandler* tableHandlerFor(int mailClass) {
    return handlers().find(mailClass);
}

// False means either that the class has no handler or that its handler returned false; the caller
// cannot tell which.
bool RateTableHandler(TYPRTQUERYDATA& q) {
    const TableHandler* handler = tableHandlerFor(codeOf(q.I_MAILCLASS.raw()));
    return handler != nullptr && handler->Handle(q);
}

// True when at least one of the bits is set, not necessarily all: a mask of 6 matches a word of 2.
bool TestWorkBit(const TYPRTQUERYDATA& q, int32_t bits) {
    return (q.W_BINARYWORKINDICATORS & bits) != 0;
}
// Only adds bits; those already set stay set.
void SetWorkBit(TYPRTQUERYDATA& q, int32_t bits) {
    q.W_BINARYWORKINDICATORS |= bits;
}
void SetStatusBit(TYPRTQUERYDATA& q, int32_t bits) {
    q.O_STATUSINDICATORSA |= bits;
}
bool PeriodTestIndicatorA(const TYPPERIODQUERYDATA& q, int32_t bits) {
    return (q.I_BINARYINDICATORSA & bits) != 0;
}
void PeriodSetStatus(TYPPERIODQUERYDATA& q, int32_t bits) {
    q.O_STATUSINDICATORSA |= bits;
}

}  // namespace qm::tariff
