#include "tariffcore/src/display/list_layouts.hpp"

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

WindowWidths windowWidths(int32_t kind) {
    const RateTableKind* k = rateTableKind(kind);
    return k != nullptr ? k->widths : kNarrowWindow;
}

}  // namespace qm::tariff::display
