/*
 * Finds a radio's code by scanning its option's table in order.
 */
#include "tariffdesk/options/option_tables.hpp"

namespace qm::tariffdesk::options {

std::optional<int> codeOf(RadioCodes map, int radio) {
    for (const RadioCode& rc : map) {
        if (rc.radio == radio) {
            // The first match wins, so a later entry for the same radio is ignored.
            return rc.code;
        }
    }
    return std::nullopt;
}

}  // namespace qm::tariffdesk::options
