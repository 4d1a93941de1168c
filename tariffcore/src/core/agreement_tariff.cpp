/*
 * Keeps one process-wide object's running flag and call counts, and marks queries without pricing
 * them.
 */
#include "tariffcore/src/core/agreement_tariff.hpp"

#include "tariffcore/src/core/rate_case.hpp"

namespace qm::tariff {

AgreementTariff& AgreementTariff::instance() {
    // Never deleted, so it outlives other statics' destructors at exit.
    static AgreementTariff* const one = new AgreementTariff;
    return *one;
}

void AgreementTariff::init(void*, void*) {
    running_ = true;
    ++starts_;
}

void AgreementTariff::kill() {
    running_ = false;
    ++stops_;
}

void AgreementTariff::computePricing(TYPRTQUERYDATA& q) const {
    // Or-ed in to keep status bits already set.
    q.O_STATUSINDICATORSA |= status::kAgreementTried;
    q.O_APPLICABLENSAPRICINGCONTRACT.set(kNoAgreementPricingText);
}

}  // namespace qm::tariff
