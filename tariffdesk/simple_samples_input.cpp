/*
 * Turns the chosen radios and the option state into what a Simple Samples pricing needs: volume
 * bands, a rate type, display rows and the input group. Radio numbers count from 1 and index the
 * constant tables; a number outside a table gives code 0 or no row. SimpleSamplesRateChoice stores
 * its result in the shared OptionState, and the parameter list and the query both read it there,
 * so it has to run before them. The bands depend on the mailing date alone and feed none of the
 * other steps.
 */
#include "tariffdesk/simple_samples_input.hpp"

#include <array>
#include <string_view>

#include "platform/runtime/dates.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/rate_cases.hpp"

namespace qm::tariffdesk {

namespace {

// Both bounds belong to the band, so each band starts one above the end of the band before it.
constexpr VolumeBand kBandsFrom2017[] = {{1, 200000}, {200001, 0}};
constexpr VolumeBand kBandsBefore2017[] = {{1, 200000},      {200001, 400000},  {400001, 600000},
                                           {600001, 800000}, {800001, 1000000}, {1000001, 0}};

// The code of radio n (1-based) of a list, or 0 when n names no radio.
template <size_t N>
int16_t codeOf(const std::array<int16_t, N>& codes, int n) {
    // The lower test comes first, so a negative n never reaches the cast to an unsigned type. With
    // the two piece codes, n = 2 reads codes[1] and n = 3 gives 0.
    return n >= 1 && static_cast<size_t>(n) <= N ? codes[static_cast<size_t>(n - 1)] : 0;
}

// Indexed by simpSampRateType, not by a radio, so the order must stay the one
// SimpleSamplesRateChoice numbers: 3, nonprofit targeted, gives 509.
constexpr std::array<int16_t, 4> kRateTypeCodes = {507, 508, 509, 510};
constexpr std::array<int16_t, 5> kPreparationCodes = {11, 12, 13, 14, 15};
constexpr std::array<int16_t, 3> kEntryCodes = {21, 22, 23};
constexpr std::array<int16_t, 2> kPieceTypeCodes = {1, 2};

struct Labelled {
    int16_t code;
    std::string_view text;
};

// The parameter rows of each choice, by radio; a radio past the end adds no row.
constexpr Labelled kClassRows[] = {
    {tariff::mail_class::kStandardRegular, "Mail Class: Standard Mail - Regular"},
    {tariff::mail_class::kStandardNonprofit, "Mail Class: Standard Mail - Non-Profit"}};
constexpr Labelled kRateTypeRows[] = {
    {507, "Targeted"}, {508, "Every Door"}, {509, "Targeted"}, {510, "Every Door"}};
constexpr Labelled kPieceTypeRows[] = {{1, "Piece Type: Small"}, {2, "Piece Type: Large"}};
constexpr Labelled kPreparationRows[] = {{11, "Preparation: 3 Digit Pallet"},
                                         {12, "Preparation: 3 Digit Carton"},
                                         {13, "Preparation: 5 Digit Pallet"},
                                         {14, "Preparation: 5 Digit Carton"}};
constexpr Labelled kEntryRows[] = {{21, "Entry: DNDC"}, {22, "Entry: DSCF"}};

template <size_t N>
void addRow(const Labelled (&rows)[N], int n, QueryParamList& list) {
    if (n >= 1 && static_cast<size_t>(n) <= N) {
        const Labelled& r = rows[n - 1];
        list.add({r.code, std::string(r.text)});
    }
}

}  // namespace

void SimpleSamplesInput::BuildVolumeBands(int32_t mailingDate) {
    bands_.free();
    // The lookup is dereferenced in a constant expression, so a search that found no case 19 would
    // stop the build instead of failing at run time.
    constexpr const tariff::rate_cases::RateCase& kBandsChange = *tariff::rate_cases::find(19);
    // The day of the change itself already gets the two new bands.
    if (mailingDate >= rt::date(kBandsChange.month(), kBandsChange.day(), kBandsChange.year())) {
        for (const VolumeBand& b : kBandsFrom2017) {
            bands_.add(b);
        }
    } else {
        for (const VolumeBand& b : kBandsBefore2017) {
            bands_.add(b);
        }
    }
    bands_.sort({rt::Queue<VolumeBand>::key(&VolumeBand::from)});
}

void SimpleSamplesInput::SimpleSamplesRateChoice(const SimpleSamplesChoices& c,
                                                 OptionState& state) const {
    // base is the every-door number of the class and targeted is one less: nonprofit targeted is 4
    // - 1 = 3.
    int base = 0;
    if (c.rateType == 1) {
        base = 2;
    } else if (c.rateType == 2) {
        base = 4;
    } else {
        // Clears a type left from an earlier choice, so that the list and the query don't go on
        // using it.
        state.simpSampRateType = 0;
        return;
    }
    if (c.hiLevelPrep == 1) {
        state.simpSampRateType = static_cast<uint8_t>(base - 1);
    } else if (c.hiLevelPrep == 2) {
        state.simpSampRateType = static_cast<uint8_t>(base);
    }
}

void SimpleSamplesInput::SimpleSamplesParameterList(const SimpleSamplesChoices& c,
                                                    const OptionState& state,
                                                    QueryParamList& list) const {
    list.add({102, "Price Type: Commercial"});
    list.add({tariff::piece::kSimpleSamples, "Mail Piece: Simple Samples"});
    addRow(kClassRows, c.rateType, list);
    // Takes the combined rate type from the state, while the class row above takes the bare radio.
    addRow(kRateTypeRows, state.simpSampRateType, list);
    addRow(kPieceTypeRows, c.pieceType, list);
    addRow(kPreparationRows, c.preparation, list);
    addRow(kEntryRows, c.entry, list);
}

std::string SimpleSamplesInput::SimpleSamplesQuery(const SimpleSamplesChoices& c,
                                                   const OptionState& state) {
    // Starts from an empty group on each call, so nothing of the previous query stays in it.
    query_ = TYPSIMPSAMPQUERY{};
    query_.NEFFECTIVEDATE = state.mailingDate;
    query_.BRATETYPE = codeOf(kRateTypeCodes, state.simpSampRateType);
    query_.NPREPCODE = codeOf(kPreparationCodes, c.preparation);
    query_.NENTRYCODE = codeOf(kEntryCodes, c.entry);
    query_.NPIECETYPECODE = codeOf(kPieceTypeCodes, c.pieceType);
    query_.NVOLUME = state.simpSampVolume;
    // The text has its own order, with the volume first and the rate type last. Volume 500, small,
    // 3 digit pallet, DNDC and rate type 1 read "500 + 1 + 11 + 21 + 507".
    return "Parameters passed: " + std::to_string(query_.NVOLUME) + " + " +
           std::to_string(query_.NPIECETYPECODE) + " + " + std::to_string(query_.NPREPCODE) +
           " + " + std::to_string(query_.NENTRYCODE) + " + " + std::to_string(query_.BRATETYPE);
}

}  // namespace qm::tariffdesk
