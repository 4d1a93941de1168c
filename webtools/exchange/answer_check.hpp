#pragma once
// Whether a web-tools answer can be read at all. The answer parser is a scanner that takes
// whatever stands between "<" and ">", so a page of garbage, an error page of a proxy or an
// answer that broke off would read as an answer with nothing (or half of it) in it, and the
// windows would show that emptiness as the service's word. The check asks what an XML
// document needs: one root element, its elements nested and closed, attributes quoted, nothing
// but markup declarations, comments and blanks around it, and no control characters. Entities
// and the declared encoding are left to the parser.
//
//   if (const auto why = unreadableAnswer(x.state().inputToProcess, x.answerCut())) {
//       status(*why);  // the earlier results stay as they are
//   }

#include <optional>
#include <string>
#include <string_view>

namespace qm::webtools {

// Nothing when the answer reads; otherwise the text for the window's status line, which says
// what is wrong and shows how the answer began, shortened, with bytes that are not printable
// written as \xNN: "The server's answer could not be read (not XML): \x00\xffthis is <not xml".
// An answer that the client itself cut at the size it keeps (cutByClient) may end inside its
// root element.
std::optional<std::string> unreadableAnswer(std::string_view answer, bool cutByClient);

}  // namespace qm::webtools
