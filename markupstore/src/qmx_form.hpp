#pragma once
// cQmxForm: the general-purpose codec behind the QMXFORM calls. Any byte string becomes its
// QMX form (compressed body, trailer, scrambled, closed by the end tag) and back. The target
// string object is emptied first and stays empty on every failure. No state between calls.

#include <string_view>

#include "common/gstring.hpp"

namespace qm::markup {

class cQmxForm {
  public:
    // A source that already is a QMX form (it ends with the end tag) is copied unchanged.
    static bool CompressString(const common::cGString& source, common::cGString& target);
    static bool Decompress(const common::cGString& source, common::cGString& target);
    static bool CompressFile(std::string_view path, common::cGString& target);
};

}  // namespace qm::markup
