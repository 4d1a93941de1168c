#pragma once
// The seal the zone builder puts on the exceptions file it writes: a first line "#Seal "
// followed by sixteen hexadecimal digits, the digest of every byte after that line, and CR LF.
// A text file holds no header of its own to keep it in, and without one a damaged file reads
// as another sound one ("Set 1" made "Set 0" or cut to "Set" is a set without exceptions).
// A file without the seal line is refused as well: the builder never writes one, and "Set 0",
// "Set" or "Set\0 1" in place of the shipped file would otherwise read as a sound file that
// holds no exceptions.
//
//   const std::string file = sealExceptions("Set 1\r\n");     // the builder
//   if (auto text = exceptionsUnderSeal(file)) parse(*text);   // a reader
//   else say(text.failure().text);                             // "is damaged: ..."

#include <string>
#include <string_view>

#include "platform/runtime/result.hpp"

namespace qm::zones {

// The text with its seal line before it.
std::string sealExceptions(std::string_view text);

// The text under the file's seal line. A failure, whose text completes "The file ...", when the
// file has no seal line, the line is not whole, or the text no longer matches it.
rt::Result<std::string_view> exceptionsUnderSeal(std::string_view file);

}  // namespace qm::zones
