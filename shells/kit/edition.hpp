#pragma once
// The edition a shell runs as, chosen once at start from the product's settings (section
// General_Info: CustomizedFor, else SponsoredBy), and the title it gives the product.
//
//   Edition e = chooseEdition(concierge(), "ConciergeVarnholtVersion ", "");   // code 2
//   editionTitle(concierge(), e);   // "The Concierge from Varnholt"

#include <cstdint>
#include <string>
#include <string_view>

#include "shells/kit/shell_constants.hpp"

namespace qm::shells {

struct Edition {
    uint8_t code = 0;       // 0 the standard edition
    std::string sponsor{};  // only in the standard edition; without trailing blanks
};

// The value of CustomizedFor is compared upper-cased and without trailing blanks with the
// shell's keywords in their order; the sponsor counts only when none matches.
Edition chooseEdition(const ShellConstants& c, std::string_view customizedFor,
                      std::string_view sponsoredBy);
// The same from the product's start-up settings file; a missing file or key reads as blank.
Edition readEdition(const ShellConstants& c);

// The edition's title, the sponsor's, or the product name; at most 100 characters.
std::string editionTitle(const ShellConstants& c, const Edition& e);

}  // namespace qm::shells
