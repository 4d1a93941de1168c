/*
 * Answers each support request with an information box and opens nothing. The overrides only
 * choose the words and tell() builds the sentence, so each phrase brings its own verb, as in "The
 * user's guide is".
 */
#include "shells/kit/support_desk.hpp"

#include "platform/runtime/hooks.hpp"

namespace qm::shells {

namespace {

class UnavailableDesk final : public SupportDesk {
  public:
    explicit UnavailableDesk(std::string product) : product_(std::move(product)) {}

    void remoteSupport() override { tell("The support pages are"); }
    void latestVersion() override { tell("The support pages are"); }
    void reference(ReferenceDocument) override { tell("The postal reference library is"); }
    void usersGuide() override { tell("The user's guide is"); }

  private:
    void tell(const std::string& what) const {
        rt::message(what + " not available in this installation of " + product_ + ".", product_,
                    static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Information);
    }

    std::string product_;
};

}  // namespace

std::unique_ptr<SupportDesk> unavailableSupport(const SupportFacts& facts) {
    // The name is copied into the desk, so neither facts nor its shell has to outlive this call. A
    // null shell is accepted.
    return std::make_unique<UnavailableDesk>(
        facts.shell != nullptr ? std::string(facts.shell->productName) : std::string("the shell"));
}

}  // namespace qm::shells
