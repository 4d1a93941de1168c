#pragma once
// cXmlTool: one XML document of a slot: its element tree, the document text the tree was
// built from, its reader, its element cache, its last error and status. The tool's document
// operations (loading, editing, written forms, clipboards) are methods of this class in their
// own files; this header also carries what the elements use of their tool: the cache, the
// line writer and the parse suffix.
//
// A tool takes no locks; one thread uses it at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markupstore/src/element.hpp"
#include "markupstore/src/element_cache.hpp"
#include "markupstore/src/reader.hpp"

namespace qm::markup {

class cXmlClipboard;

// The character that starts a parse suffix; five digits follow it.
inline constexpr char kParseSuffixMark = '\x01';
inline constexpr size_t kParseSuffixLength = 6;

class cXmlReader;

// A caller's buffer that rendered lines go into: always NUL-terminated, cut at its size. With
// `text` set the lines go into that string instead, which grows to hold them all; with `file`
// also set, that string is the reader's output buffer, and its full blocks go to the file as
// the lines come.
struct DisplayBuffer {
    char* address = nullptr;
    size_t size = 0;
    size_t length = 0;
    std::string* text = nullptr;
    cXmlReader* file = nullptr;
};

// How the document came into the tool.
enum ToolStatus : uint8_t {
    kStatusEmpty = 2,
    kStatusLoadedXml = 3,
    kStatusLoadedIni = 4,
    kStatusRootBuilt = 5,
    kStatusFromClipboard = 6,
};

class cXmlTool {
  public:
    cXmlTool();
    ~cXmlTool();
    cXmlTool(const cXmlTool&) = delete;
    cXmlTool& operator=(const cXmlTool&) = delete;

    void SetToolNo(int32_t n) { M_MYTOOLNO = n; }
    int32_t ToolNo() const { return M_MYTOOLNO; }
    ElementCache& Cache() { return M_ELEMENTCACHEQ; }
    PathTable& Paths() { return paths_; }
    cXmlReader& Reader() { return M_XMLINPUT; }
    cXmlElement* Root() const { return M_ROOT.get(); }

    // Empties the tool: no tree, no document text, no search; status 2, no error. The tool
    // number, the inhibit flags and the suffix counter stay.
    void Clear();
    void ClearTool() { Clear(); }
    uint8_t Status() const { return M_MYSTATUS; }
    int32_t ErrNo() const { return M_ERRNO; }
    const std::string& ErrMsg() const { return M_ERRMSG; }
    bool HasDocument() const { return M_ROOT != nullptr && M_HAVEXML; }
    // Blank while a load runs; else the path of the file last read.
    std::string LoadedFileName() const;
    void RebuildCache();
    // Relinks from the root, rebuilds, renumbers and sorts the cache (when there is a root).
    void RefreshCache();
    // The element of a handle; null for 0, an unknown handle, or a cache that disagrees with
    // its element (which is also shown as a programming error).
    cXmlElement* LocateElement(int32_t handle);

    // The name with a new parse suffix. Never cut: a long name would lose its suffix and then
    // part of itself once the suffixes are stripped.
    std::string KludgeName(std::string_view name);
    // The name without its parse suffix; unchanged when it carries none.
    static std::string UnkludgeName(std::string_view name);
    void RestartParseSuffix() { M_PARSESUFFIXKLUDGECOUNT = 1; }

    // ---- Loading (tool_load.cpp, tool_ini.cpp) ----
    bool LoadXmlFile(std::string_view fileName);
    bool LoadXmlCString(std::string_view text);
    // maxText: the most bytes of text the form may expand to; a form of more is refused.
    bool LoadQmzFile(std::string_view fileName, uint32_t maxText = cXmlReader::kAnyTextLength);
    bool LoadQmzCString(const void* bytes, int32_t length,
                        uint32_t maxText = cXmlReader::kAnyTextLength);
    bool LoadIniFile(std::string_view fileName, std::string_view rootName);
    bool ConstructRoot(std::string_view rootName);

    // ---- Written forms (tool_output.cpp) ----
    // Byte size of the XML text form; 0 without a root.
    int64_t OutputSize(bool excludeProtected) const;
    // Renders the XML text form into a NUL-terminated buffer, cut at its size.
    void GetXmlFormCString(char* buffer, size_t size);
    std::optional<std::string> GetXmlForm();
    // The QMZ form into a caller's buffer (the form and one blank); its byte count, 0 on
    // failure.
    int32_t GetQmzFormCString(char* buffer, int32_t size);
    std::optional<std::string> GetQmzForm();
    bool WriteXmlFile(std::string_view fileName);
    bool WriteQmzFile(std::string_view fileName);
    bool FillTreeQueue(std::vector<TreeRow>& queue, bool signedLevels);
    // The INI form (a file name as the settings library takes it): a section per unprotected
    // wrapper child of the document root, a key per leaf of a section. Without append the file
    // holds these entries alone. The file is replaced whole or not at all: false (error 14004)
    // when it could not be, or when an entry cannot be held by an INI line.
    bool OutputToIni(std::string_view iniFile, bool append);

    // ---- Search, navigation and moves (tool_search.cpp) ----
    // A search walks the cache in its sorted order and matches the tail of each path; a blank
    // expression matches nothing. One search per tool at a time.
    cXmlElement* SearchFirst(std::string_view expression);
    cXmlElement* SearchNext();
    bool ExprMatches(std::string_view path) const;
    // The element that holds the content: the first child of the wrapper's body in a wrapped
    // document, else the root; null when there is none. It replaces the current search.
    cXmlElement* DocumentRoot();
    int32_t DocumentRootHandle();
    // Moves `from` (of another tool) with its subtree under `to` of this tool.
    bool DirectMove(cXmlElement* from, cXmlElement* to);

    // ---- Adding elements and envelopes (tool_add.cpp) ----
    // inBatch: a caller that adds several holds the inhibit flag and refreshes once.
    cXmlElement* AddElement(cXmlElement* target, const ElementAdd& add, bool inBatch);
    // Stops at the first row that fails (its error stays in the tool) and still succeeds.
    bool AddSeveralElements(cXmlElement* target, const std::vector<ElementAdd>& rows);
    cXmlElement* IdentEnvelope();
    int32_t IdentGetHandle();
    bool IdentAddDataElements(std::string_view extra, const std::vector<ElementAdd>& rows);
    cXmlElement* WrapEnvelope() const;
    // Code 1 the identifier part, 2 the details part; null for any other code.
    cXmlElement* WrapPart(uint8_t code) const;
    bool WrapAddDataElements(uint8_t code, const std::vector<ElementAdd>& rows);
    bool WrapAdd(std::string_view extra);
    bool WrapRemove();

    // ---- Clipboards (clipboard.cpp) ----
    bool PasteFromClipboard(cXmlElement* target, const cXmlClipboard* clipboard);
    bool ReplaceFromClipboard(cXmlElement* target, const cXmlClipboard* clipboard);
    bool LoadToolFromClipboard(const cXmlClipboard* clipboard);

    // Sends one line to the output file, or to the caller's buffer while rendering to one.
    void WriteLine(std::string_view line);
    void AppendDisplayLine(std::string_view line);
    // Lines go to the buffer (NUL-terminated, cut at its size) until EndDisplay.
    void BeginDisplay(char* buffer, size_t size);
    void EndDisplay() { M_WRITETODISPLAY = false; }
    // The string that lines are rendered into, when they go to one: a writer may put its
    // lines there itself, each with its CR LF, instead of handing them over one by one.
    std::string* DisplayText() const { return M_WRITETODISPLAY ? M_SHOWXMLSTRREF.text : nullptr; }
    // The reader whose output buffer that string is, when the lines go to its file.
    cXmlReader* DisplayFile() const { return M_WRITETODISPLAY ? M_SHOWXMLSTRREF.file : nullptr; }

    // ---- Errors of the operations (also for the library frame) ----
    bool fail(int32_t number, std::string text);

  private:
    // Holds the load-inhibit flag for one operation and clears it on every exit; a refused
    // re-entry leaves the flag to the operation that holds it.
    class InhibitHold {
      public:
        explicit InhibitHold(bool& flag) : flag_(flag), held_(!flag) { flag_ = true; }
        ~InhibitHold() {
            if (held_) {
                flag_ = false;
            }
        }
        InhibitHold(const InhibitHold&) = delete;
        InhibitHold& operator=(const InhibitHold&) = delete;
        bool held() const { return held_; }

      private:
        bool& flag_;
        bool held_;
    };
    // Adds the rows under the target in one batch until one fails; protect marks each.
    void addRows(cXmlElement* target, const std::vector<ElementAdd>& rows, bool protect);
    // After a paste: relink, strip the parse suffixes, rebuild, renumber, sort.
    void refreshWithoutSuffixes();
    struct LoadForm;
    bool loadFrame(const LoadForm& form, std::string_view fileName,
                   const std::function<bool()>& read);
    // The root builds the tree from the intake's results; a root that cannot be allocated
    // ends the process, so it has no error of its own here.
    bool buildRoot(int32_t initError, int32_t noXmlError, bool withDetail);
    // Takes the lines from the reader as it splits the text (see tool_load.cpp).
    class Intake;
    int32_t AppendLine(std::string_view line);
    // After the intake: the root ends at the end tag that closes it, and nothing follows.
    bool endRoot(int32_t error);
    int32_t IniLinesToXml(std::string_view rootName);
    struct IniLine;
    IniLine ParseIniSectionLine(std::string_view line);
    IniLine ParseIniKeyLine(std::string_view line);
    bool beginOutput(int32_t firstError);
    bool renderXml(std::string& out);
    // The XML text form into the string; with a reader, its full blocks go to its file.
    void renderXmlInto(std::string& out, cXmlReader* file);

    ElementCache M_ELEMENTCACHEQ;  // before the root: elements leave it as they go
    cXmlReader M_XMLINPUT;
    std::string M_XMLINFO;
    int64_t M_XMLINFOSIZE = 0;
    int32_t M_XMLTREE_B = 0;
    int32_t M_XMLTREE_E = 0;
    int32_t M_XMLINFO_E = 0;
    int32_t M_MYTOOLNO = 0;
    bool M_HAVEXML = false;
    uint8_t M_MYSTATUS = kStatusEmpty;
    int32_t M_PARSESUFFIXKLUDGECOUNT = 0;
    DisplayBuffer M_SHOWXMLSTRREF;
    int32_t M_ERRNO = 0;
    std::string M_ERRMSG;
    int32_t M_PARSEERRNO = 0;
    int32_t M_CURRXMLSRCINPUTLINE = 0;
    PathTable paths_;  // before the root: its elements hold paths of it
    std::unique_ptr<cXmlElement> M_ROOT;
    ElementInit M_ROOTINITINFO;
    bool M_LOADINHIBIT = false;
    bool M_WRITEINHIBIT = false;
    bool M_WRITETODISPLAY = false;
    int32_t M_NEXTCACHEINX = 1;
    std::string M_SEARCHEXPRESSION;
    int32_t M_EXPRLNG = 0;
};

}  // namespace qm::markup
