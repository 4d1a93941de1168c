#pragma once
// Base64 (RFC 4648, with padding) for the SOAP envelope's payload.

#include <optional>
#include <string>
#include <string_view>

namespace qm::hub {

std::string base64Encode(std::string_view bytes);
// None when the text holds anything but the alphabet, padding and white space, or its
// length does not come out whole.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace qm::hub
