#include "tariffcore/src/families/simple_samples.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include "platform/runtime/fixed_text.hpp"
#include "platform/tps/status.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"

namespace qm::tariff::simple_samples {
namespace {

// The DAL/DML fee of EveryDoor mailings by class (cSimpleSamples0nn) and the rate cases each
// serves. RATE016 and RATE017 share the fee of RATE021, as the classes always had it.
struct Variant {
    std::array<int, 3> rate_cases;
    double dal_dml_fee;
};
constexpr Variant kVariants[] = {
    {{14, 15}, 0.034},      // cSimpleSamples015
    {{18, 19, 20}, 0.035},  // cSimpleSamples020
    {{16, 17, 21}, 0.036},  // cSimpleSamples021
    {{22, 23}, 0.04},       // cSimpleSamples023
    {{24}, 0.045},          // cSimpleSamples024
    {{25}, 0.055},          // cSimpleSamples025
    {{26, 27, 28}, 0.065},  // cSimpleSamples028
};

double dalDmlFeeOf(int rateCase) {
    for (const Variant& v : kVariants) {
        if (std::find(v.rate_cases.begin(), v.rate_cases.end(), rateCase) != v.rate_cases.end()) {
            return v.dal_dml_fee;
        }
    }
    return 0.0;
}

// Upper bounds of the volume bands 1 to 5; more pieces are band 6.
constexpr int32_t kBandLimits[] = {200000, 400000, 600000, 800000, 1000000};

int32_t bandOf(int32_t volume) {
    int32_t band = 1;
    for (const int32_t limit : kBandLimits) {
        if (volume <= limit) {
            return band;
        }
        ++band;
    }
    return band;
}

struct RateType {
    int16_t code;
    char category;
    std::string_view category_text;
    char kind;
    std::string_view kind_text;
};
constexpr RateType kRateTypes[] = {
    {507, 'C', "Commercial", 'T', "Targeted"},
    {508, 'C', "Commercial", 'E', "EveryDoor"},
    {509, 'N', "NonProfit", 'T', "Targeted"},
    {510, 'N', "NonProfit", 'E', "EveryDoor"},
};

constexpr std::string_view kPieceSizes[] = {"Small", "Large"};  // codes 1 and 2

struct Preparation {
    int16_t code;
    std::string_view digits;
    std::string_view container;
    bool three_digit;
    bool pallet;
};
constexpr Preparation kPreparations[] = {
    {11, "3-Dig", "Pallet", true, true},
    {12, "3-Dig", "Carton", true, false},
    {13, "5-Dig", "Pallet", false, true},
    {14, "5-Dig", "Carton", false, false},
};

// The entry and its keys of the fee table for 3-Digit and 5-Digit containers of Commercial
// mailings; NonProfit mailings use the keys 4 further on.
struct Entry {
    int16_t code;
    std::string_view text;
    int16_t three_digit_key;
    int16_t five_digit_key;
};
constexpr Entry kEntries[] = {{21, "DNDC", 100, 101}, {22, "DSCF", 102, 103}};
constexpr int16_t kNonprofitKeyOffset = 4;

constexpr double kNoFee = 0.0;

template <class Row, size_t N>
const Row* rowOf(const Row (&rows)[N], int16_t code) {
    for (const Row& row : rows) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

// The postage column of a category, kind and piece size.
struct PostageColumn {
    char category;
    char kind;
    int16_t piece_size;
    std::string_view column;
};
constexpr PostageColumn kPostageColumns[] = {
    {'C', 'T', 1, "POSTAGE::TARGETEDSMALL:COMM"},   {'C', 'T', 2, "POSTAGE::TARGETEDLARGE:COMM"},
    {'C', 'E', 1, "POSTAGE::EVERYDOORSMALL:COMM"},  {'C', 'E', 2, "POSTAGE::EVERYDOORLARGE:COMM"},
    {'N', 'T', 1, "POSTAGE::TARGETEDSMALL:NPROF"},  {'N', 'T', 2, "POSTAGE::TARGETEDLARGE:NPROF"},
    {'N', 'E', 1, "POSTAGE::EVERYDOORSMALL:NPROF"}, {'N', 'E', 2, "POSTAGE::EVERYDOORLARGE:NPROF"},
};

// The handling fee column of a piece size and a pallet or carton (the field names as the
// record declares them).
std::string_view feeColumnOf(int16_t pieceSize, bool pallet) {
    if (pieceSize == 1) {
        return pallet ? "PALLET:SMALL" : "CARTON:SMALL";
    }
    return pallet ? "PALLTET:LARGE" : "CARTON:LARGE";
}

// The one-letter code of a text given by the caller: upper-cased, trailing blanks ignored; 0
// when it is not one letter.
char letterOf(std::string_view text) {
    const std::string_view clipped = qm::rt::clipView(text);
    return clipped.size() == 1 ? char(std::toupper(static_cast<unsigned char>(clipped[0]))) : '\0';
}

int32_t failureCode(const ReadFailure& failure) {
    return failure.code != 0 ? failure.code : qm::tps::kRecordNotFound;
}

// MO_DECRIPTIONMESSAGE of a rating: built by appending, cut at 256 characters.
class Description {
  public:
    // "$": text and tail; blank: a blank, text and tail; else the separator, a blank, text and
    // tail. Trailing blanks of the whole and of the piece do not count.
    void append(std::string_view separator, std::string_view text, std::string_view tail) {
        std::string piece;
        const std::string_view sep = qm::rt::clipView(separator);
        if (sep == "$") {
            piece.append(text).append(tail);
        } else {
            piece.append(sep.empty() ? "" : separator).append(" ").append(text).append(tail);
        }
        text_ = qm::rt::clip(text_) + qm::rt::clip(piece);
        text_.resize(std::min(text_.size(), kSize));
    }
    const std::string& text() const { return text_; }

  private:
    static constexpr size_t kSize = 256;
    std::string text_;
};

// The checks and words of one rating; a failed check sets the status and its text.
struct Rating {
    const TYPSIMPSAMPQUERY& query;
    Description description;
    int16_t status = kPriced;
    std::string_view error;

    bool fail(int16_t code, std::string_view text) {
        status = code;
        error = text;
        return false;
    }
};

bool describe(Rating& r, const RateType*& type, const Preparation*& prep, const Entry*& entry) {
    const TYPSIMPSAMPQUERY& q = r.query;
    if (q.NVOLUME < 1) {
        return r.fail(kBadVolume, "Bad volume number");
    }
    r.description.append(" ", "Stdm.Simple Samples", ": ");
    type = rowOf(kRateTypes, q.BRATETYPE);
    if (type == nullptr) {
        return r.fail(kBadRateType, "Bad rate code");
    }
    r.description.append(" ", type->category_text, "");
    r.description.append(", ", type->kind_text, "");
    if (q.NPIECETYPECODE != 1 && q.NPIECETYPECODE != 2) {
        return r.fail(kBadPieceSize, "Bad piece size");
    }
    r.description.append(", ", kPieceSizes[q.NPIECETYPECODE - 1], "");
    prep = rowOf(kPreparations, q.NPREPCODE);
    if (prep == nullptr) {
        return r.fail(kBadPreparation, "Bad preparation code");
    }
    r.description.append(", ", prep->digits, "");
    r.description.append(", ", prep->container, "");
    entry = rowOf(kEntries, q.NENTRYCODE);
    if (entry == nullptr) {
        return r.fail(kBadEntry, "Bad entry code");
    }
    r.description.append(", ", entry->text, "");
    return true;
}

void fill(TYPSIMPSAMPRESULT& result, const Rating& r) {
    result = TYPSIMPSAMPRESULT{};
    result.NSTATUSCODE = r.status;
    result.SDESCRIPTION.set(r.description.text());
    result.SERRORDIAG.set(r.error);
}

}  // namespace

Lookup lookUpPostage(int32_t date, std::string_view kind, std::string_view category,
                     int16_t pieceSize, int16_t entryKey, int16_t preparation, int32_t band) {
    if (!SetCurrRateCase(date)) {
        return {};
    }
    const std::string rateCase = GetCurrRateCase().str();
    ReadFailure failure;
    const KeyPart bandKey[] = {{"VOLUMECODE", band}};
    const std::optional<RateRow> prices =
        Engine::instance().fetch("SimpSamp$Prcl", rateCase, bandKey, failure);
    if (!prices) {
        return {.status = failureCode(failure)};
    }
    Lookup found{.status = 0};
    for (const PostageColumn& c : kPostageColumns) {
        if (c.category == letterOf(category) && c.kind == letterOf(kind) &&
            c.piece_size == pieceSize) {
            found.postage = prices->real(c.column);
        }
    }
    const KeyPart entry[] = {{"ENTRY", int32_t{entryKey}}};
    const std::optional<RateRow> fees =
        Engine::instance().fetch("SimpSamp$Fees", rateCase, entry, failure);
    if (!fees) {
        // An entry key without a row has no handling fee; a file that cannot be read is a
        // failure, never a fee of 0.
        if (failure.code != qm::tps::kRecordNotFound) {
            return {.status = failureCode(failure)};
        }
        return found;
    }
    const Preparation* prep = rowOf(kPreparations, preparation);
    if (prep != nullptr && (pieceSize == 1 || pieceSize == 2)) {
        found.handlingFee = fees->real(feeColumnOf(pieceSize, prep->pallet));
    }
    return found;
}

bool rateSimpleSamples(const TYPSIMPSAMPQUERY& query, TYPSIMPSAMPRESULT& result) {
    Rating r{.query = query, .description = {}, .status = kPriced, .error = {}};
    if (!SetCurrRateCase(query.NEFFECTIVEDATE)) {
        r.fail(kNoRateCase, {});
        r.description.append("$", "Not supported in selected rate", "");
        fill(result, r);
        return false;
    }
    const RateType* type = nullptr;
    const Preparation* prep = nullptr;
    const Entry* entry = nullptr;
    if (!describe(r, type, prep, entry)) {
        fill(result, r);
        return false;
    }
    const bool nonprofit = type->category == 'N';
    const int16_t key =
        static_cast<int16_t>((prep->three_digit ? entry->three_digit_key : entry->five_digit_key) +
                             (nonprofit ? kNonprofitKeyOffset : 0));
    const Lookup found = lookUpPostage(query.NEFFECTIVEDATE, std::string_view(&type->kind, 1),
                                       std::string_view(&type->category, 1), query.NPIECETYPECODE,
                                       key, query.NPREPCODE, bandOf(query.NVOLUME));
    r.status = static_cast<int16_t>(found.status);
    fill(result, r);
    if (r.status != kPriced) {
        return false;
    }
    result.RPOSTAGE = found.postage;
    result.RHANDLINGFEE = found.handlingFee;
    result.RDALDMLFEE = type->kind == 'E' ? dalDmlFeeOf(currentRateCase()->number) : kNoFee;
    return true;
}

bool computeSimpleSamples(const void* query, size_t querySize, void* result, size_t resultSize) {
    TYPSIMPSAMPQUERY working;
    std::memset(&working, ' ', sizeof working);
    std::memcpy(&working, query, std::min(querySize, sizeof working));
    TYPSIMPSAMPRESULT rated{};
    const bool priced = rateSimpleSamples(working, rated);
    std::memset(result, ' ', resultSize);
    std::memcpy(result, &rated, std::min(resultSize, sizeof rated));
    return priced;
}

}  // namespace qm::tariff::simple_samples
