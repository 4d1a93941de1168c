// The main window's table as the frame and the option rows build it: every row with its kind,
// parent, cell and every property it sets, against the listing kept beside this test, so that
// a change to how the rows are built cannot move, rename or restyle a control unnoticed. A
// deliberate change of the table rewrites the listing (QM_LAYOUT_OUT names where the test
// writes the new one).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tariffdesk/options/layout.hpp"
#include "tariffdesk/windows/controls.hpp"
#include "tariffdesk/windows/main_layout.hpp"
#include "testkit/files.hpp"

namespace qm::tariffdesk {
namespace {

using win::ControlDef;

// Names "field=value" for a field that differs from a fresh row's.
class RowText {
  public:
    // Both arguments deduce the same T, so a value and its default must have one type, and that
    // type needs == and a stream output. A row lists just what it changes: with a default of 0, a
    // background of 5 adds " background=5" and a background of 0 adds nothing.
    template <class T>
    RowText& field(const char* name, const T& value, const T& fresh) {
        if (!(value == fresh)) {
            out_ << ' ' << name << '=' << value;
        }
        return *this;
    }
    // Writes 0 as well as 1, so a row that turns off a flag whose default is on still shows it.
    RowText& flag(const char* name, bool value, bool fresh) {
        if (value != fresh) {
            out_ << ' ' << name << '=' << (value ? 1 : 0);
        }
        return *this;
    }
    std::string str() const { return out_.str(); }

  private:
    std::ostringstream out_;
};

// Indexed by the number of the ControlKind, so the names must stand in the order of that enum. A
// new kind needs its name at the same position here.
constexpr const char* kKinds[] = {"Prompt", "String",    "Text",     "Entry",   "Spin",    "Check",
                                  "Option", "Radio",     "Button",   "List",    "Sheet",   "Tab",
                                  "Group",  "Panel",     "Box",      "Line",    "Image",   "Menu",
                                  "Item",   "Separator", "DropList", "Toolbar", "Progress"};
// Ties the length of the table to Progress being the last kind. It compares the count alone, so
// the order has to be kept by hand.
static_assert(std::size(kKinds) == static_cast<size_t>(win::ControlKind::Progress) + 1);

// The quotes make an empty text and blanks at either end visible in the listing. Nothing inside is
// escaped.
std::string quoted(const std::string& s) {
    return '"' + s + '"';
}

// The prefix keeps a number apart from a string of the same text: n:"5" against s:"5".
std::string text(const win::Value& v) {
    return (v.isNumber() ? "n:" : "s:") + quoted(v.text());
}

std::string text(const win::Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

// Italic and underline stand side by side without a separator, so "10" is italic without underline
// and "01" the reverse.
std::string text(const win::Font& f) {
    return quoted(f.face) + "/" + std::to_string(f.points) + "/" + std::to_string(f.weight) + "/" +
           std::to_string(f.italic) + std::to_string(f.underline) + "/" + std::to_string(f.colour);
}

// Columns come first in square brackets, then groups in braces, each in stored order, so two
// swapped columns change the text. A format with neither gives an empty string.
std::string text(const win::ListFormat& format) {
    std::string s;
    for (const win::ListColumn& c : format.columns) {
        s += "[" + std::to_string(c.field) + " " + quoted(c.heading) + " " +
             std::to_string(c.width) + " " + std::to_string(static_cast<int>(c.align)) + " " +
             std::to_string(static_cast<int>(c.headingAlign)) + " " + std::to_string(c.indent) +
             " " + quoted(c.picture) + " " + quoted(c.constant) + "]";
    }
    for (const win::ListGroup& g : format.groups) {
        s += "{" + quoted(g.heading) + " " + std::to_string(g.firstColumn) + " " +
             std::to_string(g.columns) + "}";
    }
    return s;
}

// One row as one line: kind, label, parent and cell are written for each row, the other properties
// only where they differ from a default-constructed ControlDef. A changed default therefore shows
// up in rows that set the old value explicitly. A new property of ControlDef is compared only once
// it is added to this chain.
std::string describe(const ControlDef& d) {
    const ControlDef fresh;
    std::ostringstream line;
    line << kKinds[static_cast<size_t>(d.kind)] << ' ' << quoted(d.label) << " in "
         << quoted(d.parent) << " at " << d.cell.row << ',' << d.cell.column << ','
         << d.cell.rowSpan << ',' << d.cell.columnSpan;
    RowText r;
    // The key is packed into one number, code times 8 plus modifiers, so code 65 with modifiers 2
    // gives 522. Pairs stay distinct while modifiers are below 8. The range reads low..high/step,
    // as in 1..9/1.
    r.field("text", quoted(d.text), quoted(fresh.text))
        .field("rect", text(d.at), text(fresh.at))
        .field("picture", quoted(d.picture), quoted(fresh.picture))
        .field("value", text(d.value), text(fresh.value))
        .field("font", text(d.font), text(fresh.font))
        .field("background", d.background, fresh.background)
        .field("fill", d.fill, fresh.fill)
        .field("line", d.lineColour, fresh.lineColour)
        .field("align", static_cast<int>(d.align), static_cast<int>(fresh.align))
        .field("icon", quoted(d.icon), quoted(fresh.icon))
        .field("tip", quoted(d.tip), quoted(fresh.tip))
        .field("message", quoted(d.message), quoted(fresh.message))
        .field("key", static_cast<int>(d.key.code) * 8 + d.key.modifiers,
               static_cast<int>(fresh.key.code) * 8 + fresh.key.modifiers)
        .field("range",
               std::to_string(d.range.low) + ".." + std::to_string(d.range.high) + "/" +
                   std::to_string(d.range.step),
               std::to_string(fresh.range.low) + ".." + std::to_string(fresh.range.high) + "/" +
                   std::to_string(fresh.range.step))
        .flag("hidden", d.hidden, fresh.hidden)
        .flag("disabled", d.disabled, fresh.disabled)
        .flag("boxed", d.boxed, fresh.boxed)
        .flag("flat", d.flat, fresh.flat)
        .flag("immediate", d.immediate, fresh.immediate)
        .flag("masked", d.masked, fresh.masked)
        .flag("reserved", d.reserved, fresh.reserved)
        .field("format", text(d.format), text(fresh.format))
        .field("from", quoted(d.from), quoted(fresh.from));
    return line.str() + r.str();
}

// Rows keep the order of the table, so moving a row changes the listing even if its properties
// stay the same.
std::string listing(const std::vector<ControlDef>& rows) {
    std::string out;
    for (const ControlDef& d : rows) {
        out += describe(d) + '\n';
    }
    return out;
}

// The newline that ends the last row adds no empty line, so a listing with or without it compares
// equal. An empty text gives no lines at all.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

TEST(MainLayout, EveryRowStaysAsListed) {
    const std::string table = listing(mainLayout(options::optionLayout()));
    // Written before the comparison, so the new listing is there even when the test then fails
    // against the old one.
    if (const char* out = std::getenv("QM_LAYOUT_OUT")) {
        testkit::writeFile(out, table);
    }
    const std::vector<std::string> built = lines(table);
    const std::vector<std::string> listed = lines(testkit::readFile(QM_MAIN_LAYOUT_LISTING));
    // Stops here on an empty listing; an empty table would otherwise match it and pass.
    ASSERT_FALSE(listed.empty());
    for (size_t i = 0; i < std::min(built.size(), listed.size()); ++i) {
        // Stops at the first difference, because one inserted or removed row shifts all the rows
        // after it and would report each of them.
        ASSERT_EQ(built[i], listed[i]) << "row " << i + 1;
    }
    // Catches rows added or missing at the end, which the loop does not reach: 10 built rows
    // against 9 listed ones agree in the first 9.
    EXPECT_EQ(built.size(), listed.size());
}

// What the backend needs of the table whatever its rows: a parent is a row that comes before
// its children, and no two rows share a label.
TEST(MainLayout, ParentsComeFirstAndLabelsAreUnique) {
    std::set<std::string> seen;
    for (const ControlDef& d : mainLayout(options::optionLayout())) {
        // Checked before the row's own label goes in, so a row cannot pass as its own parent. An
        // empty parent is accepted as it is.
        EXPECT_TRUE(d.parent.empty() || seen.contains(d.parent))
            << d.label << " under " << d.parent;
        // Rows without a label may repeat, as there is no name to clash.
        if (!d.label.empty()) {
            EXPECT_TRUE(seen.insert(d.label).second) << d.label << " twice";
        }
    }
}

// Every control the window's frame addresses by name is a control of its table, and every
// name stands for one control.
TEST(MainLayout, EveryNameTheWindowUsesNamesOneOfItsControls) {
    std::set<std::string> labels;
    for (const ControlDef& d : mainLayout(options::optionLayout())) {
        labels.insert(d.label);
    }
    std::set<std::string_view> names;
    // Looks for each name among the labels and, through the failed insert, finds a name listed
    // twice.
    for (const std::string_view name : control::kAll) {
        EXPECT_TRUE(labels.contains(std::string(name))) << name;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
    }
    // Each result text must also be in kAll, and so, by the loop above, is a control of the table.
    for (const std::string_view result : control::kResultTexts) {
        EXPECT_TRUE(names.contains(result)) << result;
    }
}

}  // namespace
}  // namespace qm::tariffdesk
