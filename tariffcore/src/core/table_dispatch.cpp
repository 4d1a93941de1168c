/*
 * Finds the handler that prices a query's mail class, and gives table designators their names for
 * diagnostic texts. RateTableHandler() takes the class code from the query, asks the handler table
 * for it and passes the query on; the handler's answer is the result. The names go through a
 * second table, computed at compile time, that maps a designator straight to its place in the
 * list. The bit helpers at the end change nothing but the one field they name.
 */
#include "tariffcore/src/core/table_dispatch.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "tariffcore/src/core/codes.hpp"

namespace qm::tariff {
namespace {

// The size must equal the number of pairs. A size too large leaves pairs with code 0, whose place
// would lie before the start of kDesignatorPlaces, and the build fails there.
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

// Built from the row list at the first lookup rather than at program start, so it does not depend
// on the order in which source files are initialized.
const ClassTable<TableHandler>& handlers() {
    static const ClassTable<TableHandler> table(tableHandlerRows());
    return table;
}

// These bounds must enclose all codes of kDesignatorNames, because they set the size and the
// offset of the place table.
constexpr int16_t kFirstDesignator = 100;
constexpr int16_t kLastDesignator = 518;

// The place in kDesignatorNames of each designator from 100 to 518, 0xFF for none: asked at
// every First-Class lookup, for its trace.
constexpr auto kDesignatorPlaces = [] {
    // One byte for each of the 419 codes from 100 to 518. Code 301 has index 201 and holds 14, its
    // position in the name list. 0xFF can mark a gap as long as the list stays shorter than 256
    // names.
    std::array<uint8_t, kLastDesignator - kFirstDesignator + 1> places{};
    places.fill(0xFF);
    for (size_t i = 0; i < kDesignatorNames.size(); ++i) {
        places[static_cast<size_t>(kDesignatorNames[i].first - kFirstDesignator)] =
            static_cast<uint8_t>(i);
    }
    return places;
}();

}  // namespace

// The range test comes first because the subtraction below would turn a code under 100 into a huge
// index. The view refers to a string literal and stays valid.
std::string_view knownTableDesignatorName(int16_t code) {
    if (code < kFirstDesignator || code > kLastDesignator) {
        return {};
    }
    const uint8_t place = kDesignatorPlaces[static_cast<size_t>(code - kFirstDesignator)];
    return place == 0xFF ? std::string_view{} : kDesignatorNames[place].second;
}

// The buffer of 64 characters has room to spare: the longest name has 32, and the text for an
// unnamed code has at most 36, with code -32768.
std::string TableDesignatorName(int16_t code) {
    qm::rt::TextBuffer<64> name;
    appendTableDesignatorName(name, code);
    return std::string(name.view());
}

const TableHandler* tableHandlerFor(int mailClass) {
    return handlers().find(mailClass);
}

// A missing handler and a handler that could not price both give false; in the first case no
// completion code is set here.
bool RateTableHandler(TYPRTQUERYDATA& q) {
    const TableHandler* handler = tableHandlerFor(codeOf(q.I_MAILCLASS.raw()));
    return handler != nullptr && handler->Handle(q);
}

bool TestWorkBit(const TYPRTQUERYDATA& q, int32_t bits) {
    return (q.W_BINARYWORKINDICATORS & bits) != 0;
}
void SetWorkBit(TYPRTQUERYDATA& q, int32_t bits) {
    q.W_BINARYWORKINDICATORS |= bits;
}
// Status bits gather over a rating: this adds to what earlier steps set and clears nothing.
void SetStatusBit(TYPRTQUERYDATA& q, int32_t bits) {
    q.O_STATUSINDICATORSA |= bits;
}
// Tests the indicators the caller passed in, while PeriodSetStatus() writes to the output status,
// so a bit set there is not seen here.
bool PeriodTestIndicatorA(const TYPPERIODQUERYDATA& q, int32_t bits) {
    return (q.I_BINARYINDICATORSA & bits) != 0;
}
void PeriodSetStatus(TYPPERIODQUERYDATA& q, int32_t bits) {
    q.O_STATUSINDICATORSA |= bits;
}

}  // namespace qm::tariff
