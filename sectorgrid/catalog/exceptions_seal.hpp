#pragma once
// The seal the zone builder puts on the exceptions file it writes: a first line "#Seal "
// followed by sixteen hexadecimal digits, the digest of every byte after that line, and CR LF.
// A text file holds no header of its own to keep it in, and without one a damaged file reads
// as another sound one ("Set 1" made "Set 0" or cut to "Set" is a set without exceptions).
// No line of an exceptions file otherwise starts with '#', so a file without the seal line
// (one written by hand) is read as it stands.
//
//   const std::string file = sealExceptions("Set 1\r\n");     // the builder
//   if (auto text = exceptionsUnderSeal(file)) parse(*text);   // a reader
//   else ...                                                   // damaged

#include <optional>
#include <string>
#include <string_view>

namespace qm::zones {

// The text with its seal line before it.
std::string sealExceptions(std::string_view text);

// The text under the file's seal line; the whole text when it has none. Nullopt when it starts
// as a sealed file does but the seal line is not whole, or the text no longer matches it.
std::optional<std::string_view> exceptionsUnderSeal(std::string_view file);

}  // namespace qm::zones
