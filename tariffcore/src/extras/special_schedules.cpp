// The special-service fee schedules from RATE022 on as data: one entry list in schedule order,
// each fee with one column per schedule, oldest first (RATE022-023, RATE024, RATE025, ...: one
// column for each rate case of the list from RATE024 on).

#include <optional>
#include <string>

#include "platform/runtime/text.hpp"
#include "tariffcore/src/core/number_helpers.hpp"
#include "tariffcore/src/extras/money.hpp"
#include "tariffcore/src/extras/special_service.hpp"

namespace qm::tariff::specsvc {
namespace {

using qm::tariff::extras::atLeast;
using qm::tariff::extras::atMost;
using qm::tariff::extras::plusSteps;
using qm::tariff::extras::startedUnits;

// Schedule membership, by the rate cases an entry serves.
constexpr ScheduleSet kAll = schedulesOf(kFirstScheduledRateCase);
// RATE027 has schedule 4, so this is bit 4 and the bit of each later rate case. Entries with this
// set are skipped for a mailing date under RATE026 or older.
constexpr ScheduleSet kNewest = schedulesOf(27);
// RATE025 has schedule 2, so the set starts at bit 2. Together with kPriced34 it covers every
// schedule without overlap, which gives S34 exactly one entry for each rate case.
constexpr ScheduleSet kRetired34 = schedulesOf(25);
// RATE022 to RATE024, bits 0 and 1.
constexpr ScheduleSet kPriced34 = schedulesOf(kFirstScheduledRateCase, 24);
// RATE022 and RATE023 share schedule 0, so the loop in schedulesOf sets bit 0 twice and the set is
// just 1.
constexpr ScheduleSet kOldest = schedulesOf(kFirstScheduledRateCase, 23);

// For a fee that does not change between rate cases. It fills every column, so it needs no edit
// when a rate case joins the list, unlike the fees written out column by column.
constexpr Fees same(double fee) {
    return Fees::filled(fee);
}

// I_VALUE is text whose meaning depends on the rule: ByValueBand reads it as an amount, ByWeight
// as pounds.
double valueOf(const SPECSVCRATETYP& s) {
    return qm::rt::toNumber(s.I_VALUE.view());
}

// Leaves O_RESULT and O_MESSAGE alone: SpecSvcRate decides success afterwards from O_FEE. A fee of
// 0 given here therefore counts as a failure unless the code is listed in kZeroFeeCodes.
void give(Call& c, std::string_view name, double fee) {
    c.s.O_SERVICENAME = name;
    c.s.O_FEE = fee;
}

// Does not touch O_SERVICENAME, so a name set before the refusal stays. ByValueBand relies on that
// for nameAlways.
void refuse(Call& c, std::string_view message) {
    c.s.O_MESSAGE = message;
    c.s.O_RESULT = 0;
    c.s.O_FEE = 0.0;
}

// ---- flat and by option -----------------------------------------------------------------

class Flat final : public FeeRule {
  public:
    constexpr Flat(std::string_view name, Fees fee) : name_(name), fee_(fee) {}
    // The schedule number is the column index: a date under RATE025 gives schedule 2 and so the
    // third amount.
    void apply(Call& c) const override { give(c, name_, fee_[static_cast<size_t>(c.schedule)]); }

  private:
    std::string_view name_;
    Fees fee_;
};

// The lines of a table are tried in order, so the line with the empty option must come last; any
// line after it would never be reached.
struct OptionLine {
    std::string_view option;  // empty: any other option
    std::string_view name;
    Fees fee;
};

// Picks the first line whose option fits the upper-cased I_OPTION, so "dup" and "DUP" choose the
// same line. Each table below ends with an empty option, so a line is always found and the rule
// needs no refusal.
class ByOption final : public FeeRule {
  public:
    constexpr explicit ByOption(std::span<const OptionLine> lines) : lines_(lines) {}
    void apply(Call& c) const override {
        const std::string option = qm::rt::upper(c.s.I_OPTION.view());
        for (const OptionLine& line : lines_) {
            if (line.option.empty() || chosen(line.option, option)) {
                give(c, line.name, line.fee[static_cast<size_t>(c.schedule)]);
                return;
            }
        }
    }

  private:
    // A firm book is any option that begins with FIRM; the others are compared whole.
    static bool chosen(std::string_view listed, std::string_view option) {
        // "FIRM BOOK" matches the FIRM line by its first four characters, while "DUPLICATE" does
        // not match DUP and falls to the default line.
        return listed == "FIRM" ? option.substr(0, 4) == listed : option == listed;
    }
    // A view, not a copy: the table must outlive the rule, which the constants at namespace scope
    // do.
    std::span<const OptionLine> lines_;
};

// ---- by value band ----------------------------------------------------------------------

struct Band {
    // Both ends belong to the band. Neighbouring bands meet one cent apart, as in 50.00 and 50.01.
    double low;
    double high;
    Fees fee;
};

// Above the bands: base + step * (value / unit rounded up - less), up to `upTo`.
struct Excess {
    // A value must be greater than this to be charged by steps; it equals the top of the last
    // band.
    double above;
    double upTo;
    double unit;
    // The units the base fee already covers: 6 hundreds for insurance up to 600.00, 5 thousands
    // for registered mail up to 5,000.00.
    int64_t less;
    Fees base;
    Fees step;
};

// Describes one service for ByValueBand. The optional parts choose what happens outside the bands:
// without `excess` a high value is treated like a missing one, and with `withoutValue` set the
// noBandMessage refusal is never reached.
struct BandService {
    std::string_view name;
    std::span<const Band> bands;
    std::optional<Excess> excess;
    std::string_view noBandMessage;      // refusal when no band holds the value, or ...
    std::optional<Fees> withoutValue;    // ... the fee without a declared value
    std::string_view aboveLimitMessage;  // refusal above the excess range
    bool nameAlways;                     // the name is given also with a refusal
};

// Tries the cases in a fixed order and stops at the first that applies: a band, the excess range,
// the fee without a declared value, the refusal. The bands come first so that a value atMost
// accepts as the top of the last band gets that band's fee and no extra step. The fee without a
// value must follow the excess test, or a value above the bands would get it.
class ByValueBand final : public FeeRule {
  public:
    constexpr explicit ByValueBand(const BandService& service) : service_(service) {}
    void apply(Call& c) const override {
        const double v = valueOf(c.s);
        const auto col = static_cast<size_t>(c.schedule);
        // Set before any case is tried, since refuse does not write the name.
        if (service_.nameAlways) {
            c.s.O_SERVICENAME = service_.name;
        }
        for (const Band& band : service_.bands) {
            if (atLeast(v, band.low) && atMost(v, band.high)) {
                give(c, service_.name, band.fee[col]);
                return;
            }
        }
        // A value above the bands is settled inside this block, by a fee or by a refusal. It never
        // falls through to the fee without a value.
        if (const auto& x = service_.excess; x && v > x->above) {
            if (!atMost(v, x->upTo)) {
                refuse(c, service_.aboveLimitMessage);
                return;
            }
            // Units are counted from zero, not from the top of the bands, hence the subtraction.
            // Insurance for 650.00 starts 7 hundreds, less 6 leaves 1 step: 11.00 + 1.65 = 12.65
            // in the last column. Registered mail for 7,500.00 starts 8 thousands, less 5 leaves 3
            // steps: 27.30 + 3 * 1.95 = 33.15.
            const int64_t n = startedUnits(v, 0.0, x->unit) - x->less;
            give(c, service_.name, plusSteps(x->base[col], n, x->step[col]));
            return;
        }
        // Reached when no band holds the value and it is not above them, for example with a value
        // of 0.
        if (service_.withoutValue) {
            give(c, service_.name, (*service_.withoutValue)[col]);
            return;
        }
        refuse(c, service_.noBandMessage);
    }

  private:
    // A reference, so the BandService must live as long as the rule; the ones below are constants
    // at namespace scope, defined before the rules that use them.
    const BandService& service_;
};

// ---- Parcel Airlift by weight ------------------------------------------------------------

struct WeightBand {
    double upTo;  // pounds, open below (at the previous band's limit), closed above
    std::string_view name;
    Fees fee;
};

class ByWeight final : public FeeRule {
  public:
    constexpr explicit ByWeight(std::span<const WeightBand> bands) : bands_(bands) {}
    void apply(Call& c) const override {
        const double w = valueOf(c.s);
        // The first band is open at 0, so a weight of 0 or less matches no band.
        double below = 0.0;
        for (const WeightBand& band : bands_) {
            if (w > below && w <= band.upTo) {
                give(c, band.name, band.fee[static_cast<size_t>(c.schedule)]);
                return;
            }
            below = band.upTo;
        }
        // Reached for a weight of 0 or less and also for one over 30 pounds. O_RESULT is not set
        // here; SpecSvcRate turns the zero fee into a failure.
        c.s.O_FEE = 0.0;
        c.s.O_SERVICENAME = "Parcel Airlift";
        c.s.O_MESSAGE = "No weight specified for PAL";
    }

  private:
    std::span<const WeightBand> bands_;
};

// ---- Scan Retention by type and period --------------------------------------------------

struct Retention {
    std::string_view type;
    std::string_view period;
    std::string_view words;
    double fee;
};

// One fee for each type and period, with no column per schedule. The 6M and 1Y periods exist for
// B2 only.
constexpr Retention kRetentions[] = {
    {"B2", "6M", " 6 Months", 0.99}, {"B2", "1Y", " 1 Year", 1.20}, {"B2", "3Y", " 3 Year", 1.50},
    {"B2", "5Y", " 5 Year", 2.00},   {"B2", "7Y", " 7 Year", 3.00}, {"B2", "AY", " 10 Year", 4.20},
    {"B3", "3Y", " 3 Year", 3.75},   {"B3", "5Y", " 5 Year", 4.75}, {"B3", "7Y", " 7 Year", 5.75},
    {"B3", "AY", " 10 Year", 6.75},
};

// Takes type and period from fixed places in I_VALUE, not from the service code: even when the
// entry was found by its alias B2 or B3, the value must carry the type. The comparison is
// case-sensitive, unlike that of ByOption.
class ScanRetention final : public FeeRule {
  public:
    void apply(Call& c) const override {
        const std::string value(c.s.I_VALUE.raw());
        const std::string type = value.substr(0, 2);
        // The character at index 2 separates the two parts and is not checked: "B2-3Y" gives B2
        // and 3Y, so "Scan Retention 3 Year" at 1.50. substr throws when the text has fewer than
        // three characters, so the field's raw text has to be at least that long.
        const std::string period = value.substr(3, 2);
        if (type != "B2" && type != "B3") {
            return;
        }
        const std::string name = type == "B2" ? "Scan Retention" : "Scan + Signature Retention";
        // Set before the search, so a known type with an unlisted period still returns its name.
        c.s.O_SERVICENAME = name;
        for (const Retention& r : kRetentions) {
            if (r.type == type && r.period == period) {
                give(c, name + std::string(r.words), r.fee);
                return;
            }
        }
    }
};

// ---- regional fee -----------------------------------------------------------------------

struct Region {
    std::string_view name;
    double fee;
};
// Indexed by region number less one, so the order must agree with the digits '1' to '4' that
// regionOfPrefix returns.
constexpr Region kRegions[] = {
    {"Northeast", 0.09}, {"South", 0.10}, {"Midwest", 0.095}, {"West", 0.085}};
constexpr std::string_view kRegionalFrom = "10-01-2019";
constexpr std::string_view kUnknownRegion = "Error - Unknown region or zip code";

// Accepts either a region number from 1 to 4 or a ZIP Code in I_OPTION, and reduces the second to
// the first before pricing. The fee depends on the region alone; the schedule plays no part beyond
// the entry's membership.
class Regional final : public FeeRule {
  public:
    void apply(Call& c) const override {
        if (c.s.I_MAILINGDATE < DateFromText(kRegionalFrom)) {
            refuse(c, "Error - Invalid Mailing Date");
            return;
        }
        const std::optional<double> number = qm::rt::parseNumber(c.s.I_OPTION.view());
        if (!number) {
            refuse(c, kUnknownRegion);
            return;
        }
        // Any number outside 1 to 4 is taken as a ZIP Code. For "60601" the first three characters
        // give prefix 606, which lies in the Midwest ranges, so the region is 3 and the fee 0.095.
        if (*number < 1 || *number > 4) {
            const int32_t prefix = qm::rt::toLong(qm::rt::sub(c.s.I_OPTION.raw(), 1, 3));
            // Overwrites the caller's I_OPTION with the region digit, because region() reads it
            // from there. A prefix in no region yields '0', which region() then rejects.
            c.s.I_OPTION = std::string(1, regionOfPrefix(prefix));
        }
        region(c);
    }

  private:
    static void region(Call& c) {
        const int32_t r = qm::rt::toLong(c.s.I_OPTION.view());
        // The range check also protects the index into kRegions.
        if (r >= 1 && r <= 4) {
            give(c, kRegions[r - 1].name, kRegions[r - 1].fee);
        }
        if (c.s.O_FEE == 0.0) {
            c.s.O_RESULT = 0;
            c.s.O_MESSAGE = kUnknownRegion;
        }
    }
};

// ---- refusals ---------------------------------------------------------------------------

class Refusal final : public FeeRule {
  public:
    // `prefix` + the code + ")" when `withCode`, else `prefix` alone; `name` when not empty.
    constexpr Refusal(std::string_view prefix, bool withCode, std::string_view name, uint8_t result)
        : prefix_(prefix), withCode_(withCode), name_(name), result_(result) {}
    // refuse sets O_RESULT to 0, so result_ has to be written after it. The code in the message is
    // the normalised one: a request for "s35" reads "(S35)".
    void apply(Call& c) const override {
        std::string message(prefix_);
        if (withCode_) {
            message.append(c.s.I_SERVICECODE.view()).append(")");
        }
        refuse(c, message);
        c.s.O_RESULT = result_;
        if (!name_.empty()) {
            c.s.O_SERVICENAME = name_;
        }
    }

  private:
    std::string_view prefix_;
    bool withCode_;
    std::string_view name_;
    uint8_t result_;
};

// ---- the data ---------------------------------------------------------------------------

// clang-format off
constexpr OptionLine kMailingCertificate[] = {
    {"FIRM", "Ceftificate of Mailing (Firm Book Mailing)", {0.41, 0.43, 0.44, 0.47, 0.47, 0.50}},
    {"DUP", "Ceftificate of Mailing (Duplicate Copy)", {1.45, 1.50, 1.55, 1.65, 1.65, 1.75}},
    {{}, "Ceftificate of Mailing (Basic)", {1.45, 1.50, 1.55, 1.65, 1.65, 1.75}},
};
// Without the MKT option the fee is 0, which is a real price here: S04 and its alias B are in
// kZeroFeeCodes, so the call still succeeds.
constexpr OptionLine kTracking[] = {
    {"MKT", "USPS Tracking", {0.40, 0.20, 0.22, 0.24, 0.24, 0.26}},
    {{}, "USPS Tracking", same(0.00)},
};
constexpr OptionLine kSigConfirmRd[] = {
    {"RETAIL", "Sig Confirm Restricted Delivery (Retail)", {8.25, 8.45, 8.60, 9.30, 9.30, 9.90}},
    {{}, "Sig Confirm Restricted Delivery (Electronic)", {7.80, 7.95, 8.10, 8.75, 8.75, 9.35}},
};
constexpr OptionLine kSigConfirm[] = {
    {"RETAIL", "Signature Confirmation (Retail)", {3.05, 3.15, 3.20, 3.45, 3.45, 3.65}},
    {{}, "Signature Confirmation (Electronic)", {2.60, 2.65, 2.70, 2.90, 2.90, 3.10}},
};
constexpr OptionLine kPicturePermit[] = {
    {"MKT", "Picture Permit Imprint (USPS Marketing Mail)", same(0.021)},
    {{}, "Picture Permit Imprint (First-Class Mail)", same(0.01)},
};
constexpr OptionLine kBulkCertificate[] = {
    {"ADDL", "Ceftificate of Bulk Mailing (Additional 1000 pcs)", {1.07, 1.09, 1.10, 1.20, 1.20, 1.30}},
    {"DUP", "Ceftificate of Bulk Mailing (Duplicate Copy)", {1.45, 1.50, 1.55, 1.65, 1.65, 1.75}},
    {{}, "Ceftificate of Bulk Mailing (First 1000 pcs)", {8.55, 8.75, 8.80, 9.35, 9.35, 9.95}},
};
// COD has no excess range, so 1,000.00 is the highest amount with a fee. An amount of 75.00 falls
// in the second band and costs 11.40 in the last column.
constexpr Band kCodBands[] = {
    {0.01, 50.00, {7.75, 7.85, 8.00, 8.60, 8.60, 9.20}},
    {50.01, 100.00, {9.60, 9.80, 9.95, 10.70, 10.70, 11.40}},
    {100.01, 200.00, {11.55, 11.85, 12.10, 13.05, 13.05, 13.90}},
    {200.01, 300.00, {13.50, 13.90, 14.25, 15.40, 15.40, 16.40}},
    {300.01, 400.00, {15.45, 15.95, 16.40, 17.75, 17.75, 18.90}},
    {400.01, 500.00, {17.40, 18.00, 18.55, 20.10, 20.10, 21.40}},
    {500.01, 600.00, {19.35, 20.05, 20.70, 22.45, 22.45, 23.90}},
    {600.01, 700.00, {21.30, 22.10, 22.85, 24.80, 24.80, 26.40}},
    {700.01, 800.00, {23.25, 24.15, 25.00, 27.15, 27.15, 28.90}},
    {800.01, 900.00, {25.20, 26.20, 27.15, 29.50, 29.50, 31.40}},
    {900.01, 1000.00, {27.15, 28.25, 29.30, 31.85, 31.85, 33.90}},
};
// The fees of the last band are repeated as the base of the excess range in kInsurance; change
// both together, or the fee jumps at 600.00 by something other than one step.
constexpr Band kInsuranceBands[] = {
    {0.01, 50.00, {2.20, 2.25, 2.30, 2.45, 2.45, 2.60}},
    {50.01, 100.00, {2.80, 2.85, 2.95, 3.15, 3.15, 3.35}},
    {100.01, 200.00, {3.50, 3.55, 3.60, 3.85, 3.85, 4.10}},
    {200.01, 300.00, {4.60, 4.70, 4.75, 5.05, 5.05, 5.40}},
    {300.01, 400.00, {5.80, 5.90, 6.00, 6.40, 6.40, 6.80}},
    {400.01, 500.00, {6.95, 7.10, 7.20, 7.65, 7.65, 8.15}},
    {500.01, 600.00, {9.35, 9.55, 9.70, 10.35, 10.35, 11.00}},
};
// Here too the last band's fees are the base of the excess range in kRegistered and must agree
// with it.
constexpr Band kRegisteredBands[] = {
    {0.01, 100.00, {12.95, 13.20, 13.50, 14.35, 14.35, 15.25}},
    {100.01, 500.00, {14.95, 15.25, 15.50, 16.50, 16.50, 17.55}},
    {500.01, 1000.00, {16.60, 16.95, 17.25, 18.35, 18.35, 19.50}},
    {1000.01, 2000.00, {18.25, 18.65, 19.00, 20.20, 20.20, 21.45}},
    {2000.01, 3000.00, {19.90, 20.35, 20.75, 22.05, 22.05, 23.40}},
    {3000.01, 4000.00, {21.55, 22.05, 22.50, 23.90, 23.90, 25.35}},
    {4000.01, 5000.00, {23.20, 23.75, 24.25, 25.75, 25.75, 27.30}},
};
// Keep in ascending order of weight: ByWeight uses each limit as the lower bound of the next band.
constexpr WeightBand kAirlift[] = {
    {2, "Parcel Airlift (Not over 2 lbs.)", {0.80, 0.85, 0.85, 1.00, 1.00, 1.05}},
    {3, "Parcel Airlift (Not over 3 lbs.)", {1.45, 1.50, 1.50, 1.65, 1.65, 1.75}},
    {4, "Parcel Airlift (Not over 4 lbs.)", {1.95, 2.00, 2.00, 2.25, 2.25, 2.40}},
    {30, "Parcel Airlift (Not over 30 lbs.)", {2.60, 2.70, 2.70, 2.90, 2.90, 3.10}},
};
// clang-format on

// The insured and registered values the rating accepts (5,000.00 and 15,000,000.00) are the
// limits here too: above them there is no fee, never a fee for a smaller value.
const BandService kCod{"Collect on Delivery", kCodBands, std::nullopt, "COD amount not specified",
                       std::nullopt,          {},        false};
const BandService kInsurance{"Insurance",
                             kInsuranceBands,
                             Excess{600.00,
                                    5'000.00,
                                    100.00,
                                    6,
                                    {9.35, 9.55, 9.70, 10.35, 10.35, 11.00},
                                    {1.35, 1.45, 1.45, 1.55, 1.55, 1.65}},
                             "Insurance amount not specified",
                             std::nullopt,
                             "Insurance amount not specified",
                             false};
const BandService kRegistered{"Registered Mail",
                              kRegisteredBands,
                              Excess{5'000.00,
                                     15'000'000.00,
                                     1'000.00,
                                     5,
                                     {23.20, 23.75, 24.25, 25.75, 25.75, 27.30},
                                     {1.65, 1.70, 1.75, 1.85, 1.85, 1.95}},
                              {},
                              Fees{12.40, 12.60, 12.90, 13.75, 13.75, 14.65},
                              "Registered value above the 15,000,000.00 limit",
                              true};

// One shared instance of each rule serves all calls. The rules hold no state of a request; that
// lives in Call.
const ByOption kMailingCertificateRule(kMailingCertificate);
const ByOption kTrackingRule(kTracking);
const ByOption kSigConfirmRdRule(kSigConfirmRd);
const ByOption kSigConfirmRule(kSigConfirm);
const ByOption kPicturePermitRule(kPicturePermit);
const ByOption kBulkCertificateRule(kBulkCertificate);
const ByValueBand kCodRule(kCod);
const ByValueBand kInsuranceRule(kInsurance);
const ByValueBand kRegisteredRule(kRegistered);
const ByWeight kAirliftRule(kAirlift);
const ScanRetention kScanRule;
const Regional kRegionalRule;
const Refusal kNoLongerValid("Error - No longer valid", false, "Return Receipt for Merchandise", 0);
// The result of 1 lasts only for a direct caller of SpecSvcFeeSchedule. SpecSvcRate sets O_RESULT
// again from the fee, which is 0, and returns 0.
const Refusal kUnsupportedScan("Currently unsupported  (", true, {}, 1);
const Refusal kComponents("Pass each component separately to get rate (", true, {}, 0);

const Flat kCertified("Certified Mail", {3.50, 3.55, 3.60, 3.75, 3.75, 4.00});
const Flat kReceiptElectronic("Return Receipt (Electronic)", {1.60, 1.70, 1.75, 1.85, 1.85, 2.00});
const Flat kReceiptPaper("Return Receipt (Form 3811)", {2.80, 2.85, 2.85, 3.05, 3.05, 3.25});
const Flat kCertifiedRd("Certified Mail Restricted Delivery",
                        {8.80, 9.00, 9.15, 9.75, 9.75, 10.35});
// The 0.00 in the last column makes S13 and its alias M fail there, since neither is in
// kZeroFeeCodes.
const Flat kFragile("Fragile", {10.95, 11.15, 11.35, 12.15, 12.15, 0.00});
const Flat kCertifiedAdult("Certified Mail Adult Signature Required",
                           {8.80, 9.00, 9.15, 9.75, 9.75, 10.35});
const Flat kAdult("Adult Signature Required", {6.40, 6.65, 6.90, 6.90, 8.50, 8.50});
const Flat kAdultRd("Adult Signature Restricted Delivery", {6.66, 6.90, 7.15, 7.15, 8.75, 8.75});
const Flat kSunday("Sunday Delivery", {12.50, 12.50, 12.50, 12.50, 12.50, 12.50});
const Flat kImpb("iMpb Non-Compliance Fee", {0.20, 0.20, 0.25, 0.25, 0.25, 0.25});
const Flat kLiveAnimal("Live Animal Transportation", {0.20, 0.20, 0.20, 0.20, 0.20, 0.20});
const Flat kCertAdultRd("Cert Mail Adult Sig Restrict Del", {8.80, 9.00, 9.15, 9.75, 9.75, 10.35});
// Zero in every column and yet a success, because S28 and HZ are in kZeroFeeCodes. The same holds
// for Perishables with S29 and PR.
const Flat kHazardous("Hazardous Material Transportation", {0, 0, 0, 0, 0, 0});
const Flat kPerishables("Perishables", {0, 0, 0, 0, 0, 0});
const Flat kRegisteredRd("Registered Mail Restricted Delivery",
                         {5.20, 5.30, 5.40, 5.85, 5.85, 5.85});
const Flat kInsuranceRd("Insurance Restricted Delivery", {5.20, 5.30, 5.40, 5.85, 5.85, 6.25});
const Flat kCodRd("COD Restricted Delivery", {5.20, 5.30, 5.40, 5.85, 5.85, 6.25});
const Flat kMerchandise("Return Receipt for Merchandise", {4.30, 4.30, 4.30, 4.30, 4.30, 4.30});

constexpr std::string_view kLength22 = "Nonstandard Length fee > 22\"";
constexpr std::string_view kLength30 = "Nonstandard Length fee > 30\"";
constexpr std::string_view kVolume = "Nonstandard Volume fee > 2 cu. ft.";
// The first four columns of the nonstandard fees are never read: the entries that use them belong
// to kNewest, which starts at schedule 4.
const Flat kLength22At4(kLength22, {0, 0, 0, 0, 4.00, 4.00});
const Flat kLength22At3(kLength22, {0, 0, 0, 0, 3.00, 3.00});
const Flat kLength22At2(kLength22, {0, 0, 0, 0, 2.00, 2.00});
const Flat kLength30At15(kLength30, {0, 0, 0, 0, 15.00, 15.00});
const Flat kLength30At1125(kLength30, {0, 0, 0, 0, 11.25, 11.25});
const Flat kLength30At750(kLength30, {0, 0, 0, 0, 7.50, 7.50});
const Flat kVolumeAt15(kVolume, {0, 0, 0, 0, 15.00, 15.00});
const Flat kCubicAt15("Nonstandard Fee > 2 Cubic Ft", {0, 0, 0, 0, 15.00, 15.00});

// Order matters where entries share an alias, as the first match wins: L1 always means S46 at
// 4.00, L2 S49 and L4 S52, and the later entries are reached only by their own codes. Codes and
// aliases must be in upper case, as requests are upper-cased before matching. S35 has entries for
// schedule 0 and from schedule 4 on; in between, the code ends in the unknown-code message.
const Entry kEntries[] = {
    {"S01", {"K", {}}, kAll, &kMailingCertificateRule},
    {"S02", {"D", {}}, kAll, &kCertified},
    {"S03", {"J", {}}, kAll, &kCodRule},
    {"S04", {"B", {}}, kAll, &kTrackingRule},
    {"S05", {"E", {}}, kAll, &kInsuranceRule},
    {"S06", {"F", {}}, kAll, &kRegisteredRule},
    {"S07", {"SC", {}}, kAll, &kSigConfirmRdRule},
    {"S08", {"H", {}}, kAll, &kReceiptElectronic},
    {"S09", {"HM", {}}, kAll, &kReceiptPaper},
    {"S10", {"C2", {}}, kAll, &kCertifiedRd},
    {"S11", {"C", {}}, kAll, &kSigConfirmRule},
    {"S12", {"X", {}}, kAll, &kAirliftRule},
    {"S13", {"M", {}}, kAll, &kFragile},
    {"S14", {"CA", {}}, kAll, &kCertifiedAdult},
    {"S15", {"Z1", {}}, kAll, &kAdult},
    {"S16", {"Z2", {}}, kAll, &kAdultRd},
    {"S17", {"PP", {}}, kAll, &kPicturePermitRule},
    {"S19", {"CB", {}}, kAll, &kBulkCertificateRule},
    {"S20", {{}, {}}, kAll, &kSunday},
    {"S23", {"NP", {}}, kAll, &kImpb},
    {"S25", {"DP", {}}, kAll, &kLiveAnimal},
    {"S27", {"CD", {}}, kAll, &kCertAdultRd},
    {"S28", {"HZ", {}}, kAll, &kHazardous},
    {"S29", {"PR", {}}, kAll, &kPerishables},
    {"S30", {"F2", {}}, kAll, &kRegisteredRd},
    {"S31", {"E2", {}}, kAll, &kInsuranceRd},
    {"S32", {"J2", {}}, kAll, &kCodRd},
    {"S34", {"G", {}}, kRetired34, &kNoLongerValid},
    {"S34", {"G", {}}, kPriced34, &kMerchandise},
    {"S35", {"B2", "B3"}, kNewest, &kScanRule},
    {"S35", {{}, {}}, kOldest, &kUnsupportedScan},
    {"S36", {"A", {}}, kAll, &kRegionalRule},
    {"S46", {"L1", {}}, kNewest, &kLength22At4},
    {"S47", {"L1", {}}, kNewest, &kLength22At3},
    {"S48", {"L1", {}}, kNewest, &kLength22At2},
    {"S49", {"L2", {}}, kNewest, &kLength30At15},
    {"S50", {"L2", {}}, kNewest, &kLength30At1125},
    {"S51", {"L2", {}}, kNewest, &kLength30At750},
    {"S52", {"L4", {}}, kNewest, &kVolumeAt15},
    {"S53", {"L4", {}}, kNewest, &kVolumeAt15},
    {"S54", {"L4", {}}, kNewest, &kVolumeAt15},
    {"S55", {"L1", {}}, kNewest, &kLength22At4},
    {"S56", {"L2", {}}, kNewest, &kLength30At15},
    {"S57", {"L4", {}}, kNewest, &kCubicAt15},
    {"U", {{}, {}}, kAll, &kComponents},
    {"V", {{}, {}}, kAll, &kComponents},
};

}  // namespace

// The list is a constant at namespace scope, so the span stays valid after the call.
std::span<const Entry> entries() {
    return kEntries;
}

}  // namespace qm::tariff::specsvc
