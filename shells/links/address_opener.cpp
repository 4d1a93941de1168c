#include "shells/links/address_opener.hpp"

#include "platform/runtime/hooks.hpp"

namespace qm::shells {

std::string nothingStarted(const std::string& target) {
    return "No web browser or viewer could be started for\n" + target +
           "\n\nThe desktop's opener (xdg-open) is missing or found no program for it. Open "
           "the address in a web browser yourself.";
}

bool openAddress(ProcessStarter& starter, const std::string& target, std::string_view caption) {
    if (starter.open(target)) {
        return true;
    }
    rt::message(nothingStarted(target), caption, static_cast<rt::Buttons>(rt::Button::Ok),
                rt::Icon::Exclamation);
    return false;
}

}  // namespace qm::shells
