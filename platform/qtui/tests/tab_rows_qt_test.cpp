// A sheet whose captions do not fit the width its window gives it: they stand in rows, every
// one whole and none behind scroll arrows, the pages under the rows; the rows stay where they
// are when another tab is chosen, and the mouse and keyboard use them as one strip.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/qtui/desktop.hpp"
#include "platform/qtui/src/widgets.hpp"
#include "platform/window/manager.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/shown_window.hpp"

namespace qm::qtui {
namespace {

using testkit::pump;
using Shown = testkit::OpenedWindow;
using win::ControlDef;
using win::ControlKind;

const std::vector<std::string> kCaptions = {"Priority Mail &Express",
                                            "Priority Mail",
                                            "First-Class Mail",
                                            "First-Class Package Service",
                                            "Marketing Mail",
                                            "Parcel Select",
                                            "Media Mail",
                                            "&Library Mail",
                                            "Bound Printed Matter",
                                            "Parcel Return Service"};

// The class tabs of a calculator beside a column of what is weighed: their captions side by
// side are wider than the screen leaves the sheet.
std::vector<ControlDef> classTabs() {
    std::vector<ControlDef> defs = {
        {.kind = ControlKind::Sheet, .label = "?CLASSES", .cell = {0, 0}}};
    for (size_t i = 0; i < kCaptions.size(); ++i) {
        const std::string tab = "?T" + std::to_string(i + 1);
        defs.push_back(
            {.kind = ControlKind::Tab, .label = tab, .text = kCaptions[i], .parent = "?CLASSES"});
        defs.push_back({.kind = ControlKind::Check,
                        .label = "?ON" + std::to_string(i + 1),
                        .text = "Option of " + kCaptions[i],
                        .parent = tab});
    }
    defs.push_back(
        {.kind = ControlKind::Group, .label = "?SIDE", .text = "Weight and Zone", .cell = {0, 1}});
    defs.push_back({.kind = ControlKind::Button,
                    .label = "?RATE",
                    .text = "A button as wide as the column of weights",
                    .parent = "?SIDE"});
    return defs;
}

// A caption as it reads.
std::string shownText(const QTabBar* bar, int i) {
    return bar->tabText(i).remove('&').toStdString();
}

class TabRowsQtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pump();
        sheet = ui().widget(w, "?CLASSES");
        ASSERT_NE(sheet, nullptr);
    }
    QtUi& ui() { return desktop.ui(); }
    // The strips of the sheet on the screen, top to bottom.
    std::vector<QTabBar*> strips() const {
        std::vector<QTabBar*> out;
        for (QTabBar* bar : sheet->findChildren<QTabBar*>()) {
            if (bar->isVisible()) {
                out.push_back(bar);
            }
        }
        std::sort(out.begin(), out.end(), [this](const QTabBar* a, const QTabBar* b) {
            return a->mapTo(sheet, QPoint(0, 0)).y() < b->mapTo(sheet, QPoint(0, 0)).y();
        });
        return out;
    }
    // The strip and place of the caption a user reads, among those shown.
    std::pair<QTabBar*, int> find(const std::string& caption) const {
        for (QTabBar* bar : strips()) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabVisible(i) && shownText(bar, i) == caption) {
                    return {bar, i};
                }
            }
        }
        return {nullptr, -1};
    }
    void click(const std::string& caption) {
        const auto [bar, i] = find(caption);
        ASSERT_NE(bar, nullptr) << caption;
        const QPointF at = bar->tabRect(i).center();
        testkit::leftClick(bar, at);
        pump(10);
    }
    void key(QWidget* to, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, m);
        QApplication::sendEvent(to, &release);
        pump(10);
    }
    // The caption the strips mark as current, and how many they mark.
    std::pair<std::string, int> marked() const {
        std::pair<std::string, int> out{"", 0};
        for (QTabBar* bar : strips()) {
            const int i = bar->currentIndex();
            if (i >= 0 && bar->isTabVisible(i)) {
                out.first = shownText(bar, i);
                ++out.second;
            }
        }
        return out;
    }

    QApplication& app = testkit::qtApp();
    Desktop desktop;
    Shown s{classTabs()};
    win::Window& w = s.window();
    QWidget* sheet = nullptr;
};

TEST_F(TabRowsQtTest, CaptionsTooWideForTheirSheetStandInRowsEveryOneWhole) {
    const std::vector<QTabBar*> rows = strips();
    ASSERT_GT(rows.size(), 1u) << "the captions stand in one strip";
    std::vector<std::string> shown;
    int bottom = 0;
    for (QTabBar* bar : rows) {
        for (const QToolButton* b : bar->findChildren<QToolButton*>()) {
            EXPECT_FALSE(b->isVisible()) << "a strip shows scroll arrows";
        }
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i)) {
                continue;
            }
            const QRect tab = bar->tabRect(i);
            const std::string text = shownText(bar, i);
            shown.push_back(text);
            EXPECT_GE(tab.left(), 0) << text << " scrolled away";
            EXPECT_LT(tab.right(), bar->width()) << text << " cut";
            EXPECT_GE(tab.width(),
                      bar->fontMetrics().horizontalAdvance(QString::fromStdString(text)))
                << text << " shortened";
        }
        bottom = std::max(bottom, bar->mapTo(sheet, QPoint(0, bar->height())).y());
    }
    std::vector<std::string> all;
    for (const std::string& c : kCaptions) {
        all.push_back(QString::fromStdString(c).remove('&').toStdString());
    }
    EXPECT_EQ(shown, all) << "each caption once, in its order";
    EXPECT_GE(ui().widget(w, "?ON1")->mapTo(sheet, QPoint(0, 0)).y(), bottom)
        << "the page stands under the rows";
    const auto* content = ui().topWidget(w)->findChild<QScrollArea*>();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->verticalScrollBar()->maximum(), 0) << "the rows' height was not asked for";
}

// The rows are where the user found them after he chose another class; only the chosen tab
// is marked, in its own row.
TEST_F(TabRowsQtTest, ATabChosenInAnotherRowMovesNoRowAndIsTheOnlyOneMarked) {
    const std::vector<QTabBar*> before = strips();
    ASSERT_GT(before.size(), 1u) << "the captions stand in one strip";
    std::vector<QRect> places;
    for (QTabBar* bar : before) {
        places.push_back(bar->geometry());
    }
    EXPECT_EQ(marked(), (std::pair<std::string, int>{"Priority Mail Express", 1}));
    click("Parcel Return Service");
    EXPECT_EQ(w.choice("?CLASSES"), 10);
    EXPECT_TRUE(ui().widget(w, "?ON10")->isVisible());
    EXPECT_EQ(marked(), (std::pair<std::string, int>{"Parcel Return Service", 1}));
    EXPECT_EQ(strips(), before);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i]->geometry(), places[i]) << "row " << i << " moved";
    }
    // The window's own choice is marked the same way.
    w.setChoice("?CLASSES", 2);
    pump(10);
    EXPECT_EQ(marked(), (std::pair<std::string, int>{"Priority Mail", 1}));
    click("Parcel Return Service");
    click("Priority Mail");
    EXPECT_EQ(w.choice("?CLASSES"), 2) << "the tab last chosen in a row left since does not answer";
}

TEST_F(TabRowsQtTest, ADisabledTabInARowLooksDisabledAndCannotBeChosen) {
    const auto [bar, i] = find("Bound Printed Matter");
    ASSERT_NE(bar, nullptr);
    const QImage enabled = bar->grab(bar->tabRect(i)).toImage();
    w.disable("?T9");
    pump(10);
    EXPECT_FALSE(bar->isTabEnabled(i));
    EXPECT_NE(bar->grab(bar->tabRect(i)).toImage(), enabled)
        << "the disabled tab is drawn as an enabled one";
    click("Bound Printed Matter");
    EXPECT_EQ(w.choice("?CLASSES"), 1);
    w.enable("?T9");
    pump(10);
    click("Bound Printed Matter");
    EXPECT_EQ(w.choice("?CLASSES"), 9);
}

// Arrows go from tab to tab across the rows, the keyboard following the current tab into its
// row; Ctrl+Tab goes from page to page; a caption's mnemonic chooses its tab; Tab stops once,
// at the row of the current tab, and goes on into the page.
TEST_F(TabRowsQtTest, TheKeyboardGoesThroughTheRowsAsThroughOneStrip) {
    ui().topWidget(w)->activateWindow();
    const std::vector<QTabBar*> rows = strips();
    ASSERT_GT(rows.size(), 1u);
    QTabBar* first = rows[0];
    first->setFocus(Qt::TabFocusReason);
    pump(10);
    ASSERT_EQ(QApplication::focusWidget(), first);
    int last = 0;  // the number of captions in the first row
    for (int i = 0; i < first->count(); ++i) {
        last += first->isTabVisible(i) ? 1 : 0;
    }
    w.setChoice("?CLASSES", last);
    pump(10);
    key(first, Qt::Key_Right);
    EXPECT_EQ(w.choice("?CLASSES"), last + 1);
    EXPECT_EQ(QApplication::focusWidget(), rows[1]) << "the keyboard stayed in the row left";
    key(rows[1], Qt::Key_Left);
    EXPECT_EQ(w.choice("?CLASSES"), last);
    EXPECT_EQ(QApplication::focusWidget(), first);
    key(first, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.choice("?CLASSES"), last + 1);
    EXPECT_EQ(QApplication::focusWidget(), rows[1]);
    key(rows[1], Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(w.choice("?CLASSES"), 8) << "Alt+L did not choose Library Mail";
    QWidget* row = QApplication::focusWidget();
    EXPECT_EQ(find("Library Mail").first, row) << "the keyboard stayed in the row left";
    key(row, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ui().widget(w, "?ON8"));
    key(ui().widget(w, "?ON8"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), row) << "Shift+Tab goes back to the current row";
}

// A program that moves the focus to its weight after a tab is chosen waits while the user walks
// the strip with the arrow keys: the focus goes there when he leaves the strip by Tab. A click on a
// tab is a choice made: the focus goes at once.
TEST_F(TabRowsQtTest, AStripWalkedWithTheKeysKeepsTheKeyboardUntilTheUserLeavesIt) {
    ui().topWidget(w)->activateWindow();
    QTabBar* first = strips()[0];
    first->setFocus(Qt::TabFocusReason);
    pump(10);
    QWidget* rate = ui().widget(w, "?RATE");
    const auto walk = [&](Qt::Key k, Qt::KeyboardModifiers m) {
        key(QApplication::focusWidget(), k, m);
        w.select("?RATE");  // as the program does after every choice of a tab
        pump(10);
    };
    walk(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(w.choice("?CLASSES"), 2);
    walk(Qt::Key_Right, Qt::NoModifier);
    walk(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(w.choice("?CLASSES"), 2);
    EXPECT_NE(qobject_cast<QTabBar*>(QApplication::focusWidget()), nullptr)
        << "the focus left the strip while the user walked it";
    key(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), rate);
    click("Media Mail");
    w.select("?RATE");
    pump(10);
    EXPECT_EQ(QApplication::focusWidget(), rate);
    // Ctrl+Tab goes from page to page.
    first->setFocus(Qt::TabFocusReason);
    pump(10);
    const int before = w.choice("?CLASSES");
    key(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.choice("?CLASSES"), before + 1);
}

// The current tab shows its caption bold: the rows stay as they stood when the window was laid
// out, whichever tab is current (Almanac's strip re-wrapped at every other tab).
TEST_F(TabRowsQtTest, ABoldCurrentTabChangesNoRow) {
    // A caption takes the room of its bold look whether it is bold or not.
    detail::ColourTabBar bar(nullptr);
    bar.addTab(QStringLiteral("Package Processing"));
    const int plain = bar.captionWidth(0);
    bar.setTabLook(0, QColor(), QColor(), true);
    EXPECT_EQ(bar.captionWidth(0), plain);
    const auto shape = [this] {
        std::vector<std::pair<QRect, std::vector<std::string>>> out;
        for (QTabBar* bar : strips()) {
            std::vector<std::string> captions;
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabVisible(i)) {
                    captions.push_back(shownText(bar, i));
                }
            }
            out.emplace_back(bar->geometry(), captions);
        }
        return out;
    };
    const auto before = shape();
    for (int tab = 1; tab <= 10; ++tab) {
        SCOPED_TRACE(tab);
        const std::string label = "?T" + std::to_string(tab);
        w.setFontWeight(label, win::kWeightBold);
        w.setChoice("?CLASSES", tab);
        pump(10);
        EXPECT_EQ(shape(), before);
        w.setFontWeight(label, win::kWeightRegular);
    }
}

// A bar measures a caption once and remembers it: whatever changes what the caption takes
// makes it measure again, so that it asks for the room a bar made now asks for.
TEST(ColourTabBarTest, ACaptionIsMeasuredAgainWhenWhatItTakesChanges) {
    testkit::qtApp();
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_NE(windows, nullptr);
    struct Change {
        const char* what;
        std::function<void(QWidget& holder, detail::ColourTabBar& bar)> make;
    };
    const Change changes[] = {
        {"caption",
         [](QWidget&, detail::ColourTabBar& b) {
             b.setTabText(0, QStringLiteral("Bound Printed Matter and Media Mail"));
         }},
        {"font size",
         [](QWidget&, detail::ColourTabBar& b) {
             QFont f = b.font();
             f.setPointSize(f.pointSize() + 6);
             b.setFont(f);
         }},
        {"the window's font",
         [](QWidget& holder, detail::ColourTabBar&) {
             QFont f = holder.font();
             f.setPointSize(f.pointSize() + 4);
             f.setItalic(true);
             holder.setFont(f);
         }},
        {"colours and bold look",
         [](QWidget&, detail::ColourTabBar& b) {
             b.setTabLook(0, Qt::darkBlue, Qt::yellow, true);
             b.setTabLook(1, Qt::red, Qt::white, false);
         }},
        {"style", [&windows](QWidget&, detail::ColourTabBar& b) { b.setStyle(windows.get()); }},
        {"side", [](QWidget&, detail::ColourTabBar& b) { b.setShape(QTabBar::RoundedWest); }},
    };
    // What a bar asks for: each caption's width, theirs side by side and its own size.
    const auto measures = [](const detail::ColourTabBar& bar) {
        std::vector<int> widths;
        for (int i = 0; i < bar.count(); ++i) {
            widths.push_back(bar.captionWidth(i));
        }
        return std::tuple(widths, bar.captionsWidth(), bar.sizeHint());
    };
    // What a bar made with what `bar` has now asks for.
    const auto fresh = [&measures](const detail::ColourTabBar& bar) {
        QWidget holder;
        holder.setFont(bar.font());
        detail::ColourTabBar made(&holder);
        made.setStyle(bar.style());
        made.setShape(bar.shape());
        for (int i = 0; i < bar.count(); ++i) {
            made.addTab(bar.tabText(i));
            made.setTabLook(i, bar.look(i));
        }
        return measures(made);
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        QWidget holder;
        detail::ColourTabBar bar(&holder);
        bar.addTab(QStringLiteral("Priority &Mail"));
        bar.addTab(QStringLiteral("Parcel Select"));
        bar.addTab(QStringLiteral("Priority &Mail"));  // the same caption twice
        const auto before = fresh(bar);
        ASSERT_EQ(measures(bar), before);
        change.make(holder, bar);
        EXPECT_EQ(measures(bar), fresh(bar));
        if (std::string(change.what) != "colours and bold look") {
            EXPECT_NE(fresh(bar), before) << "a change that takes another room";
        }
    }
}

}  // namespace
}  // namespace qm::qtui
