/*
 * Shows a parsed XML response in a window with a tree tab, a field list tab and a raw text tab,
 * and exports the fields to a text file. Init lays out the controls, binds the lists to their
 * queues and builds the first tree before the window opens. After that TakeAccepted handles the
 * buttons and the format choice. The tree depends on two pieces of state, the format choice and
 * folded_, so a change to either must be followed by rebuildTree.
 */
#include "webtools/windows/parse_window.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/runtime/hooks.hpp"
#include "platform/runtime/pending_file.hpp"
#include "platform/window/list_source.hpp"

namespace qm::webtools {

namespace {

using win::ControlKind;

// These labels are the keys that tie the window together: children name their parent by them, and
// sources, texts and event checks look controls up by them.
constexpr const char* kSheet = "?SHEET";
constexpr const char* kTreeTab = "?TREETAB";
constexpr const char* kFormat = "?TREEFORMAT";
constexpr const char* kTree = "?TREELIST";
constexpr const char* kContract = "?CONTRACT";
constexpr const char* kFields = "?FIELDLIST";
constexpr const char* kExport = "?EXPORT";
constexpr const char* kRaw = "?RAWXML";
constexpr const char* kClose = "?CLOSE";
constexpr const char* kExportFile = "XMLFields.Txt";
constexpr size_t kRawWidth = 256000;

// Two spaces per level below the first: level 1 gets none and level 3 gets four. The clamp keeps
// level 0 or less from turning into a huge unsigned count.
std::string indented(const TreeLine& l) {
    return std::string(static_cast<size_t>(std::max(l.level - 1, 0)) * 2, ' ') + l.text;
}

}  // namespace

// Refills out from scratch on each call. Format 1 gives each value its own row; any other format
// joins it to the latest row, so a tag a followed by the value 5 reads "<a> = 5".
void buildTree(const cParseXML& parsed, int format, bool folded, rt::Queue<TreeLine>& out) {
    out.free();
    for (const ParsedRecord& r : parsed.records()) {
        if (r.tag) {
            out.add({"<" + r.value + ">", r.level});
        } else if (format == 1) {
            out.add({r.value, r.level});
        } else if (!out.empty()) {
            // Positions in the queue start at 1, so count() is the last row.
            out.get(out.count())->text += " = " + r.value;
        }
    }
    // Folding runs after the values are joined, so a dropped row takes its joined text with it. If
    // the first record is at level 1, rows at levels 1 and 2 stay and level 3 goes.
    if (folded) {
        rt::Queue<TreeLine> top;
        for (const TreeLine& l : out) {
            // front() is reached only when out has rows, which means there is at least one record.
            if (l.level <= parsed.records().front().level + 1) {
                top.add(l);
            }
        }
        out = std::move(top);
    }
}

// The export holds the checked address: readable by its owner only, and replaced whole.
bool writeFieldsFile(const cParseXML& parsed, const std::string& path, std::string& error) {
    // Starting from the heading sizes keeps the columns at least as wide as their titles, even
    // with no fields.
    size_t nameWidth = std::string_view("Field Name").size();
    size_t valueWidth = std::string_view("Field Value").size();
    for (const ParsedField& p : parsed.fields()) {
        nameWidth = std::max(nameWidth, p.name.size());
        valueWidth = std::max(valueWidth, p.value.size());
    }
    const auto pad = [&](std::string s) {
        // The max means padding can only lengthen a name. With a longest name of 14, "Field Name"
        // gains four spaces.
        s.resize(std::max(s.size(), nameWidth), ' ');
        return s;
    };
    std::string text = pad("Field Name") + "  Field Value\r\n";
    // The limit of 255 applies to the dashes alone; names and values are written in full.
    text += std::string(std::min<size_t>(nameWidth, 255), '-') + "  " +
            std::string(std::min<size_t>(valueWidth, 255), '-') + "\r\n";
    for (const ParsedField& p : parsed.fields()) {
        text += pad(p.name) + "  " + p.value + "\r\n";
    }
    rt::PendingFile out(path, 0600);
    if (!out.ready()) {
        error = "Could not create XML Export File: " + std::string(std::strerror(out.error()));
        return false;
    }
    // publish() runs only if the write succeeded, so a partly written text is not put in place.
    if (!out.write(text) || !out.publish()) {
        error = "Could not add to XML Export File: " + std::string(std::strerror(out.error()));
        return false;
    }
    return true;
}

win::Level ParseXmlWindow::Init() {
    win::Window& w = window();
    w.setCaption("XML Response");
    const bool older = parsed_.form() == ParserForm::Older;
    w.add({
        {.kind = ControlKind::Sheet, .label = kSheet, .cell = {0, 0, 1, 2}},
        {.kind = ControlKind::Tab,
         .label = kTreeTab,
         .text = "Response Tree",
         .parent = kSheet,
         .hidden = !older && parsed_.records().empty()},
        {.kind = ControlKind::Prompt,
         .text = "Response Tree Format:",
         .parent = kTreeTab,
         .cell = {0, 0}},
        {.kind = ControlKind::Option,
         .label = kFormat,
         .parent = kTreeTab,
         .cell = {0, 1},
         .boxed = false},
        {.kind = ControlKind::Radio, .label = "?FORMAT1", .text = "1", .parent = kFormat},
        {.kind = ControlKind::Radio, .label = "?FORMAT2", .text = "2", .parent = kFormat},
        {.kind = ControlKind::List,
         .label = kTree,
         .parent = kTreeTab,
         .cell = {1, 0, 1, 2},
         .format = {.columns = {{.field = 1, .width = 300}}}},
        {.kind = ControlKind::Button,
         .label = kContract,
         .text = "C&ontract Tree",
         .parent = kTreeTab,
         .cell = {2, 0}},
        {.kind = ControlKind::Tab, .label = "?FIELDSTAB", .text = "Fields List", .parent = kSheet},
        {.kind = ControlKind::List,
         .label = kFields,
         .parent = "?FIELDSTAB",
         .cell = {0, 0},
         .format = {.columns = {{.field = 1, .heading = "Field Name", .width = 160},
                                {.field = 2, .heading = "Field Value", .width = 160}}}},
        {.kind = ControlKind::Button,
         .label = kExport,
         .text = "&Export",
         .parent = "?FIELDSTAB",
         .cell = {1, 0}},
        {.kind = ControlKind::Tab, .label = "?RAWTAB", .text = "Raw XML", .parent = kSheet},
        {.kind = ControlKind::Text, .label = kRaw, .parent = "?RAWTAB", .cell = {0, 0}},
        {.kind = ControlKind::Button, .label = kClose, .text = "&Close", .cell = {1, 1}},
    });
    for (const ParsedField& f : parsed_.fields()) {
        fields_.add(f);
    }
    w.setSource(kTree, win::queueSource<TreeLine>(
                           tree_, {[](const TreeLine& l) { return win::Value(indented(l)); }}));
    w.setSource(kFields, win::queueSource(fields_, {win::field(&ParsedField::name),
                                                    win::field(&ParsedField::value)}));
    // The cut comes before the line ends are widened, so the text shown for the older form can be
    // longer than kRawWidth.
    std::string raw = parsed_.answer().substr(0, kRawWidth);
    if (older) {
        std::string crlf;
        for (char c : raw) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        raw = crlf;
    }
    w.setText(kRaw, raw);
    // Must come before rebuildTree, which reads this choice to pick the layout.
    w.setChoice(kFormat, 1);
    w.setWindowSize(360, 260);
    setCloseControl(kClose);
    rebuildTree();
    Open();
    return win::Level::Benign;
}

void ParseXmlWindow::rebuildTree() {
    buildTree(parsed_, window().choice(kFormat), folded_, tree_);
    window().refresh(kTree);
}

// The base class handles the event first, and its result is returned whatever is done here.
win::Level ParseXmlWindow::TakeAccepted() {
    const win::Level l = WindowManager::TakeAccepted();
    if (field() == window().id(kContract)) {
        // Flipped before the rebuild, which reads it. The button text names what the next press
        // will do.
        folded_ = !folded_;
        window().setText(kContract, folded_ ? "&Expand Tree" : "C&ontract Tree");
        rebuildTree();
    } else if (field() == window().id(kExport)) {
        exportFields();
    } else if (field() == window().id(kFormat)) {
        rebuildTree();
        window().select(kTree);
    }
    return l;
}

// Any answer but Yes leaves without touching the file. The rows come from parsed_, so the tree's
// format and folding have no effect on the export.
void ParseXmlWindow::exportFields() {
    using rt::Button;
    if (rt::message("Are you sure you want to export the XML Fields to the file: '" +
                        std::string(kExportFile) + "'?",
                    "Export XML Fields", Button::Yes | Button::No, rt::Icon::Question,
                    Button::Yes) != Button::Yes) {
        return;
    }
    std::string error;
    if (!writeFieldsFile(parsed_, kExportFile, error)) {
        rt::message(error, "ParseXML Class Error");
        return;
    }
    rt::message("The XML Fields File has been created!", "Export XML Fields");
}

}  // namespace qm::webtools
