/*
 * Opens a target and, when nothing starts, shows the user a message holding the whole target.
 */
#include "common/address_opener.hpp"

#include "platform/os/process.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::common {

std::string nothingStarted(const std::string& target) {
    return "No web browser or viewer could be started for\n" + target +
           "\n\nThe desktop's opener (xdg-open) is missing or found no program for it. Open "
           "the address in a web browser yourself.";
}

bool openAddress(const std::string& target, std::string_view caption, const AddressOpener& opener) {
    // An empty std::function tests false, so leaving out the opener leads to the desktop's own.
    if (opener ? opener(target) : os::openDocument(target)) {
        return true;
    }
    rt::message(nothingStarted(target), caption, static_cast<rt::Buttons>(rt::Button::Ok),
                rt::Icon::Exclamation);
    return false;
}

}  // namespace qm::common
