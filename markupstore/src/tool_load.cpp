// Loading a tool: the reader splits the source into lines and hands each to the intake as it
// goes, the intake puts them together into the document text while it finds the root element,
// and the root builds the tree.
#include <string>

#include "markupstore/src/text_search.hpp"
#include "markupstore/src/tool.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::markup {

namespace {

// Results of the intake.
enum Intake : int32_t {
    kIntakeOk = 0,
    kFirstCharNotLess = 1,
    kHeadTagError = 2,
    kIllegalStopTag = 3,
    kConsistency = 4,
};
// x008: the root's end tag, found once the whole text is in (see endRoot).

// The second error's text: what it adds after its fixed part.
enum class ReadDetail { None, FileName, FileNameAndReader, ReaderText };

std::string quoted(std::string_view name) {
    return "\"" + rt::clip(name) + "\"";
}

}  // namespace

// One row per load: its block of error numbers and the texts of its first errors.
struct cXmlTool::LoadForm {
    int32_t base;  // x000: errors x001 .. x011
    std::string_view readFailed;
    ReadDetail readDetail;
    std::string_view emptyText;
    bool emptyNamesFile;
    bool parseErrorWithLine;
};

// The intake's side of the split: every line goes into the document text until one fails.
class cXmlTool::Intake final : public LineSink {
  public:
    explicit Intake(cXmlTool& tool) : tool_(tool) {}
    void Begin(size_t textSize) override { tool_.M_XMLINFO.reserve(textSize); }
    bool Take(std::string_view line, int32_t lineNo) override {
        ++lines_;
        tool_.M_CURRXMLSRCINPUTLINE = lineNo;
        result_ = tool_.AppendLine(line);
        return result_ == kIntakeOk;
    }
    int32_t result() const { return result_; }
    size_t lines() const { return lines_; }

  private:
    cXmlTool& tool_;
    int32_t result_ = kIntakeOk;
    size_t lines_ = 0;
};

bool cXmlTool::loadFrame(const LoadForm& form, std::string_view fileName,
                         const std::function<bool()>& read) {
    if (M_LOADINHIBIT) {
        // A refused re-entry leaves the running operation's flag as it is.
        return fail(form.base + 1, "Load inhibit ON");
    }
    M_LOADINHIBIT = true;
    Clear();
    auto finish = [this](bool ok) {
        M_XMLINPUT.ClearInputQ();
        M_LOADINHIBIT = false;
        return ok;
    };
    Intake intake(*this);
    const bool readOk = [&] {
        const SendingLines sending(M_XMLINPUT, intake);
        return read();
    }();
    if (!readOk) {
        std::string text(form.readFailed);
        switch (form.readDetail) {
            case ReadDetail::None:
                break;
            case ReadDetail::FileName:
                text += quoted(fileName);
                break;
            case ReadDetail::FileNameAndReader:
                text += quoted(fileName) + "\r\nXMLInput Err#" +
                        std::to_string(M_XMLINPUT.ErrNo()) + ": " + M_XMLINPUT.ErrMsg();
                break;
            case ReadDetail::ReaderText:
                text += M_XMLINPUT.ErrMsg();
                break;
        }
        return finish(fail(form.base + 2, text));
    }
    M_XMLINFOSIZE = M_XMLINPUT.InputXmlTextSize();
    if (M_XMLINFOSIZE == 0) {
        return finish(fail(form.base + 3, std::string(form.emptyText) +
                                              (form.emptyNamesFile ? quoted(fileName) : "")));
    }
    // Every element starts an input line, and most lines start one.
    M_ELEMENTCACHEQ.Reserve(intake.lines());
    if (intake.result() != kIntakeOk) {
        const std::string parse = "Parse error #" + std::to_string(M_PARSEERRNO);
        const std::string texts[] = {
            "",
            "Append Line: First char not <",
            form.parseErrorWithLine
                ? "Append Line #" + std::to_string(M_CURRXMLSRCINPUTLINE) + ": " + parse
                : "Append Line: " + parse,
            "Append Line: Illegal stop tag",
            "Append Line: Consistenchy check failed",
        };
        return finish(fail(form.base + 3 + intake.result(), texts[intake.result()]));
    }
    if (M_HAVEXML && !endRoot(form.base + 8)) {
        return finish(false);
    }
    M_XMLINFO_E = static_cast<int32_t>(rt::clipView(M_XMLINFO).size());
    if (!buildRoot(form.base + 10, form.base + 11, true)) {
        return finish(false);
    }
    M_ROOT->NumberRow(1);
    M_ELEMENTCACHEQ.Sort();
    M_MYSTATUS = kStatusLoadedXml;
    return finish(true);
}

bool cXmlTool::buildRoot(int32_t initError, int32_t noXmlError, bool withDetail) {
    M_ROOT = std::make_unique<cXmlElement>();
    M_ROOTINITINFO.TOOLSREF = this;
    M_ROOTINITINFO.XMLSTR = M_XMLINFO;
    if (!M_HAVEXML) {
        return fail(noXmlError, "No XML text was identified");
    }
    if (!M_ROOT->Initialize(M_ROOTINITINFO)) {
        return fail(initError, withDetail ? "Root Init Err#" + std::to_string(M_ROOT->ErrNo()) +
                                                ": " + M_ROOT->ErrMsg()
                                          : "Root Init Err");
    }
    return true;
}

bool cXmlTool::LoadXmlFile(std::string_view fileName) {
    static constexpr LoadForm form{5000,
                                   "Read Failed for XML file: ",
                                   ReadDetail::FileNameAndReader,
                                   "Zero-length XML file: ",
                                   true,
                                   true};
    return loadFrame(form, fileName, [&] { return M_XMLINPUT.ReadXmlFile(fileName); });
}

bool cXmlTool::LoadXmlCString(std::string_view text) {
    static constexpr LoadForm form{
        6000, "Read Failed for XML CString", ReadDetail::None, "Zero-length XML CString", false,
        true};
    return loadFrame(form, {}, [&] { return M_XMLINPUT.ReadInXmlCString(text); });
}

bool cXmlTool::LoadQmzFile(std::string_view fileName, uint32_t maxText) {
    static constexpr LoadForm form{4000,
                                   "Read/Decompression Failed for QMZ file: ",
                                   ReadDetail::FileName,
                                   "Zero-length decompressed XML text for: ",
                                   true,
                                   false};
    return loadFrame(form, fileName, [&] { return M_XMLINPUT.ReadQmzFile(fileName, maxText); });
}

bool cXmlTool::LoadQmzCString(const void* bytes, int32_t length, uint32_t maxText) {
    static constexpr LoadForm form{7000,
                                   "Read Failed for QMZ CString: ",
                                   ReadDetail::ReaderText,
                                   "Zero-length QMZ CString",
                                   false,
                                   true};
    return loadFrame(form, {}, [&] { return M_XMLINPUT.ReadQmzString(bytes, length, maxText); });
}

// ---- Intake -----------------------------------------------------------------------------

namespace {

// The line without the processing instructions at its head (the declaration among them),
// which the tree has no place for; empty when an instruction does not end on the line.
std::string_view withoutInstructions(std::string_view line) {
    while (line.starts_with("<?")) {
        const size_t end = findText(line, "?>");
        if (end == std::string_view::npos) {
            return {};
        }
        line = trimLeft(line.substr(end + 2));
    }
    return line;
}

// The line after the text read so far. The reader's lines come clipped and left-justified,
// so the white space of a line break is gone from both sides: it comes back as one blank,
// without which a value over two lines ran its words together. Only where one tag meets the
// next may nothing stand between them, as where the reader split a line between "><".
void appendJoined(std::string& text, std::string_view line) {
    if (!text.empty() && !(text.back() == '>' && line.front() == '<')) {
        text += ' ';
    }
    text.append(line);
}

}  // namespace

int32_t cXmlTool::AppendLine(std::string_view line) {
    // The reader's lines are clipped and left-justified.
    line = withoutInstructions(line);
    if (line.empty()) {
        return kIntakeOk;
    }
    std::string& text = M_XMLINFO;
    if (M_XMLTREE_B != 0) {
        appendJoined(text, line);
        return kIntakeOk;
    }
    TagIdent tag;
    const size_t p = line.find('<');
    if (p == std::string_view::npos) {
        return kFirstCharNotLess;
    }
    if (!cXmlScanner::IdentifyTag(line.substr(p), tag)) {
        M_PARSEERRNO = tag.ERRSUBCODE;
        return kHeadTagError;
    }
    if (tag.IDENTCODE == kComment) {
        return kIntakeOk;
    }
    if (tag.IDENTCODE == kEndTag) {
        return kIllegalStopTag;
    }
    M_HAVEXML = true;
    M_ROOTINITINFO.MYNAME = tag.NAME;
    M_ROOTINITINFO.MYATTRIBUTE = tag.ATTRIBUTE;
    const auto n = static_cast<int32_t>(rt::clipView(text).size());
    M_XMLTREE_B = n + 1;
    M_ROOTINITINFO.INX_B = n + tag.LEN + 1;
    text.append(line.substr(p, static_cast<size_t>(tag.LEN)));
    const std::string name = rt::clip(tag.NAME);
    const std::string head(text.substr(M_XMLTREE_B - 1, name.size() + 1));
    if (head != "<" + name) {
        rt::message("[" + head + "] ~= [<" + name + "]", "Err#4");
        return kConsistency;
    }
    // What follows the start tag on its line is the root's content, as any later line is.
    text.append(trimmed(line.substr(p + static_cast<size_t>(tag.LEN))));
    return kIntakeOk;
}

bool cXmlTool::endRoot(int32_t error) {
    const std::string name = rt::clip(M_ROOTINITINFO.MYNAME);
    const auto length = static_cast<int32_t>(rt::clipView(M_XMLINFO).size());
    const int32_t end = cXmlScanner::FindClosingTag(M_XMLINFO, name, M_ROOTINITINFO.INX_B, length);
    if (end == 0) {
        return fail(error, "Append Line: No end tag for the root <" + name + ">");
    }
    M_ROOTINITINFO.INX_E = end - 1;
    M_XMLTREE_E = end + static_cast<int32_t>(name.size()) + 2;
    // A document is taken whole: nothing may follow its root but what the reader drops.
    if (!cXmlScanner::IsAllBlank(M_XMLINFO, M_XMLTREE_E + 1, length)) {
        return fail(error, "Append Line: Text after the end tag of the root <" + name + ">");
    }
    M_XMLINFO.resize(static_cast<size_t>(M_XMLTREE_E));
    if (M_ROOTINITINFO.INX_E < M_ROOTINITINFO.INX_B) {
        M_ROOTINITINFO.INX_B = M_ROOTINITINFO.INX_E = 0;
    }
    return true;
}

// ---- A new empty root -------------------------------------------------------------------

bool cXmlTool::ConstructRoot(std::string_view rootName) {
    if (M_LOADINHIBIT) {
        return fail(9001, "Load inhibit ON");
    }
    M_LOADINHIBIT = true;
    Clear();
    auto finish = [this](bool ok) {
        M_LOADINHIBIT = false;
        return ok;
    };
    const std::string name = rt::clip(rootName);
    if (!cXmlScanner::StartsWithLetter(name)) {
        return finish(fail(9002, "Illegal Root Name: " + name));
    }
    if (name.find(' ') != std::string::npos) {
        return finish(fail(9003, "Illegal Root Name: " + name));
    }
    M_XMLINFO = "<" + name + "></" + name + ">";
    M_HAVEXML = true;
    M_ROOTINITINFO.MYNAME = name;
    M_ROOTINITINFO.MYATTRIBUTE.clear();
    M_XMLTREE_B = 1;
    M_ROOTINITINFO.INX_B = M_ROOTINITINFO.INX_E = 0;
    M_XMLINFO_E = static_cast<int32_t>(M_XMLINFO.size());
    if (!buildRoot(9005, 9005, false)) {
        return finish(false);
    }
    M_ROOT->RenumberCache(1);
    M_MYSTATUS = kStatusRootBuilt;
    return finish(true);
}

}  // namespace qm::markup
