/*
 * Builds the flat list of control definitions for a window layout, parents ahead of their
 * children. The free functions in rows each make one definition; LayoutRows gathers them, either
 * as given through put or stacked under their parent through add. The calls that adjust radios and
 * options search the rows gathered so far, so they must follow the option call that made them and
 * come before take. At the end take measures the stacked rows, spreads tall parents over
 * side-by-side columns, hands the list over and leaves the builder empty.
 */
#include "tariffdesk/windows/layout_rows.hpp"

#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/window/layout_rules.hpp"

namespace qm::tariffdesk {

namespace rows {

using win::ControlKind;

namespace {

ControlDef row(ControlKind kind, std::string_view label, std::string_view text,
               std::string_view parent, Cell cell) {
    return {.kind = kind,
            .label = std::string(label),
            .text = std::string(text),
            .parent = std::string(parent),
            .cell = cell};
}

}  // namespace

ControlDef sheet(std::string_view label, std::string_view parent, int row) {
    // The parameter row hides the function of the same name, hence the qualified call.
    return rows::row(ControlKind::Sheet, label, {}, parent, {row, 0, 1, 2});
}

ControlDef tab(std::string_view label, std::string_view caption, std::string_view sheet) {
    return row(ControlKind::Tab, label, caption, sheet, {});
}

ControlDef area(std::string_view label, std::string_view parent, Cell cell) {
    ControlDef def = row(ControlKind::Group, label, {}, parent, cell);
    // Without a box the group only holds its children in place, which is what the columns made in
    // take rely on.
    def.boxed = false;
    return def;
}

ControlDef group(std::string_view label, std::string_view caption, std::string_view parent,
                 Cell cell) {
    return row(ControlKind::Group, label, caption, parent, cell);
}

ControlDef prompt(std::string_view label, std::string_view text, std::string_view parent,
                  Cell cell) {
    return row(ControlKind::Prompt, label, text, parent, cell);
}

ControlDef display(std::string_view label, std::string_view parent, Cell cell) {
    return row(ControlKind::String, label, {}, parent, cell);
}

ControlDef button(std::string_view label, std::string_view text, std::string_view parent,
                  Cell cell) {
    return row(ControlKind::Button, label, text, parent, cell);
}

ControlDef check(std::string_view label, std::string_view text, std::string_view parent,
                 Cell cell) {
    return row(ControlKind::Check, label, text, parent, cell);
}

ControlDef option(std::string_view label, std::string_view caption, std::string_view parent,
                  Cell cell) {
    return row(ControlKind::Option, label, caption, parent, cell);
}

// The parent is the option's label, not the sheet's, so radios stay with their option when take
// moves it into a column. The label is left empty for the caller to fill.
ControlDef radio(std::string_view text, std::string_view option, Cell cell) {
    return row(ControlKind::Radio, {}, text, option, cell);
}

}  // namespace rows

LayoutRows& LayoutRows::put(win::ControlDef def) {
    rows_.push_back(std::move(def));
    return *this;
}

// Appending keeps the positions already noted in added_ valid; inserting anywhere else would shift
// them.
LayoutRows& LayoutRows::put(std::vector<win::ControlDef> defs) {
    if (rows_.empty()) {
        rows_ = std::move(defs);
        return *this;
    }
    rows_.insert(rows_.end(), std::make_move_iterator(defs.begin()),
                 std::make_move_iterator(defs.end()));
    return *this;
}

LayoutRows& LayoutRows::add(win::ControlDef def) {
    def.cell.row = nextRow(def.parent);
    // The position is noted before put appends the row, so it is the index the row is about to
    // get. Only rows noted here are measured and moved by take; those from plain put keep their
    // parent and cell.
    added_.push_back(rows_.size());
    return put(std::move(def));
}

namespace {

// How many lines of the screen a row takes: an option its shown radios' rows and its frame, a
// shown check or prompt one, a hidden one none.
std::map<std::string, int> linesOfRows(const std::vector<win::ControlDef>& rows) {
    // A set, because radios side by side share one line: four shown radios in two rows of two give
    // 2 + 1 = 3 lines. An option with no shown radio still counts 1.
    std::map<std::string, std::set<int>> radioRows;
    for (const win::ControlDef& def : rows) {
        if (def.kind == win::ControlKind::Radio && !def.hidden) {
            radioRows[def.parent].insert(def.cell.row);
        }
    }
    std::map<std::string, int> lines;
    for (const win::ControlDef& def : rows) {
        if (def.kind == win::ControlKind::Option) {
            lines[def.label] = static_cast<int>(radioRows[def.label].size()) + 1;
        }
    }
    return lines;
}

}  // namespace

std::vector<win::ControlDef> LayoutRows::take() {
    const std::map<std::string, int> optionLines = linesOfRows(rows_);
    const auto lines = [&optionLines](const win::ControlDef& def) {
        if (def.kind == win::ControlKind::Option) {
            return optionLines.at(def.label);
        }
        // A hidden row that is reserved counts as a line, since its room stays taken while it is
        // hidden.
        return def.hidden && !def.reserved ? 0 : 1;
    };
    // A parent's columns are as high as its highest option; the options go into them in
    // order, each into the column before as long as it fits under what is there. A parent of
    // one option stands in one column unless its rows would make it taller than the option
    // and kColumnLines: then what does not fit under the option stands beside it.
    std::map<std::string, int> options;
    std::map<std::string, int> highest;
    std::map<std::string, int> total;
    for (size_t i : added_) {
        const win::ControlDef& def = rows_[i];
        total[def.parent] += lines(def);
        if (def.kind == win::ControlKind::Option) {
            ++options[def.parent];
            highest[def.parent] = std::max(highest[def.parent], lines(def));
        }
    }
    const auto inColumns = [&](const std::string& parent) {
        // With options of 4, 3 and 2 lines the limit is 4: the first fills column 1, the second
        // opens column 2 because 4 + 3 > 4, and the third opens column 3 because 3 + 2 > 4.
        return options[parent] >= 2 ||
               (options[parent] == 1 && total[parent] > std::max(highest[parent], kColumnLines));
    };
    // Each column is a frameless area in its parent's first row; it comes just before its first
    // row, so that a parent still comes before its children.
    struct Column {
        std::string label;
        int number = 0;
        int rows = 0;
        int lines = 0;
    };
    std::map<std::string, Column> current;
    std::map<size_t, win::ControlDef> areas;  // by the position of the row they go before
    for (size_t i : added_) {
        win::ControlDef& def = rows_[i];
        // A copy, because def.parent is overwritten below while the maps are still keyed by the
        // original parent.
        const std::string parent = def.parent;
        if (!inColumns(parent)) {
            continue;
        }
        Column& column = current[parent];
        // Among several options only an option may open a further column, so the checks and
        // prompts after one stay beneath it even past the limit. With a single option any row may
        // open the second column, and there is no third: the remaining rows all go into the
        // second.
        const bool starts =
            options[parent] >= 2 ? def.kind == win::ControlKind::Option : column.number < 2;
        const int most =
            options[parent] >= 2 ? highest[parent] : std::max(highest[parent], kColumnLines);
        // A column that so far holds only rows of no height is never full, so no column is left
        // with nothing to show.
        const bool full = starts && column.lines > 0 && column.lines + lines(def) > most;
        if (column.number == 0 || full) {
            ++column.number;
            column.label = parent + ":COLUMN" + std::to_string(column.number);
            column.rows = 0;
            column.lines = 0;
            areas.emplace(i, rows::area(column.label, parent, {0, column.number - 1}));
        }
        def.parent = column.label;
        // Rows are numbered afresh in each column. A hidden, unreserved row still uses up a row
        // number but adds nothing to the column's lines.
        def.cell.row = column.rows++;
        column.lines += lines(def);
    }
    std::vector<win::ControlDef> out;
    out.reserve(rows_.size() + areas.size());
    // The areas are merged in only now, because inserting them during the loop above would have
    // shifted the positions in added_.
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (auto a = areas.find(i); a != areas.end()) {
            out.push_back(std::move(a->second));
        }
        out.push_back(std::move(rows_[i]));
    }
    rows_.clear();
    added_.clear();
    nextRow_.clear();
    return out;
}

LayoutRows& LayoutRows::option(std::string_view label, std::string_view parent,
                               std::initializer_list<std::string_view> radios,
                               std::string_view caption) {
    add(rows::option(label, caption, parent));
    const int count = static_cast<int>(radios.size());
    int n = 0;
    for (std::string_view text : radios) {
        win::ControlDef r = rows::radio(text, label, win::layout::radioCell(n, count));
        // The cell is worked out from the count starting at 0, the label from 1: the first radio
        // of an option X is "X:1". The private radio lookup depends on this form.
        r.label = std::string(label) + ":" + std::to_string(++n);
        put(std::move(r));
    }
    return *this;
}

LayoutRows& LayoutRows::check(std::string_view label, std::string_view text,
                              std::string_view parent, bool hidden) {
    win::ControlDef def = rows::check(label, text, parent);
    def.value = 0;
    // The routines show it when the piece asks for it: it keeps its room meanwhile, so that
    // the tab is as high with it as without.
    def.hidden = hidden;
    def.reserved = hidden;
    return add(std::move(def));
}

LayoutRows& LayoutRows::prompt(std::string_view label, std::string_view text,
                               std::string_view parent) {
    return add(rows::prompt(label, text, parent));
}

// Replaces the numbered label by which radio finds the row, so hide, disable or size the same
// radio before naming it; afterwards the lookup by number throws.
LayoutRows& LayoutRows::nameRadio(std::string_view option, int n, std::string_view label) {
    radio(option, n).label = std::string(label);
    return *this;
}

LayoutRows& LayoutRows::hideRadio(std::string_view option, int n) {
    win::ControlDef& r = radio(option, n);
    // If no other shown radio shares its row, the option becomes one line shorter when take
    // measures it.
    r.hidden = true;
    r.disabled = true;
    return *this;
}

LayoutRows& LayoutRows::disableRadio(std::string_view option, int n) {
    radio(option, n).disabled = true;
    return *this;
}

LayoutRows& LayoutRows::radioRoom(std::string_view option, int n, int width) {
    radio(option, n).at.width = width;
    return *this;
}

// Fills row by row: with perRow 3 the fifth radio has n = 4 and lands in row 1, column 1, counted
// from 0. Radios are matched by parent, so renamed ones are included, and hidden ones keep a cell
// too. perRow must not be zero.
LayoutRows& LayoutRows::radiosAcross(std::string_view option, int perRow) {
    int n = 0;
    for (win::ControlDef& r : rows_) {
        if (r.kind == win::ControlKind::Radio && r.parent == option) {
            r.cell = {n / perRow, n % perRow};
            ++n;
        }
    }
    if (n == 0) {
        throw std::logic_error("no radios of " + std::string(option) + " among the rows");
    }
    return *this;
}

LayoutRows& LayoutRows::unframed(std::string_view option) {
    for (win::ControlDef& r : rows_) {
        if (r.kind == win::ControlKind::Option && r.label == option) {
            r.boxed = false;
            return *this;
        }
    }
    throw std::logic_error("no option " + std::string(option) + " among the rows");
}

// Throws rather than returning nothing, so a wrong number or a call made before the option exists
// stops the layout from being built. The reference points into rows_ and must not be kept across a
// later put or add.
win::ControlDef& LayoutRows::radio(std::string_view option, int n) {
    const std::string label = std::string(option) + ":" + std::to_string(n);
    for (win::ControlDef& r : rows_) {
        if (r.kind == win::ControlKind::Radio && r.label == label) {
            return r;
        }
    }
    throw std::logic_error("no radio " + label + " among the rows");
}

}  // namespace qm::tariffdesk
