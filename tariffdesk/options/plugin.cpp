#include "tariffdesk/plugin.hpp"

namespace qm::tariffdesk {

// The option routines are not part of the program yet: the window has its frame only.
OptionPlugin optionPlugin() {
    return {};
}

}  // namespace qm::tariffdesk
