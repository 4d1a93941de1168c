// An INI file as a document: sections become elements under the root, keys their children.
// Every generated name carries a parse suffix while the tree is built, so that a section and
// a key of the same name never close each other.
#include <algorithm>
#include <string>

#include "common/split_string.hpp"
#include "markupstore/src/tool.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

struct cXmlTool::IniLine {
    int32_t result = 0;
    bool isSection = false;
    std::string name;
    std::string value;
};

namespace {

constexpr size_t kSectionLineWidth = 100;

std::string words(std::string_view text) {
    common::cSplitString split;
    split.Split(text, 0);
    std::string out;
    for (int16_t i = 1; i <= split.NF(); ++i) {
        out += (i > 1 ? " " : "") + split.GetWord(i);
    }
    return out;
}

bool hasBracketChars(std::string_view text) {
    return text.find_first_of("[]<>") != std::string_view::npos;
}

std::string blanksToUnderscores(std::string s) {
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

std::string letterFirst(std::string name) {
    return cXmlScanner::StartsWithLetter(name) ? name : "Z_" + name;
}

// The reader takes an XML text up to its first NUL byte, so a name or value holding one would
// be written in a form that reads back cut short.
bool holdsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Whether an element of this name, once written, reads back under the same name: the reader
// cuts a name at its scanned width, refuses a backslash in it, and takes a tag whose name ends
// in '/' for an empty-element tag.
bool readsBackAsName(std::string_view name) {
    const std::string full = letterFirst(std::string(name));
    return full.size() <= kScannedNameWidth && full.back() != '/' &&
           full.find('\\') == std::string::npos && !holdsNul(full);
}

}  // namespace

cXmlTool::IniLine cXmlTool::ParseIniSectionLine(std::string_view line) {
    IniLine out;
    const std::string l = words(line.substr(0, std::min(line.size(), kSectionLineWidth)));
    if (l.size() < 2 || l.front() != '[' || l.back() != ']') {
        return out;
    }
    out.isSection = true;
    if (l.size() < 4) {
        out.result = 2;
        return out;
    }
    const std::string name = blanksToUnderscores(l.substr(1, l.size() - 2));
    if (hasBracketChars(name) || !readsBackAsName(name)) {
        out.result = 3;
        return out;
    }
    out.name = KludgeName(name);
    return out;
}

// Names and values are taken whole: the document text is sized from the file.
cXmlTool::IniLine cXmlTool::ParseIniKeyLine(std::string_view line) {
    IniLine out;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        out.result = 1;
        return out;
    }
    const std::string name = blanksToUnderscores(words(line.substr(0, eq)));
    std::string_view value = line.substr(eq + 1);
    value.remove_prefix(std::min(value.size(), value.find_first_not_of(' ')));
    value = rt::clipView(value);
    if (hasBracketChars(name) || !readsBackAsName(name)) {
        out.result = 3;
        return out;
    }
    if (!value.empty() && value.front() == '"') {
        if (value.size() < 2) {
            out.result = 4;
            return out;
        }
        if (value.back() != '"') {
            out.result = 5;
            return out;
        }
        value = value.substr(1, value.size() - 2);
    }
    // Markup characters are refused in every value, quoted or not: the value becomes
    // element text.
    if (value.find('<') != std::string_view::npos) {
        out.result = 6;
        return out;
    }
    if (value.find('>') != std::string_view::npos) {
        out.result = 7;
        return out;
    }
    if (holdsNul(value)) {
        out.result = 8;
        return out;
    }
    out.name = KludgeName(name);
    out.value = std::string(value);
    return out;
}

int32_t cXmlTool::IniLinesToXml(std::string_view rootName) {
    const std::string root = KludgeName(rootName);
    M_XMLINFO = "<" + root + ">";
    M_HAVEXML = true;
    M_ROOTINITINFO.MYNAME = root;
    M_ROOTINITINFO.MYATTRIBUTE.clear();
    M_XMLTREE_B = 1;
    M_ROOTINITINFO.INX_B = static_cast<int32_t>(M_XMLINFO.size()) + 1;
    std::string open;
    auto closeSection = [&] {
        if (!open.empty()) {
            M_XMLINFO += "</" + open + ">";
        }
    };
    for (LineAt l = M_XMLINPUT.FirstInputLine(); l.lineNo != 0; l = M_XMLINPUT.NextInputLine()) {
        IniLine section = ParseIniSectionLine(l.text);
        if (section.isSection && section.result == 0) {
            closeSection();
        }
        if (section.result != 0) {
            return 1;
        }
        if (section.isSection) {
            open = letterFirst(section.name);
            M_XMLINFO += "<" + open + ">";
            continue;
        }
        const IniLine key = ParseIniKeyLine(l.text);
        if (key.result != 0) {
            return 2;
        }
        const std::string name = letterFirst(key.name);
        M_XMLINFO += "<" + name + ">" + key.value + "</" + name + ">";
    }
    closeSection();
    M_ROOTINITINFO.INX_E = static_cast<int32_t>(M_XMLINFO.size());
    M_XMLINFO += "</" + root + ">";
    return 0;
}

bool cXmlTool::LoadIniFile(std::string_view fileName, std::string_view rootName) {
    if (M_LOADINHIBIT) {
        return fail(8001, "Load inhibit ON");
    }
    M_LOADINHIBIT = true;
    Clear();
    auto finish = [this](bool ok) {
        M_XMLINPUT.ClearInputQ();
        M_LOADINHIBIT = false;
        return ok;
    };
    const std::string n = "\"" + rt::clip(fileName) + "\"";
    if (!M_XMLINPUT.ReadIniFile(fileName)) {
        return finish(fail(8002, "Read Failed for XML file: " + n));
    }
    M_XMLINFOSIZE = 3 * M_XMLINPUT.InputXmlTextSize();
    if (M_XMLINFOSIZE == 0) {
        return finish(fail(8003, "Zero-length INI file: " + n));
    }
    const std::string root = rt::clip(rootName);
    if (!cXmlScanner::StartsWithLetter(root)) {
        return finish(fail(8004, "Illegal Root Name: " + root));
    }
    if (root.find(' ') != std::string::npos) {
        return finish(fail(8005, "Illegal Root Name: " + root));
    }
    M_XMLINFO.reserve(static_cast<size_t>(M_XMLINFOSIZE) + 512);
    switch (IniLinesToXml(root)) {
        case 1:
            return finish(fail(8006, "Illegal section name syntax"));
        case 2:
            return finish(fail(8007, "Section name does not start with a letter"));
        default:
            break;
    }
    M_XMLINFO_E = static_cast<int32_t>(M_XMLINFO.size());
    if (!buildRoot(8009, 8009, false)) {
        return finish(false);
    }
    M_ROOT->StripParseSuffixes();
    RebuildCache();
    M_ROOT->RenumberCache(1);
    M_ELEMENTCACHEQ.Sort();
    M_MYSTATUS = kStatusLoadedIni;
    return finish(true);
}

}  // namespace qm::markup
