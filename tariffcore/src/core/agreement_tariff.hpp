#pragma once
// Our stand-in for the negotiated-agreement pricing library. No agreement data is installed
// with the suite, so the stand-in prices nothing: it marks the query as tried (status bit 16)
// and says in O_APPLICABLENSAPRICINGCONTRACT that no agreement pricing is installed. Start and
// stop are counted, so that the engine's once-only calls can be seen to happen once.

#include <atomic>
#include <string_view>

#include "tariffcore/rate_groups.h"

namespace qm::tariff {

inline constexpr std::string_view kNoAgreementPricingText = "No agreement pricing installed";

class AgreementTariff {
  public:
    static AgreementTariff& instance();

    // AGREEMENTTARIFF:INIT and AGREEMENTTARIFF:KILL (both objects may be null).
    void init(void* errorObject, void* settingsObject);
    void kill();
    bool running() const { return running_.load(); }
    int starts() const { return starts_.load(); }
    int stops() const { return stops_.load(); }

    // NSA:COMPUTEPRICING.
    void computePricing(TYPRTQUERYDATA& q) const;

  private:
    AgreementTariff() = default;
    std::atomic<bool> running_{false};
    std::atomic<int> starts_{0};
    std::atomic<int> stops_{0};
};

}  // namespace qm::tariff
