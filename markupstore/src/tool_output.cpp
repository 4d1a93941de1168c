// The written forms of a tool's document: the XML text form into a buffer, a string or a
// file, its size, the QMZ form, and the tree listing.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "markupstore/src/tool.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/ini.hpp"

namespace qm::markup {

namespace {

constexpr int64_t kDeclarationLine = 38 + 2;

}  // namespace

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
    if (d.text != nullptr) {
        d.text->append(rt::clipView(line)).append("\r\n");
        return;
    }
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

int64_t cXmlTool::OutputSize(bool excludeProtected) const {
    return M_ROOT ? kDeclarationLine + M_ROOT->XmlSize(excludeProtected, false) : 0;
}

void cXmlTool::GetXmlFormCString(char* buffer, size_t size) {
    BeginDisplay(buffer, size);
    if (M_ROOT) {
        WriteLine(cXmlReader::XmlDeclaration());
        M_ROOT->WriteXml(false, false, false);
    }
    EndDisplay();
}

bool cXmlTool::beginOutput(int32_t firstError) {
    if (!M_ROOT) {
        return fail(firstError, "No loaded XML to write out");
    }
    if (!HasDocument()) {
        return fail(firstError + 1, "No loaded XML to write out");
    }
    if (M_WRITEINHIBIT) {
        return fail(firstError + 2, "Write inhibit ON");
    }
    M_WRITEINHIBIT = true;
    return true;
}

// The whole XML text form in one walk: the string grows as the lines come, so no counting
// walk has to size a buffer first.
bool cXmlTool::renderXml(std::string& out) {
    out.clear();
    out.reserve(M_XMLINFO.size() + M_XMLINFO.size() / 2 + 512);
    renderXmlInto(out, nullptr);
    return true;
}

void cXmlTool::renderXmlInto(std::string& out, cXmlReader* file) {
    M_SHOWXMLSTRREF = {nullptr, 0, 0, &out, file};
    M_WRITETODISPLAY = true;
    WriteLine(cXmlReader::XmlDeclaration());
    M_ROOT->WriteXml(false, false, false);
    EndDisplay();
    M_SHOWXMLSTRREF.text = nullptr;
    M_SHOWXMLSTRREF.file = nullptr;
}

std::optional<std::string> cXmlTool::GetXmlForm() {
    if (!beginOutput(13001)) {
        return std::nullopt;
    }
    std::string out;
    renderXml(out);
    M_WRITEINHIBIT = false;
    return out;
}

int32_t cXmlTool::GetQmzFormCString(char* buffer, int32_t size) {
    if (buffer != nullptr && size > 0) {
        buffer[0] = '\0';
    }
    if (!beginOutput(13001)) {
        return 0;
    }
    std::string xml;
    renderXml(xml);
    int32_t length = 0;
    const bool ok = M_XMLINPUT.CompressToQmz({}, xml, true, &length, buffer, size);
    M_WRITEINHIBIT = false;
    if (!ok) {
        fail(13004, "QMZ form output failed");
        return 0;
    }
    return length;
}

std::optional<std::string> cXmlTool::GetQmzForm() {
    if (!beginOutput(13001)) {
        return std::nullopt;
    }
    std::string xml;
    renderXml(xml);
    // The encoder's buffer is sized from the compressed form itself.
    std::string form(cXmlReader::QmzFormBound(xml.size()), '\0');
    int32_t length = 0;
    const bool ok = M_XMLINPUT.CompressToQmz({}, xml, true, &length, form.data(),
                                             static_cast<int32_t>(form.size()));
    M_WRITEINHIBIT = false;
    if (!ok) {
        fail(13004, "QMZ form output failed");
        return std::nullopt;
    }
    form.resize(static_cast<size_t>(length));
    return form;
}

bool cXmlTool::WriteXmlFile(std::string_view fileName) {
    if (!beginOutput(10001)) {
        return false;
    }
    const std::string failed = "Write failed for \"" + rt::clip(fileName) + "\"";
    if (!M_XMLINPUT.CreateOutputFile(fileName)) {
        M_WRITEINHIBIT = false;
        return fail(10004, failed);
    }
    // The lines are put together in the reader's output buffer, which writes whole blocks.
    renderXmlInto(M_XMLINPUT.OutputBuffer(), &M_XMLINPUT);
    M_XMLINPUT.CloseOutputFile();
    M_WRITEINHIBIT = false;
    // A line that could not be written leaves the old file in place; the caller hears of it.
    if (M_XMLINPUT.WriteOutFailed()) {
        return fail(10004, failed);
    }
    return true;
}

bool cXmlTool::WriteQmzFile(std::string_view fileName) {
    if (!beginOutput(13001)) {
        return false;
    }
    std::string xml;
    renderXml(xml);
    const bool ok = M_XMLINPUT.CompressToQmz(fileName, xml, false, nullptr, nullptr, 0);
    M_WRITEINHIBIT = false;
    return ok || fail(13004, "Output failed to file: " + rt::clip(fileName));
}

bool cXmlTool::FillTreeQueue(std::vector<TreeRow>& queue, bool signedLevels) {
    queue.clear();
    if (!HasDocument()) {
        return false;
    }
    return M_ROOT->ListTree(queue, signedLevels);
}

namespace {

struct IniEntry {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// The entries of the INI form: a section per unprotected wrapper child of the root, a key per
// data or empty child of a section; values of at most 128 characters.
std::vector<IniEntry> iniEntries(const cXmlElement& root) {
    std::vector<IniEntry> out;
    for (const auto& s : root.Children()) {
        const cXmlElement& section = *s.CHILDREF;
        if (section.Type() != kWrap || section.Protected()) {
            continue;
        }
        for (const auto& k : section.Children()) {
            const cXmlElement& key = *k.CHILDREF;
            if (key.Type() == kData || key.Type() == kNil) {
                const std::string_view value = rt::clipView(key.Value());
                out.push_back({rt::clipView(section.Name()), rt::clipView(key.Name()),
                               value.substr(0, std::min<size_t>(value.size(), 128))});
            }
        }
    }
    return out;
}

}  // namespace

bool cXmlTool::OutputToIni(std::string_view iniFile, bool append) {
    const std::string file = profile::resolveFile(rt::clip(iniFile));
    const cXmlElement* root = DocumentRoot();
    const std::vector<IniEntry> entries =
        root != nullptr ? iniEntries(*root) : std::vector<IniEntry>{};
    const std::string failed = "Write failed for \"" + file + "\"";
    if (entries.empty()) {
        // Nothing to write: without append no file is left behind.
        if (!append && ::unlink(file.c_str()) != 0 && errno != ENOENT) {
            return fail(14004, failed);
        }
        return true;
    }
    // The whole file in one replacement: a writer stopped at any point leaves the old file or
    // the new one, and a file that cannot be written leaves the old one.
    const bool written = rt::iniUpdate(
        file,
        [&entries](rt::IniDocument& ini) {
            return std::all_of(entries.begin(), entries.end(), [&ini](const IniEntry& e) {
                return ini.set(e.section, e.key, e.value);
            });
        },
        !append);
    return written || fail(14004, failed);
}

}  // namespace qm::markup
