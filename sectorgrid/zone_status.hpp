#pragma once
// The status codes of a zone computation and the failure text each one gives.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::sectorgrid {

enum ZoneStatus : int32_t {
    kStatusOk = 0,
    kUnspecified = -1,
    kNotInBusiness = -2,
    kLookupError = -3,
    kBadFromZip = -4,
    kBadToZip = -5,
    kNoFromName = -6,
    kNoToName = -7,
    kBadIndicator = -8,
    kPublicationUnsupported = -9,
    kNoName = -98,
    kDefaultError = -99,
};

// "ZC Err #4: Bad "From" Zip5 -- 00499": the status number without its sign, ": " and the
// status's text (the ZIP Codes as given where the text names one). Blank for status 0 and for
// a code without a text.
std::string StatusText(int32_t status, std::string_view fromZip, std::string_view toZip);

// In plain words, what is wrong and what to do, for a failure text of the library ("ZC Err #7:
// ..."); empty for any other text.
std::string StatusAdvice(std::string_view failureText);

// What a clerk reads of a failure text: the text and its advice, or where the text is the
// library's own word ("Internal No-Name condition"), the number, the advice and the ZIP Code.
std::string StatusExplained(std::string_view failureText);

}  // namespace qm::sectorgrid
