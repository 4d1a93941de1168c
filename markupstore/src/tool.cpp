#include "markupstore/src/tool.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

cXmlTool::cXmlTool() {
    M_XMLINPUT.SetTool(this);
}

cXmlTool::~cXmlTool() = default;

std::string cXmlTool::KludgeName(std::string_view name) {
    ++M_PARSESUFFIXKLUDGECOUNT;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", M_PARSESUFFIXKLUDGECOUNT % 100000);
    std::string out = rt::clip(name);
    out += kParseSuffixMark;
    out += digits;
    if (out.size() > kKludgedNameWidth) {
        out.resize(kKludgedNameWidth);
    }
    return out;
}

std::string cXmlTool::UnkludgeName(std::string_view name) {
    const std::string_view n = rt::clipView(name);
    if (n.size() > kParseSuffixLength && n[n.size() - kParseSuffixLength] == kParseSuffixMark) {
        return std::string(n.substr(0, n.size() - kParseSuffixLength));
    }
    return std::string(n);
}

void cXmlTool::BeginDisplay(char* buffer, size_t size) {
    M_SHOWXMLSTRREF = {buffer, size, 0};
    if (buffer != nullptr && size > 0) {
        buffer[0] = '\0';
    }
    M_WRITETODISPLAY = true;
}

void cXmlTool::WriteLine(std::string_view line) {
    if (M_WRITETODISPLAY) {
        AppendDisplayLine(line);
    } else {
        M_XMLINPUT.WriteOutputLine(line);
    }
}

void cXmlTool::AppendDisplayLine(std::string_view line) {
    DisplayBuffer& d = M_SHOWXMLSTRREF;
    if (d.address == nullptr || d.size == 0) {
        return;
    }
    const std::string_view clipped = rt::clipView(line);
    for (const std::string_view piece : {clipped, std::string_view("\r\n")}) {
        const size_t room = d.size - 1 - d.length;
        const size_t n = std::min(room, piece.size());
        std::memcpy(d.address + d.length, piece.data(), n);
        d.length += n;
    }
    d.address[d.length] = '\0';
}

}  // namespace qm::markup
