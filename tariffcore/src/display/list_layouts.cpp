/*
 * Turns the record of a rate table kind into the format of its list, and sizes the window to fit
 * that list. Both entry points that take a kind look its record up: an unknown kind gives no
 * format and the widths of kNarrowWindow. The width calculation builds the format again from the
 * same record, so a changed column reaches both the list and the window.
 */
#include "tariffcore/src/display/list_layouts.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace qm::tariff::display {

namespace {

win::ListFormat formatOf(const ScreenLayout& l) {
    win::ListFormat f;
    for (const ScreenColumn& c : l.columns) {
        win::ListColumn lc;
        lc.field = c.field;
        lc.heading = std::string(c.heading);
        lc.width = c.width;
        lc.align = c.align;
        lc.headingAlign = c.headingAlign;
        lc.constant = std::string(c.constant);
        lc.endsLine = c.endsLine;
        if (c.field != 0) {
            lc.picture = "@" + std::string(c.picture.empty() ? l.picture : c.picture);
            if (c.picture.starts_with('@')) {
                lc.picture = std::string(c.picture);
            }
        }
        f.columns.push_back(std::move(lc));
        const int at = static_cast<int>(f.columns.size());
        if (!c.group.empty()) {
            // Column numbers count from 1, so at is the column just added. A heading on columns 3
            // and 4 makes one group, since 3 + 1 == 4; the same heading again on column 6 starts
            // another, since 3 + 2 is not 6.
            if (!f.groups.empty() && f.groups.back().heading == c.group &&
                f.groups.back().firstColumn + f.groups.back().columns == at) {
                ++f.groups.back().columns;
            } else {
                f.groups.push_back({std::string(c.group), at, 1});
            }
        }
    }
    return f;
}

}  // namespace

std::optional<win::ListFormat> listLayout(int32_t kind) {
    const RateTableKind* k = rateTableKind(kind);
    if (k == nullptr) {
        return std::nullopt;
    }
    return formatOf(k->screen);
}

int columnsWidth(const win::ListFormat& f) {
    int width = 0;
    for (const int c : win::rowLines(f).columns) {
        width += f.columns[static_cast<size_t>(c - 1)].width;
    }
    return width;
}

WindowWidths windowWidths(int32_t kind) {
    const RateTableKind* k = rateTableKind(kind);
    WindowWidths w = k != nullptr ? k->widths : kNarrowWindow;
    // A list narrower than its columns scrolled sideways by what they lack (Priority Mail
    // Express's zones): it takes their width and its bar's, and the window and Close move out
    // with its right edge.
    if (const std::optional<win::ListFormat> f = listLayout(kind)) {
        // A list of 200 units with columns of 230 grows by 230 + 12 - 200 = 42; a list with room
        // to spare keeps its width.
        const int grow = std::max(0, columnsWidth(*f) + kListBarRoom - w.list);
        w = {w.window + grow, w.list + grow, w.closeX + grow};
    }
    return w;
}

}  // namespace qm::tariff::display
