/*
 * Turns fee schedules, laid out as one column per schedule, into one constant record per rate case
 * and finds the record that serves a given one. Each fee row runs across the schedules, and feesOf
 * cuts one column out of all of them to make a FeeTable. record joins that table to the first rate
 * case it serves and to the rules of that time, and the results stand oldest first in kRecords.
 * The table is built from constants alone, so a lookup computes no fees. A new schedule needs a
 * value in every row, a higher kSchedules and a record of its own.
 */
#include "tariffcore/src/extras/extras_schedule.hpp"

#include "tariffcore/src/families/family_frame.hpp"

namespace qm::tariff::extras {
namespace {

// The fee schedules as the rate cases published them: one line per fee, one column per
// schedule (RATE016, 017, 018, 019-020, 021, 022-023, 024, 025, 026, 027, 028).
constexpr int kSchedules = 11;
using Column = PerColumn<kSchedules>;
// The negative value keeps the marker apart from a fee of 0.00, which counts as listed. Two rows
// use it: kRestrictedHigher, where feesOf falls back to the lower fee, and kMerchandise, where
// ifListed turns it into an empty optional.
constexpr double kNone = -1.0;  // the schedule has no such fee

// clang-format off
constexpr Column kRegistered         {12.20, 12.20, 11.70, 11.70, 11.90, 12.40, 12.60, 12.90, 13.75, 13.75, 14.65};
// This row and the next two fill registeredValue in ascending order of their limits, so index 0 is
// the band up to 100.00 and index 2 the one up to 1,000.00.
constexpr Column kRegisteredTo100    {13.00, 13.00, 12.50, 12.50, 12.60, 12.95, 13.20, 13.50, 14.35, 14.35, 15.25};
constexpr Column kRegisteredTo500    {15.15, 15.15, 14.55, 14.55, 14.55, 14.95, 15.25, 15.50, 16.50, 16.50, 17.55};
constexpr Column kRegisteredTo1000   {16.75, 16.75, 16.10, 16.10, 16.15, 16.60, 16.95, 17.25, 18.35, 18.35, 19.50};
constexpr Column kRegisteredPer1000  { 1.60,  1.60,  1.55,  1.55,  1.60,  1.65,  1.70,  1.75,  1.85,  1.85,  1.95};
constexpr Column kRegisteredCod      { 5.90,  5.90,  5.90,  5.65,  5.70,  5.85,  6.00,  6.15,  6.60,  6.60,  7.05};
constexpr Column kRestrictedLower    { 5.15,  5.15,  4.95,  4.95,  5.05,  5.20,  5.30,  5.40,  5.85,  5.85,  6.25};
constexpr Column kRestrictedHigher   { kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 6.00,  6.00,  6.35};
// This row and the two full adult signature rows are the only ones where RATE027 differs from
// RATE026; here 2.85 becomes 3.05.
constexpr Column kReceiptPaper       { 2.80,  2.80,  2.70,  2.75,  2.75,  2.80,  2.85,  2.85,  2.85,  3.05,  3.25};
constexpr Column kReceiptElectronic  { 1.40,  1.40,  1.35,  1.45,  1.50,  1.60,  1.70,  1.75,  1.85,  1.85,  2.00};
constexpr Column kSignConfRetail     { 3.00,  3.00,  2.90,  2.90,  3.00,  3.05,  3.15,  3.20,  3.45,  3.45,  3.65};
constexpr Column kSignConfElectronic { 2.45,  2.45,  2.35,  2.45,  2.55,  2.60,  2.65,  2.70,  2.90,  2.90,  3.10};
constexpr Column kCertified          { 3.45,  3.45,  3.30,  3.35,  3.45,  3.50,  3.55,  3.60,  3.75,  3.75,  4.00};
// The fees beside Certified part from the full ones at RATE018: 4.95 against 5.70, where RATE016
// and RATE017 have the same amount in both rows. From RATE018 on the restricted row beside
// Certified repeats this one, so Restricted Delivery adds nothing there.
constexpr Column kAdultCertified     { 5.50,  5.70,  4.95,  4.95,  5.10,  5.30,  5.45,  5.55,  6.00,  6.00,  6.35};
constexpr Column kAdultFull          { 5.50,  5.70,  5.70,  5.90,  6.10,  6.40,  6.65,  6.90,  6.90,  8.50,  8.50};
constexpr Column kAdultRdCertified   { 5.75,  5.95,  4.95,  4.95,  5.10,  5.30,  5.45,  5.55,  6.00,  6.00,  6.35};
constexpr Column kAdultRdFull        { 5.75,  5.95,  5.95,  6.15,  6.35,  6.66,  6.90,  7.15,  7.15,  8.75,  8.75};
constexpr Column kInsuredTo50        { 2.20,  2.20,  2.10,  2.10,  2.10,  2.20,  2.25,  2.30,  2.45,  2.45,  2.60};
constexpr Column kInsuredTo100       { 2.75,  2.75,  2.65,  2.65,  2.70,  2.80,  2.85,  2.95,  3.15,  3.15,  3.35};
constexpr Column kInsuredTo200       { 3.50,  3.50,  3.35,  3.35,  3.40,  3.50,  3.55,  3.60,  3.85,  3.85,  4.10};
constexpr Column kInsuredTo300       { 4.60,  4.60,  4.35,  4.40,  4.50,  4.60,  4.70,  4.75,  5.05,  5.05,  5.40};
constexpr Column kInsuredTo400       { 5.80,  5.80,  5.50,  5.55,  5.65,  5.80,  5.90,  6.00,  6.40,  6.40,  6.80};
constexpr Column kInsuredTo500       { 7.00,  7.00,  6.65,  6.70,  6.80,  6.95,  7.10,  7.20,  7.65,  7.65,  8.15};
constexpr Column kInsuredTo600       { 9.45,  9.45,  9.05,  9.15,  9.15,  9.35,  9.55,  9.70, 10.35, 10.35, 11.00};
// One step for each started 100.00 above the last band. For 750.00, startedUnits with a top of
// 600.00 gives 2, which makes 3.30 in steps under RATE028.
constexpr Column kInsuredPer100      { 1.30,  1.30,  1.25,  1.25,  1.30,  1.35,  1.40,  1.45,  1.55,  1.55,  1.65};
// The last listed fee is the 4.30 of RATE024. From RATE025 on the optional is empty, and the setup
// then no longer adds this receipt for the classes marked merchandiseEverywhere.
constexpr Column kMerchandise        { 4.40,  4.40,  4.20,  4.20,  4.20,  4.30,  4.30, kNone, kNone, kNone, kNone};
// The closing 0.00 is an ordinary value and not kNone. What keeps the setup from adding Fragile in
// RATE028 is the fragileOffered flag of its record, not this amount.
constexpr Column kFragile            {10.35, 10.35,  9.95, 10.25, 10.45, 10.95, 11.15, 11.35, 12.15, 12.15,  0.00};
constexpr Column kCodTo50            { 7.25,  7.25,  6.95,  7.15,  7.50,  7.75,  7.85,  8.00,  8.60,  8.60,  9.20};
constexpr Column kCodTo100           { 9.05,  9.05,  8.70,  8.95,  9.30,  9.60,  9.80,  9.95, 10.70, 10.70, 11.40};
constexpr Column kCodPer100          { 1.80,  1.80,  1.75,  1.75,  1.85,  1.95,  2.05,  2.15,  2.35,  2.35,  2.50};
constexpr Column kTrackingMarketing  { 0.36,  0.36,  0.35,  0.37,  0.39,  0.40,  0.20,  0.22,  0.24,  0.24,  0.26};
// clang-format on

constexpr std::optional<double> ifListed(double fee) {
    // Comparing doubles with == is exact here because the marker is copied from the row unchanged
    // and no arithmetic touches it.
    return fee == kNone ? std::nullopt : std::optional<double>(fee);
}

// Takes the column index from 0 to 10, not the rate case number.
constexpr FeeTable feesOf(int s) {
    const auto i = static_cast<size_t>(s);
    // Before RATE026 Restricted Delivery has one fee for every class and companion.
    const double higher =
        kRestrictedHigher[i] == kNone ? kRestrictedLower[i] : kRestrictedHigher[i];
    // Designated initializers have to follow the member order of FeeTable. A member left out here
    // would become 0.00 or an empty optional without an error, so a new fee needs its line in this
    // list as well as its row above.
    return FeeTable{
        .registered = kRegistered[i],
        .registeredValue = {kRegisteredTo100[i], kRegisteredTo500[i], kRegisteredTo1000[i]},
        .registeredPerThousand = kRegisteredPer1000[i],
        .registeredCod = kRegisteredCod[i],
        .restrictedLower = kRestrictedLower[i],
        .restrictedHigher = higher,
        .returnReceiptPaper = kReceiptPaper[i],
        .returnReceiptElectronic = kReceiptElectronic[i],
        .signConfRetail = kSignConfRetail[i],
        .signConfElectronic = kSignConfElectronic[i],
        .certified = kCertified[i],
        .adultWithCertified = kAdultCertified[i],
        .adultFull = kAdultFull[i],
        .adultRestrictedWithCertified = kAdultRdCertified[i],
        .adultRestrictedFull = kAdultRdFull[i],
        .insured = {kInsuredTo50[i], kInsuredTo100[i], kInsuredTo200[i], kInsuredTo300[i],
                    kInsuredTo400[i], kInsuredTo500[i], kInsuredTo600[i]},
        .insuredPerHundred = kInsuredPer100[i],
        .merchandise = ifListed(kMerchandise[i]),
        .fragile = kFragile[i],
        .cod50 = kCodTo50[i],
        .cod100 = kCodTo100[i],
        .codPerHundred = kCodPer100[i],
        .trackingMarketing = kTrackingMarketing[i],
    };
}

// The rows of kRecords fill these flags by position. Since all five are bool, a changed order here
// would still compile and would silently give the rules other meanings.
struct Flags {
    bool fragileOffered;
    bool nonstandardAndTrackingPlus;
    bool marketingTracking;
    bool priorityIncludes100;
    bool commercialBaseIncludes100;
};

// The two leading integers are easily swapped: first the rate case number, then the column. They
// do not run in step, because RATE019-020 and RATE022-023 share a column each: RATE021 is column 4
// and RATE024 column 6. The braces below follow the member order of ExtrasRateCase.
constexpr ExtrasRateCase record(int firstRateCase, int schedule, Flags f) {
    return {firstRateCase,
            feesOf(schedule),
            f.fragileOffered,
            f.nonstandardAndTrackingPlus,
            f.marketingTracking,
            f.priorityIncludes100,
            f.commercialBaseIncludes100};
}

// fragile, nonstandard and Tracking Plus, Marketing Mail tracking, 100.00 included, item 36
constexpr ExtrasRateCase kRecords[] = {
    record(16, 0, {true, false, false, false, false}),
    record(17, 1, {true, false, false, false, false}),
    record(18, 2, {true, false, false, false, false}),
    record(19, 3, {true, false, true, false, false}),
    record(21, 4, {true, false, true, false, false}),
    record(22, 5, {true, false, true, false, false}),
    record(24, 6, {true, false, true, false, false}),
    record(25, 7, {true, false, true, false, false}),
    record(26, 8, {true, false, true, false, false}),
    record(27, 9, {true, true, true, false, false}),
    record(28, 10, {false, true, true, true, true}),
};
static_assert(stepsUpTo(kRecords, 28), "rows written up to the newest rate case of the list");
// Compares only the counts. That each record names its own column rests on the second argument of
// the rows above.
static_assert(std::size(kRecords) == kSchedules);

}  // namespace

// The guard comes before the search because no row can serve a number below that of the first
// record. The result points into the constant table, so it stays valid for the whole run and the
// caller must not free it.
const ExtrasRateCase* extrasRateCaseOf(const cRateCase& rc) {
    if (rc.number() < kRecords[0].first_rate_case) {
        return nullptr;
    }
    return &rateCaseRow(kRecords, rc);
}

}  // namespace qm::tariff::extras
