/*
 * Walks a window's controls by id, keeps the visible labels in front that the UI reports lines
 * for, and measures each two ways. The advance of each line in the label's own font is held
 * against the width roomOf leaves; then the height the label wants at its present width is held
 * against the height it has. Both checks add to one list, so a label can appear in it several
 * times.
 */
#include "testkit/program/tour_texts.hpp"

#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>

namespace qm::program {

namespace {

// The width the lines have: the label's less its margins and, while it scrolls, its bar.
int roomOf(const QLabel& l, bool scrolls) {
    // The margin lies on both sides: contents 200 wide with a margin of 4 leave 192, and a bar 14
    // wide then leaves 178.
    int room = l.contentsRect().width() - 2 * l.margin();
    if (const auto* bar = l.findChild<QScrollBar*>(); scrolls && bar != nullptr) {
        room -= bar->width();
    }
    return room;
}

// Counts code points, not UTF-16 units: a character stored as a surrogate pair is 1 here, where
// QString::size would give 2.
int charactersIn(const QString& line) {
    return static_cast<int>(line.toUcs4().size());
}

}  // namespace

std::vector<CutText> cutTexts(const std::string& name, win::Window& w, qtui::QtUi& ui) {
    std::vector<CutText> out;
    // Ids start at 1, so the last one equals the count.
    for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        const auto* text = qobject_cast<const QLabel*>(ui.widget(w, id));
        const std::optional<qtui::QtUi::TextLines> shown = ui.shownLines(w, id);
        if (text == nullptr || !shown || !w.onFront(id) || !text->isVisible()) {
            continue;
        }
        const std::string& label = w.control(id).label;
        const std::string what = name + ": " + label + " '" + w.text(id) + "'";
        const QFontMetrics fm = text->fontMetrics();
        const int room = roomOf(*text, shown->scrolls);
        for (const std::string& line : shown->lines) {
            const QString l = QString::fromStdString(line);
            // A line exactly as wide as the room fits. A single character that is too wide is let
            // through, since no line break could make it narrower.
            if (fm.horizontalAdvance(l) > room && charactersIn(l) > 1) {
                out.push_back({label, what + ": the line '" + line + "' needs " +
                                          std::to_string(fm.horizontalAdvance(l)) + " px of " +
                                          std::to_string(room)});
            }
        }
        // A widget whose height does not depend on its width answers -1 here, which never exceeds
        // its height.
        const int needs = text->heightForWidth(text->width());
        if (!shown->scrolls && needs > text->height()) {
            out.push_back({label, what + ": its lines need " + std::to_string(needs) +
                                      " px of height, it has " + std::to_string(text->height()) +
                                      " and does not scroll"});
        }
    }
    return out;
}

}  // namespace qm::program
