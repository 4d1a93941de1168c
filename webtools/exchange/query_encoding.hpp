#pragma once
// How a web-tools request text travels. The programs build it as "API=<name>&XML=<xml>"; it
// goes to the service as a form body. The XML part is escaped by one rule: every byte outside
// A-Z, a-z, 0-9 and "-._~" is written as "%" and two upper-case hex digits, except a "%" that
// already starts an escape (two hex digits follow it), which stays as it is. The rule leaves
// its own result unchanged, so a part that a program escaped itself ("%20" in a tag, "%26amp;"
// for an ampersand) is never escaped twice.
//
//   formBody("API=Verify&XML=<A x=\"1\">%26amp;</A>")
//     == "API=Verify&XML=%3CA%20x%3D%221%22%3E%26amp%3B%3C%2FA%3E"

#include <string>
#include <string_view>

namespace qm::webtools {

// The rule above over one value.
std::string encodeQueryValue(std::string_view value);
// The request text with its XML part escaped; a text without "&XML=" is escaped whole after
// its first "=".
std::string formBody(std::string_view query);
// The inverse, for the stand-in: "%HH" escapes and "+" decoded.
std::string decodeQueryValue(std::string_view value);

}  // namespace qm::webtools
