#pragma once
// cRateCase: the small operations that all rating code of one rate case performs on a rate
// query: predicates over its codes, bit and extra-service mask operations, the rate lookup,
// the balloon rule, the zone text, the extras list, the description, weight rounding and the
// weight range, and the six code validators. It keeps no state: every method works on the
// query passed to it, and what differs between rate cases comes from the rate case's row of
// rateCaseRules(). There is one object per rate case (rateCase(n)), shared by all threads.

#include <cstdint>
#include <string>
#include <string_view>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/rate_case_rules.hpp"

namespace qm::tariff {

inline constexpr int kMaxExtras = 20;  // items the extras list holds (element 21 is never written)

class cRateCase {
  public:
    explicit constexpr cRateCase(const RateCaseRules& rules) : rules_(&rules) {}

    const RateCaseRules& rules() const { return *rules_; }
    std::string_view id() const { return rules_->id; }
    int number() const { return rules_->number; }

    // ---- predicates over the query's codes ----
    bool IsStdmMarketing(const TYPRTQUERYDATA& q) const;
    bool IsStdmNonprofitParcel(const TYPRTQUERYDATA& q) const;
    bool IsStdmNonprofit(const TYPRTQUERYDATA& q) const;
    bool IsStdmRegular(const TYPRTQUERYDATA& q) const;
    bool IsParcelSelectLightweight(const TYPRTQUERYDATA& q) const;
    bool IsParcelSelect(const TYPRTQUERYDATA& q) const;
    bool IsMediaMail(const TYPRTQUERYDATA& q) const;
    bool IsLibraryMail(const TYPRTQUERYDATA& q) const;
    bool IsBoundPrintedMatter(const TYPRTQUERYDATA& q) const;
    bool IsRetailGround(const TYPRTQUERYDATA& q) const;
    bool IsFirstClassParcel(const TYPRTQUERYDATA& q) const;
    bool IsFirstClassPackageService(const TYPRTQUERYDATA& q) const;
    bool IsFirstClassMail(const TYPRTQUERYDATA& q) const;
    bool IsCriticalMail(const TYPRTQUERYDATA& q) const;
    bool IsPriorityMail(const TYPRTQUERYDATA& q) const;
    bool IsPriorityMailExpress(const TYPRTQUERYDATA& q) const;
    bool IsParcelPiece(const TYPRTQUERYDATA& q) const;
    bool IsCommercialPlus(const TYPRTQUERYDATA& q) const;
    bool IsCommercialBase(const TYPRTQUERYDATA& q) const;
    bool IsRetail(const TYPRTQUERYDATA& q) const;
    static bool TestBits(int32_t a, int32_t b) { return (a & b) != 0; }

    // ---- extra-service masks ----
    int32_t GetAllowedRequestedServices(const TYPRTQUERYDATA& q) const;
    bool IsBulkInsurance(const TYPRTQUERYDATA& q) const;
    bool AnyRequestedServiceAllowed(const TYPRTQUERYDATA& q) const;
    bool IsServiceAllowed(const TYPRTQUERYDATA& q, int32_t mask) const;
    void AllowService(TYPRTQUERYDATA& q, int32_t mask) const;
    bool IsServiceRequested(const TYPRTQUERYDATA& q, int32_t mask) const;
    void WithdrawService(TYPRTQUERYDATA& q, int32_t bit) const;
    void RequestService(TYPRTQUERYDATA& q, int32_t mask) const;
    bool IsServiceInput(const TYPRTQUERYDATA& q, int32_t mask) const;

    // ---- rate lookup and bits ----
    // Hands the query to the rate-table dispatch and returns its success flag unchanged.
    bool LookupRate(TYPRTQUERYDATA& q) const;
    bool TestStatus(const TYPRTQUERYDATA& q, int32_t mask) const;
    void SetStatus(TYPRTQUERYDATA& q, int32_t mask) const;
    void SetWorkIndicator(TYPRTQUERYDATA& q, int32_t mask) const;
    bool TestWorkIndicator(const TYPRTQUERYDATA& q, int32_t mask) const;
    bool TestIndicatorB(const TYPRTQUERYDATA& q, int32_t mask) const;
    bool TestIndicatorA(const TYPRTQUERYDATA& q, int32_t mask) const;

    // ---- rules on the piece ----
    // Balloon parcels: true when it refused the piece or raised its weight to 20.
    bool ApplyBalloonRule(TYPRTQUERYDATA& q, bool refuse) const;
    // "Local zone", "Zone n" or empty (a text of static life); a zone code other than 0, 1, 2
    // sets -16.
    std::string_view ZoneText(TYPRTQUERYDATA& q) const;
    // Appends an item to the extras list (code 0 is ignored; a 21st item is dropped and traced).
    void AddExtra(TYPRTQUERYDATA& q, int16_t code, double fee) const;
    void AppendDescription(TYPRTQUERYDATA& q, std::string_view separator, std::string_view text,
                           std::string_view suffix) const;

    // ---- weights (O_EFFECTIVEWEIGHT) ----
    // Both roundings leave a negative weight as it is, so that the range check refuses it.
    void RoundUpOunces(TYPRTQUERYDATA& q, bool letter) const;
    void RoundUpPounds(TYPRTQUERYDATA& q, bool halfPound) const;
    bool IsWeightOutOfRange(TYPRTQUERYDATA& q) const { return !CheckWeightRange(q); }
    bool CheckWeightRange(TYPRTQUERYDATA& q) const;

    // ---- code validators: 1 or the code's result code ----
    int32_t ValidateMailEntry(std::string_view code) const;
    int32_t ValidateMailSort(std::string_view code) const;
    int32_t ValidateMailPreparation(std::string_view code) const;
    int32_t ValidateMailPiece(std::string_view code) const;
    int32_t ValidateMailClass(std::string_view code) const;
    int32_t ValidatePriceType(std::string_view code) const;

  private:
    const RateCaseRules* rules_;
};

// The base object of rate case `number` (14 ... 28), or nullptr.
const cRateCase* rateCase(int number);

}  // namespace qm::tariff
