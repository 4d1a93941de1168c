/*
 * Turns a bar-separated string into the rows of a one-column list, and works out which columns
 * stand on the last line of a two-line row. The RowLines built by rowLines maps last-line
 * positions to column numbers, and onLastLine uses that map to renumber a heading group.
 */
#include "platform/window/list_source.hpp"

namespace qm::win {

std::shared_ptr<TextListSource> TextListSource::split(std::string_view choices) {
    std::vector<std::string> texts;
    if (!choices.empty()) {
        size_t start = 0;
        for (size_t bar = choices.find('|'); bar != std::string_view::npos;
             bar = choices.find('|', start)) {
            texts.emplace_back(choices.substr(start, bar - start));
            start = bar + 1;
        }
        // The rest after the last bar is a text too, even when empty: "a||b" gives three rows and
        // "a|" two, while an empty string gives none.
        texts.emplace_back(choices.substr(start));
    }
    return std::make_shared<TextListSource>(std::move(texts));
}

RowLines rowLines(const ListFormat& format) {
    RowLines r;
    int waiting = 0;  // a first-line column not yet over a column of the last line
    for (size_t i = 0; i < format.columns.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        if (format.columns[i].endsLine) {
            waiting = column;
            r.lines = 2;
            continue;
        }
        r.columns.push_back(column);
        // With three columns of which the first ends its line, columns is {2, 3} and over is {1,
        // 0}.
        r.over.push_back(waiting);
        waiting = 0;
    }
    return r;
}

ListGroup RowLines::onLastLine(const ListGroup& g) const {
    ListGroup out{.heading = g.heading, .firstColumn = 0, .columns = 0};
    for (size_t i = 0; i < columns.size(); ++i) {
        // For columns {2, 3}, a group over columns 1 and 2 becomes first 1, count 1; one with no
        // column here keeps 0 and 0.
        if (columns[i] >= g.firstColumn && columns[i] < g.firstColumn + g.columns) {
            if (out.columns == 0) {
                out.firstColumn = static_cast<int>(i) + 1;
            }
            ++out.columns;
        }
    }
    return out;
}

Value TextListSource::field(size_t row, int field) const {
    if (row < 1 || row > texts_.size() || field != 1) {
        return Value();
    }
    return Value(texts_[row - 1]);
}

}  // namespace qm::win
