// The model shown with Qt widgets: properties reach the widgets, the user's actions on the
// widgets reach the model, and the runtime's dialogs and clipboard are the desktop's.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/qtui/desktop.hpp"
#include "platform/qtui/src/widgets.hpp"
#include "platform/runtime/queue.hpp"
#include "platform/window/edit_menu.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/user.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/shown_window.hpp"

namespace qm::qtui {
namespace {

using win::ControlKind;

struct Row {
    double price = 0;
    rt::FixedText<10> code;
};

using testkit::drain;
using testkit::pump;
using Shown = testkit::OpenedWindow;

// The keyboard to a widget of an active window, as a user's click on the window gives it.
bool keyboardTo(QWidget* widget) {
    widget->window()->activateWindow();
    QApplication::setActiveWindow(widget->window());
    widget->setFocus();
    pump();
    return widget->hasFocus();
}

class QtUiTest : public ::testing::Test {
  protected:
    QApplication& app = testkit::qtApp();  // before the desktop, which needs it
    Desktop desktop;
    QtUi& ui() { return desktop.ui(); }
};

TEST_F(QtUiTest, HideAndDisableOfAGroupReachTheWidgetsInIt) {
    Shown s({{.kind = ControlKind::Group, .label = "?GRP", .text = "Dimensions"},
             {.kind = ControlKind::Entry, .label = "?LEN", .parent = "?GRP"},
             {.kind = ControlKind::Button, .label = "?BTN", .text = "&Go", .parent = "?GRP"},
             {.kind = ControlKind::Button, .label = "?OUT", .text = "Out"}});
    win::Window& w = s.window();
    pump();
    QWidget* len = ui().widget(w, "?LEN");
    QWidget* out = ui().widget(w, "?OUT");
    ASSERT_NE(len, nullptr);
    EXPECT_TRUE(len->isVisible());
    w.hide("?GRP");
    EXPECT_FALSE(len->isVisible());
    EXPECT_FALSE(ui().widget(w, "?BTN")->isVisible());
    EXPECT_TRUE(out->isVisible());
    w.unhide("?GRP");
    w.disable("?GRP");
    EXPECT_TRUE(len->isVisible());
    EXPECT_FALSE(len->isEnabled());
    EXPECT_TRUE(out->isEnabled());
    EXPECT_EQ(qobject_cast<QGroupBox*>(ui().widget(w, "?GRP"))->title().toStdString(),
              "&Dimensions");
}

TEST_F(QtUiTest, AListShowsTheQueueAsItChanges) {
    rt::Queue<Row> q;
    q.add(Row{2.5, rt::FixedText<10>("LTR")});
    Shown s({{.kind = ControlKind::List,
              .label = "?LIST1",
              .format = {.columns = {{.field = 2, .heading = "Code", .width = 50},
                                     {.field = 1,
                                      .heading = "Zone\n1",
                                      .align = win::Align::Right,
                                      .picture = "@n6.2"}},
                         .groups = {{.heading = "Retail", .firstColumn = 1, .columns = 2}}}}});
    win::Window& w = s.window();
    w.setSource("?LIST1",
                win::queueSource<Row>(q, {win::field(&Row::price), win::field(&Row::code)}));
    auto* view = qobject_cast<QTreeView*>(ui().widget(w, "?LIST1"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* m = view->model();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 0).data().toString().toStdString(), "LTR");
    EXPECT_EQ(m->index(0, 1).data().toString().toStdString(), "  2.50");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString().toStdString(), "Zone\n1");
    EXPECT_EQ(view->columnWidth(0), static_cast<int>(std::lround(50 * ui().dialogUnit(w).first)));
    EXPECT_TRUE(static_cast<detail::GroupHeader*>(view->header())->hasGroups());

    q.add(Row{0.75, rt::FixedText<10>("FLAT")});
    q.get(1)->price = 3;
    w.refreshLists();  // as after every event
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 1).data().toString().toStdString(), "  3.00");
    EXPECT_EQ(m->index(1, 0).data().toString().toStdString(), "FLAT");

    // The user's choice of a row reaches the model as a NewSelection.
    view->setCurrentIndex(m->index(1, 0));
    EXPECT_EQ(w.selectedRow("?LIST1"), 2);
    const auto ev = drain(w);
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().code, win::events::NewSelection);
    // The procedure's choice reaches the view.
    w.setSelectedRow("?LIST1", 1);
    EXPECT_EQ(view->currentIndex().row(), 0);
}

// A header shows only where something stands in it: a list whose columns carry no heading
// and no group shows its rows without an empty header band over them.
TEST_F(QtUiTest, AListHasAHeaderOnlyWhenItsFormatGivesAHeading) {
    const struct {
        const char* name;
        win::ListFormat format;
        bool header;
    } cases[] = {
        {"no headings",
         {.columns = {{.field = 1, .width = 100}, {.field = 2, .width = 14}}},
         false},
        {"one heading",
         {.columns = {{.field = 1, .width = 100}, {.field = 2, .heading = "Code"}}},
         true},
        {"a group only",
         {.columns = {{.field = 1}, {.field = 2}},
          .groups = {{.heading = "Retail", .firstColumn = 1, .columns = 2}}},
         true},
    };
    for (const auto& c : cases) {
        rt::Queue<Row> q;
        q.add(Row{2.5, rt::FixedText<10>("LTR")});
        Shown s({{.kind = ControlKind::List, .label = "?LIST1", .format = c.format}});
        s.window().setSource(
            "?LIST1", win::queueSource<Row>(q, {win::field(&Row::price), win::field(&Row::code)}));
        auto* view = qobject_cast<QTreeView*>(ui().widget(s.window(), "?LIST1"));
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(!view->isHeaderHidden(), c.header) << c.name;
    }
}

// The runtime shows every list afresh after each event, and a handler may refill it before:
// its columns fit what it holds once the event is done, not at every change.
TEST_F(QtUiTest, AListChangedWhileAnEventIsHandledFitsItsColumnsWhenItIsDone) {
    rt::Queue<Row> q;
    Shown s({{.kind = ControlKind::List,
              .label = "?LIST1",
              .format = {.columns = {{.field = 2, .heading = "Code", .width = 10},
                                     {.field = 1, .heading = "Price", .picture = "@n6.2"}}}}});
    win::Window& w = s.window();
    w.setSource("?LIST1",
                win::queueSource<Row>(q, {win::field(&Row::price), win::field(&Row::code)}));
    auto* view = qobject_cast<QTreeView*>(ui().widget(w, "?LIST1"));
    ASSERT_NE(view, nullptr);
    const int narrow = view->columnWidth(0);
    const int wide = view->fontMetrics().horizontalAdvance("WWWWWWWWWW");
    ASSERT_LT(narrow, wide);

    ui().eventBegins(w);
    q.add(Row{1, rt::FixedText<10>("WWWWWWWWWW")});
    w.refreshLists();
    q.add(Row{2, rt::FixedText<10>("WWWWWWWWWW")});
    w.refreshLists();
    EXPECT_EQ(view->model()->rowCount(), 2) << "the rows are shown at once";
    EXPECT_EQ(view->columnWidth(0), narrow) << "the columns wait for the event's end";
    ui().eventEnds(w);
    EXPECT_GE(view->columnWidth(0), wide);

    // Outside an event a change fits them at once.
    q.free();
    w.refreshLists();
    EXPECT_EQ(view->columnWidth(0), narrow);
}

// A column that ends the first line of each row stands over the column after it: the view
// shows the last line's columns with their groups, and every row is two text lines high.
TEST_F(QtUiTest, AListWithAFirstLineFieldDrawsRowsOfTwoLines) {
    struct Line {
        rt::FixedText<4> mark;
        double price = 0;
        double other = 0;
    };
    rt::Queue<Line> q;
    q.add(Line{rt::FixedText<4>("A"), 1.5, 2});
    q.add(Line{rt::FixedText<4>(""), 3, 4});
    const auto twoLineFormat = win::ListFormat{
        .columns = {{.field = 1, .width = 4, .picture = "@s1", .endsLine = true},
                    {.field = 2, .heading = "Singl PC", .width = 45, .picture = "@n6.2"},
                    {.field = 3, .heading = "Basic", .width = 40, .picture = "@n6.2"}},
        .groups = {{.heading = "Retail", .firstColumn = 1, .columns = 3}}};
    Shown s({{.kind = ControlKind::List, .label = "?ONE", .format = {.columns = {{.field = 2}}}},
             {.kind = ControlKind::List, .label = "?TWO", .format = twoLineFormat}});
    win::Window& w = s.window();
    const auto source = win::queueSource<Line>(
        q, {win::field(&Line::mark), win::field(&Line::price), win::field(&Line::other)});
    w.setSource("?ONE", source);
    w.setSource("?TWO", source);
    ui().topWidget(w)->show();
    pump();
    auto* one = qobject_cast<QTreeView*>(ui().widget(w, "?ONE"));
    auto* two = qobject_cast<QTreeView*>(ui().widget(w, "?TWO"));
    ASSERT_NE(two, nullptr);
    QAbstractItemModel* m = two->model();
    ASSERT_EQ(m->columnCount(), 2);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString().toStdString(), "Singl PC");
    EXPECT_EQ(m->index(0, 0).data().toString().toStdString(), "  1.50");
    EXPECT_EQ(m->index(0, 0).data(detail::kFirstLineRole).toString().toStdString(), "A");
    EXPECT_FALSE(m->index(0, 1).data(detail::kFirstLineRole).isValid());
    EXPECT_EQ(two->columnWidth(0), static_cast<int>(std::lround(45 * ui().dialogUnit(w).first)));
    const int line = two->fontMetrics().height();
    const int oneRow = one->visualRect(one->model()->index(0, 0)).height();
    const int twoRow = two->visualRect(m->index(0, 0)).height();
    EXPECT_GE(twoRow - oneRow, line);
    // The group heading stands over the last line's columns of the group.
    EXPECT_TRUE(static_cast<detail::GroupHeader*>(two->header())->hasGroups());
    // Drawn: the first line's text above the price, in the same column.
    const QImage shot = two->viewport()->grab().toImage();
    // Whether the upper or the lower half of a cell has dark pixels.
    const auto inked = [&](const QModelIndex& index, bool upper) {
        const QRect cell = two->visualRect(index);
        const int middle = cell.top() + cell.height() / 2;
        for (int y = upper ? cell.top() : middle; y < (upper ? middle : cell.bottom()); ++y) {
            for (int x = cell.left(); x < cell.right(); ++x) {
                if (qGray(shot.pixel(x, y)) < 128) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(m->index(0, 0), true));
    EXPECT_TRUE(inked(m->index(0, 0), false));
    EXPECT_FALSE(inked(m->index(1, 0), true));  // a blank first-line field leaves the line empty
    EXPECT_TRUE(inked(m->index(1, 0), false));
}

// A row edited in place: the editor opens on its first column with the cell's text, Tab goes
// on to the next column, Enter ends the edit with every typed text, Escape drops it.
TEST_F(QtUiTest, ARowIsEditedInPlaceInTheList) {
    struct Country {
        std::string name;
        std::string code;
    };
    rt::Queue<Country> q;
    q.add(Country{"Canada", "CA"});
    q.add(Country{"Mexico", "MX"});
    Shown s({{.kind = ControlKind::List,
              .label = "?LIST",
              .format = {.columns = {{.field = 1, .heading = "Country", .width = 160},
                                     {.field = 2, .heading = "Code", .width = 30}}}}});
    win::Window& w = s.window();
    w.setSource("?LIST", win::queueSource<Country>(
                             q, {win::field(&Country::name), win::field(&Country::code)}));
    ui().topWidget(w)->show();
    pump();
    auto* view = qobject_cast<QTreeView*>(ui().widget(w, "?LIST"));
    ASSERT_NE(view, nullptr);
    const auto editor = [&]() -> QLineEdit* {
        for (QLineEdit* e : view->findChildren<QLineEdit*>()) {
            if (e->isVisible()) {
                return e;
            }
        }
        return nullptr;
    };
    const auto key = [](QWidget* to, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
    };
    // The ends of edits among the events raised (the focus moves raise others).
    const auto editEvents = [&] {
        std::vector<win::EventCode> out;
        for (const win::Event& e : drain(w)) {
            if (e.code == win::events::EditCompleted || e.code == win::events::EditCancelled) {
                out.push_back(e.code);
            }
        }
        return out;
    };
    EXPECT_EQ(editor(), nullptr);

    w.editRow("?LIST", 2);
    pump();
    QLineEdit* name = editor();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "Mexico");
    EXPECT_EQ(view->currentIndex().row(), 1);
    name->setText("Brazil");
    key(name, Qt::Key_Tab);
    pump();
    QLineEdit* code = editor();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->text().toStdString(), "MX");
    EXPECT_EQ(view->currentIndex().column(), 1);
    code->setText("BR");
    key(code, Qt::Key_Return);
    pump();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(w.editingRow("?LIST"), 0);
    EXPECT_EQ(w.editedTexts("?LIST"), (std::vector<std::string>{"Brazil", "BR"}));
    EXPECT_EQ(editEvents(), std::vector<win::EventCode>{win::events::EditCompleted});

    // Escape drops the edit; the row shows the queue's texts again.
    w.editRow("?LIST", 1);
    pump();
    ASSERT_NE(editor(), nullptr);
    editor()->setText("Atlantis");
    key(editor(), Qt::Key_Escape);
    pump();
    EXPECT_EQ(w.editingRow("?LIST"), 0);
    EXPECT_EQ(editEvents(), std::vector<win::EventCode>{win::events::EditCancelled});
    EXPECT_EQ(view->model()->index(0, 0).data().toString().toStdString(), "Canada");

    // The program closes an edit it opened: the editor goes, and no event is raised.
    w.editRow("?LIST", 1);
    pump();
    ASSERT_NE(editor(), nullptr);
    w.editRow("?LIST", 0);
    pump();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_TRUE(editEvents().empty());
}

// A sheet whose pages the procedure turns: no captions to click, the chosen page in front.
TEST_F(QtUiTest, ASheetWithoutTabStripShowsOnlyTheChosenPage) {
    Shown s({{.kind = ControlKind::Sheet, .label = "?PAGES", .tabStrip = false},
             {.kind = ControlKind::Tab, .label = "?P1", .text = "Step 1", .parent = "?PAGES"},
             {.kind = ControlKind::Check, .label = "?ON1", .text = "a", .parent = "?P1"},
             {.kind = ControlKind::Tab, .label = "?P2", .text = "Step 2", .parent = "?PAGES"},
             {.kind = ControlKind::Check, .label = "?ON2", .text = "b", .parent = "?P2"},
             {.kind = ControlKind::Sheet, .label = "?TABS"},
             {.kind = ControlKind::Tab, .label = "?T1", .text = "Retail", .parent = "?TABS"},
             {.kind = ControlKind::Tab, .label = "?T2", .text = "Commercial", .parent = "?TABS"}});
    win::Window& w = s.window();
    ui().topWidget(w)->show();
    pump();
    auto* pages = qobject_cast<QTabWidget*>(ui().widget(w, "?PAGES"));
    auto* tabs = qobject_cast<QTabWidget*>(ui().widget(w, "?TABS"));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(tabs, nullptr);
    EXPECT_FALSE(pages->tabBar()->isVisible());
    EXPECT_TRUE(tabs->tabBar()->isVisible());
    EXPECT_TRUE(ui().widget(w, "?ON1")->isVisible());
    EXPECT_FALSE(ui().widget(w, "?ON2")->isVisible());
    w.setChoice("?PAGES", 2);
    w.setText("?P2", "Step 2 of 2");
    pump();
    EXPECT_FALSE(pages->tabBar()->isVisible());
    EXPECT_FALSE(ui().widget(w, "?ON1")->isVisible());
    EXPECT_TRUE(ui().widget(w, "?ON2")->isVisible());
}

// The heading a sheet shows over its one page, or null while it shows its strip.
const QLabel* sheetHeading(const QTabWidget* sheet) {
    for (const QLabel* l : sheet->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (l->isVisible()) {
            return l;
        }
    }
    return nullptr;
}

// One caption alone over a page reads as a button that does nothing: a sheet that shows one
// page heads it with its caption and is no stop of the keyboard, and shows its strip again
// as soon as a second page is shown.
TEST_F(QtUiTest, ASheetThatShowsOnePageHeadsItInsteadOfShowingALoneTab) {
    Shown s({{.kind = ControlKind::Entry, .label = "?BEFORE"},
             {.kind = ControlKind::Sheet, .label = "?SHEET"},
             {.kind = ControlKind::Tab,
              .label = "?T1",
              .text = " General &Statement",
              .parent = "?SHEET"},
             {.kind = ControlKind::Check, .label = "?ON1", .text = "a", .parent = "?T1"},
             {.kind = ControlKind::Tab, .label = "?T2", .text = "More", .parent = "?SHEET"},
             {.kind = ControlKind::Check, .label = "?ON2", .text = "b", .parent = "?T2"}});
    win::Window& w = s.window();
    w.hide("?T2");
    ui().topWidget(w)->show();
    pump();
    auto* sheet = qobject_cast<QTabWidget*>(ui().widget(w, "?SHEET"));
    ASSERT_NE(sheet, nullptr);
    const auto heads = [&](const char* when) {
        EXPECT_FALSE(sheet->tabBar()->isVisible()) << when;
        const QLabel* heading = sheetHeading(sheet);
        ASSERT_NE(heading, nullptr) << when;
        EXPECT_EQ(heading->text().toStdString(), "General Statement") << when;
        QWidget* on1 = ui().widget(w, "?ON1");
        ASSERT_TRUE(on1->isVisible()) << when;
        EXPECT_LE(heading->geometry().bottom(), on1->mapTo(sheet, QPoint(0, 0)).y()) << when;
        // Tab from the entry before goes into the page, past the sheet.
        QWidget* before = ui().widget(w, "?BEFORE");
        ASSERT_TRUE(keyboardTo(before)) << when;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(before, &tab);
        pump();
        EXPECT_EQ(QApplication::focusWidget(), on1) << when;
    };
    heads("at the open");
    w.unhide("?T2");
    pump();
    EXPECT_TRUE(sheet->tabBar()->isVisible());
    EXPECT_EQ(sheetHeading(sheet), nullptr);
    w.hide("?T2");
    pump();
    heads("after the second page went again");
}

// Counts the times a widget is hidden.
class HideCounter final : public QObject {
  public:
    explicit HideCounter(QWidget* w) { w->installEventFilter(this); }
    int hides = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        hides += e->type() == QEvent::Hide ? 1 : 0;
        return false;
    }
};

// Handlers that hide a group and show it again over several events (a routine that hides
// what the next one shows) leave its widgets alone: the window is laid out and drawn again
// only for what changed once every event in hand is taken. A control shown by a handler
// that gives it the focus has it at once.
TEST_F(QtUiTest, WhatHandlersHideAndShowAgainIsNotHiddenOnScreen) {
    constexpr win::EventCode kAgain = win::kFirstUserEvent;
    class Flipping final : public testkit::OpenedWindow {
      public:
        using OpenedWindow::OpenedWindow;
        bool groupShownBetween = false;
        QWidget* groupWidget = nullptr;

      protected:
        win::Level TakeAccepted() override {
            if (field() == window().id("?FLIP")) {
                window().hide("?GRP");
                window().hide("?GONE");
                post(kAgain);
            } else if (field() == window().id("?SHOW")) {
                window().unhide("?HIDDEN");
                window().select("?INSIDE");
            }
            return OpenedWindow::TakeAccepted();
        }
        win::Level TakeWindowEvent() override {
            if (eventCode() == kAgain) {
                groupShownBetween = groupWidget->isVisible();
                window().unhide("?GRP");
            }
            return OpenedWindow::TakeWindowEvent();
        }
    };
    Flipping s({{.kind = ControlKind::Group, .label = "?GRP", .text = "Dimensions"},
                {.kind = ControlKind::Entry, .label = "?LEN", .parent = "?GRP"},
                {.kind = ControlKind::Prompt, .label = "?GONE", .text = "gone"},
                {.kind = ControlKind::Group, .label = "?HIDDEN", .hidden = true},
                {.kind = ControlKind::Entry, .label = "?INSIDE", .parent = "?HIDDEN"},
                {.kind = ControlKind::Button, .label = "?FLIP", .text = "Flip"},
                {.kind = ControlKind::Button, .label = "?SHOW", .text = "Show"}});
    win::Window& w = s.window();
    ui().topWidget(w)->show();
    pump();
    s.groupWidget = ui().widget(w, "?GRP");
    const HideCounter groupHides(s.groupWidget);
    const auto run = [&] {
        win::Event e;
        while (w.takeEvent(e)) {
            s.dispatch(e);
        }
    };
    w.post(win::events::Accepted, "?FLIP");
    run();
    EXPECT_TRUE(s.groupShownBetween);
    EXPECT_EQ(groupHides.hides, 0);
    EXPECT_TRUE(ui().widget(w, "?LEN")->isVisible());
    EXPECT_FALSE(ui().widget(w, "?GONE")->isVisible());  // a change that stays is shown

    w.post(win::events::Accepted, "?SHOW");
    run();
    QWidget* inside = ui().widget(w, "?INSIDE");
    EXPECT_TRUE(inside->isVisible());
    EXPECT_EQ(ui().topWidget(w)->focusWidget(), inside);

    // Outside the events, a change reaches the widgets at once.
    w.hide("?GRP");
    EXPECT_FALSE(ui().widget(w, "?LEN")->isVisible());
}

TEST_F(QtUiTest, StyledListCellsShowTheirStyleAlsoWhenSelected) {
    struct Styled {
        std::string text;
        int32_t style = 0;
    };
    rt::Queue<Styled> q;
    q.add(Styled{"one", 1});
    q.add(Styled{"two", 2});
    q.add(Styled{"plain", 0});
    const win::ListStyle navy{.font = {.face = "Arial", .points = 8},
                              .text = win::rgb(0, 0, 128),
                              .background = win::rgb(255, 255, 219),
                              .selectedText = win::rgb(255, 255, 219),
                              .selectedBackground = win::rgb(0, 0, 128)};
    const win::ListStyle green{.text = win::colours::Black,
                               .background = win::rgb(139, 207, 136),
                               .selectedBackground = win::rgb(0, 128, 0)};
    Shown s({{.kind = ControlKind::List,
              .label = "?LIST1",
              .format = {.columns = {{.field = 1, .width = 60, .styleField = 2}},
                         .styles = {navy, green}}}});
    win::Window& w = s.window();
    w.setSource("?LIST1", win::queueSource<Styled>(
                              q, {win::field(&Styled::text), win::field(&Styled::style)}));
    auto* view = qobject_cast<QTreeView*>(ui().widget(w, "?LIST1"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* m = view->model();
    EXPECT_EQ(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
    EXPECT_EQ(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 219));
    EXPECT_EQ(m->index(0, 0).data(Qt::FontRole).value<QFont>().pointSizeF(), 8.0);
    EXPECT_EQ(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(139, 207, 136));
    EXPECT_FALSE(m->index(1, 0).data(Qt::FontRole).isValid()) << "the list's own font";
    EXPECT_FALSE(m->index(2, 0).data(Qt::BackgroundRole).isValid()) << "an unstyled row";

    // As painted: the second row in its own colour, the selected first row in its selected one.
    w.setSelectedRow("?LIST1", 1);
    pump();
    const QImage shot = view->viewport()->grab().toImage();
    // The style's own shading may move a channel by a step or two.
    const auto near = [&](int row, QColor want) {
        const QRect r = view->visualRect(m->index(row, 0));
        const QColor got = shot.pixelColor(r.right() - 2, r.center().y());
        return std::abs(got.red() - want.red()) <= 3 && std::abs(got.green() - want.green()) <= 3 &&
               std::abs(got.blue() - want.blue()) <= 3;
    };
    EXPECT_TRUE(near(0, QColor(0, 0, 128)));
    EXPECT_TRUE(near(1, QColor(139, 207, 136)));
    EXPECT_FALSE(near(1, QColor(0, 0, 128)));
}

TEST_F(QtUiTest, ATextBreaksEachLineOnceWhateverItsLineEnds) {
    Shown s({{.kind = ControlKind::Text, .label = "?NOTE"}});
    win::Window& w = s.window();
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"one\n\r\ntwo\n\r\nthree", "one\ntwo\nthree"},  // a note's formatted line feeds
        {"one\r\ntwo", "one\ntwo"},
        {"one\ntwo\n\nfour", "one\ntwo\n\nfour"},  // an empty line stays where it was written
        {"one\r\n\r\nthree", "one\n\nthree"},
    };
    for (const auto& c : cases) {
        w.setText("?NOTE", c.text);
        auto* label = qobject_cast<QLabel*>(ui().widget(w, "?NOTE"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), c.shown) << c.text;
    }
}

// A text of a fixed width and two lines' height: its lines break at blanks only ("5-Digit"
// whole), and a text longer than two lines scrolls within the control, which keeps its size;
// a short one again shows without the bar.
TEST_F(QtUiTest, ATextKeepsItsWordsWholeAndScrollsWhatItsHeightDoesNotHold) {
    Shown s({{.kind = ControlKind::Text, .label = "?NOTE", .at = {.width = 60, .height = 16}}});
    win::Window& w = s.window();
    QWidget* note = ui().widget(w, "?NOTE");
    ASSERT_NE(note, nullptr);
    const QSize size = note->size();
    const struct {
        std::string text;
        bool scrolls;
    } cases[] = {
        {"Flat, 5-Digit", false},
        {"Error #20: Weight exceeds maximum of 3.5000. Type a lower weight.", true},
        {"Mailed item = Marketing Mail: Flat, 5-Digit 5-Digit 5-Digit", true},
        {"5-Digit", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        w.setText("?NOTE", c.text);
        pump();
        const std::optional<QtUi::TextLines> shown = ui().shownLines(w, "?NOTE");
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->scrolls, c.scrolls);
        EXPECT_EQ(note->size(), size);
        std::string joined;
        for (const std::string& line : shown->lines) {
            EXPECT_FALSE(line.ends_with("5-")) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, c.text);
        EXPECT_EQ(qobject_cast<QLabel*>(note)->text().toStdString(), c.text);
    }
}

TEST_F(QtUiTest, TabsTakeCaptionVisibilityColourAndWeight) {
    Shown s({{.kind = ControlKind::Sheet, .label = "?SHEET"},
             {.kind = ControlKind::Tab, .label = "?T1", .text = "Retail", .parent = "?SHEET"},
             {.kind = ControlKind::Tab, .label = "?T2", .text = "Commercial", .parent = "?SHEET"},
             {.kind = ControlKind::Check, .label = "?ON2", .text = "x", .parent = "?T2"}});
    win::Window& w = s.window();
    auto* sheet = qobject_cast<QTabWidget*>(ui().widget(w, "?SHEET"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->count(), 2);
    // Each tab shows its caption with the first letter no other control holds.
    EXPECT_EQ(sheet->tabText(1).toStdString(), "&Commercial");
    w.setText("?T1", "Retail ");
    EXPECT_EQ(sheet->tabText(0).toStdString(), "&Retail ");
    w.setBackground("?T2", win::rgb(218, 165, 32));
    w.setFont("?T2", win::Font{.weight = win::kWeightBold, .colour = win::colours::Blue});
    auto* bar = static_cast<detail::ColourTabBar*>(sheet->tabBar());
    EXPECT_EQ(bar->tabBackground(1), QColor(218, 165, 32));
    EXPECT_TRUE(bar->tabBold(1));
    w.hide("?T1");
    EXPECT_FALSE(sheet->isTabVisible(0));
    // Choosing the tab in the model brings it to the front; the user's tab change comes back.
    w.select("?ON2");
    EXPECT_EQ(sheet->currentIndex(), 1);
    w.unhide("?T1");
    drain(w);
    sheet->setCurrentIndex(0);
    EXPECT_EQ(w.choice("?SHEET"), 1);
    const auto ev = drain(w);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, win::events::NewSelection);
    // A disabled tab cannot be chosen: the sheet goes back to the model's choice.
    w.disable("?T2");
    sheet->setCurrentIndex(1);
    EXPECT_EQ(w.choice("?SHEET"), 1);
}

// A click on a tab leaves the keyboard on the strip, where the arrow keys walk it; the strip
// stays one Tab stop.
TEST_F(QtUiTest, AClickOnATabLeavesTheKeyboardOnTheStrip) {
    Shown s({{.kind = ControlKind::Entry, .label = "?WEIGHT"},
             {.kind = ControlKind::Sheet, .label = "?SHEET"},
             {.kind = ControlKind::Tab, .label = "?T1", .text = "Retail", .parent = "?SHEET"},
             {.kind = ControlKind::Tab, .label = "?T2", .text = "Commercial", .parent = "?SHEET"},
             {.kind = ControlKind::Tab, .label = "?T3", .text = "Other", .parent = "?SHEET"}});
    win::Window& w = s.window();
    QWidget* weight = ui().widget(w, "?WEIGHT");
    ASSERT_TRUE(keyboardTo(weight));
    QTabBar* bar = nullptr;
    for (QTabBar* b : ui().widget(w, "?SHEET")->findChildren<QTabBar*>()) {
        if (b->isVisible()) {
            bar = b;
        }
    }
    ASSERT_NE(bar, nullptr);
    const QPoint at = bar->tabRect(1).center();
    // What the desktop does on a real press: Qt gives a synthesised one no focus itself.
    if ((bar->focusPolicy() & Qt::ClickFocus) != 0) {
        bar->setFocus(Qt::MouseFocusReason);
    }
    testkit::leftClick(bar, at);
    pump();
    EXPECT_EQ(w.choice("?SHEET"), 2);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(QApplication::focusWidget() == bar ||
                bar->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->metaObject()->className();
    EXPECT_EQ(w.focus(), w.id("?SHEET"));
    EXPECT_NE(bar->focusPolicy() & Qt::TabFocus, 0);
}

// A tab the window has disabled looks disabled, also one the window has given a colour of
// its own (the class tabs' black captions).
TEST_F(QtUiTest, ADisabledTabLooksDisabledWhateverItsColours) {
    Shown s({{.kind = ControlKind::Sheet, .label = "?SHEET"},
             {.kind = ControlKind::Tab, .label = "?T1", .text = "Regular", .parent = "?SHEET"},
             {.kind = ControlKind::Tab, .label = "?T2", .text = "Cubic", .parent = "?SHEET"}});
    win::Window& w = s.window();
    w.setFont("?T2", win::Font{.colour = win::colours::Black});
    auto* sheet = qobject_cast<QTabWidget*>(ui().widget(w, "?SHEET"));
    ASSERT_NE(sheet, nullptr);
    QTabBar* bar = sheet->tabBar();
    pump();
    const QRect tab = bar->tabRect(1);
    const QImage enabled = bar->grab(tab).toImage();
    w.disable("?T2");
    pump();
    EXPECT_FALSE(bar->isTabEnabled(1));
    EXPECT_NE(bar->grab(tab).toImage(), enabled) << "the disabled tab is drawn as an enabled one";
}

// A prompt that names the field after it takes a letter; a new text shows at once, with the
// letter it takes then.
TEST_F(QtUiTest, APromptShowsItsNewTextWithItsLetter) {
    Shown s({{.kind = ControlKind::Prompt, .label = "?HEAD", .text = "Commercial Base"},
             {.kind = ControlKind::Entry, .label = "?WEIGHT", .picture = "@n9.4"},
             {.kind = ControlKind::Button, .label = "?RESET", .text = "Reset"}});
    win::Window& w = s.window();
    auto* label = qobject_cast<QLabel*>(ui().widget(w, "?HEAD"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "&Commercial Base");
    // The button chose its R before the prompt chooses.
    w.setText("?HEAD", "Retail Ground");
    EXPECT_EQ(label->text().toStdString(), "R&etail Ground");
    w.setText("?HEAD", "");
    EXPECT_EQ(label->text().toStdString(), "");
}

// Only "&" before a letter marks a mnemonic: the "&" of "Keys & IDs" is shown as itself, in
// every kind of caption, and "&Print" still underlines its P.
TEST_F(QtUiTest, AnAmpersandThatMarksNoMnemonicIsShownAsItself) {
    Shown s({{.kind = ControlKind::Sheet, .label = "?SHEET"},
             {.kind = ControlKind::Tab, .label = "?T1", .text = "Keys & IDs", .parent = "?SHEET"},
             {.kind = ControlKind::Group, .label = "?G", .text = "Keys & IDs", .parent = "?T1"},
             {.kind = ControlKind::Radio, .label = "?R", .text = "Keys & IDs", .parent = "?G"},
             {.kind = ControlKind::Check, .label = "?C", .text = "A && B", .parent = "?G"},
             {.kind = ControlKind::Button, .label = "?B", .text = "&Print", .parent = "?G"},
             {.kind = ControlKind::Prompt, .label = "?P", .text = "Rock & Roll"}});
    win::Window& w = s.window();
    auto* sheet = qobject_cast<QTabWidget*>(ui().widget(w, "?SHEET"));
    ASSERT_NE(sheet, nullptr);
    // Each takes the first letter of its caption that the ones before it left free.
    EXPECT_EQ(sheet->tabText(0).toStdString(), "&Keys && IDs");
    EXPECT_EQ(qobject_cast<QGroupBox*>(ui().widget(w, "?G"))->title().toStdString(),
              "K&eys && IDs");
    EXPECT_EQ(qobject_cast<QAbstractButton*>(ui().widget(w, "?R"))->text().toStdString(),
              "Ke&ys && IDs");
    EXPECT_EQ(qobject_cast<QAbstractButton*>(ui().widget(w, "?C"))->text().toStdString(),
              "&A && B");
    EXPECT_EQ(qobject_cast<QAbstractButton*>(ui().widget(w, "?B"))->text().toStdString(), "&Print");
    EXPECT_EQ(qobject_cast<QLabel*>(ui().widget(w, "?P"))->text().toStdString(), "Rock & Roll");
}

TEST_F(QtUiTest, ClicksAndTypingReachTheModel) {
    Shown s({{.kind = ControlKind::Check, .label = "?CHK", .text = "&Balloon"},
             {.kind = ControlKind::Entry, .label = "?AMT", .picture = "@n7.2"},
             {.kind = ControlKind::Button, .label = "?GO", .text = "Go"}});
    win::Window& w = s.window();
    qobject_cast<QCheckBox*>(ui().widget(w, "?CHK"))->click();
    EXPECT_EQ(w.value("?CHK").real(), 1);
    auto ev = drain(w);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, win::events::Accepted);
    EXPECT_EQ(ev[0].control, w.id("?CHK"));

    auto* edit = qobject_cast<QLineEdit*>(ui().widget(w, "?AMT"));
    edit->setFocus();
    edit->setText("12.5");
    edit->setModified(true);
    emit edit->editingFinished();
    EXPECT_DOUBLE_EQ(w.value("?AMT").real(), 12.5);
    EXPECT_EQ(edit->text().toStdString(), "12.50");  // shown again through the picture
    ev = drain(w);
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().code, win::events::Accepted);
    EXPECT_EQ(ev.back().control, w.id("?AMT"));

    // The procedure's value and a disabled control.
    w.setValue("?AMT", win::Value(7));
    EXPECT_EQ(edit->text().toStdString(), "7.00");
    w.disable("?GO");
    EXPECT_FALSE(ui().widget(w, "?GO")->isEnabled());
}

// Keys as the user presses them on the widget (they go on to its window when it leaves them).
void typeKeys(QWidget* to, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(to, &press);
    }
}
void pressKey(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &release);
}
// The edit line the user types into: the entry itself, or a spin box's own.
QLineEdit* editLineOf(QWidget* field) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    return edit != nullptr ? edit : field->findChild<QLineEdit*>();
}
std::vector<win::EventCode> codes(const std::vector<win::Event>& events) {
    std::vector<win::EventCode> out;
    for (const win::Event& e : events) {
        if (e.code != win::events::Selected) {
            out.push_back(e.code);
        }
    }
    return out;
}

TEST_F(QtUiTest, AnEntryTakesWhatItsPictureReadsAndItsEnterOnce) {
    Shown s({{.kind = ControlKind::Entry, .label = "?AMT", .picture = "@n7.2"},
             {.kind = ControlKind::Entry, .label = "?ZIP", .picture = "@s5"}});
    win::Window& w = s.window();
    auto* amount = qobject_cast<QLineEdit*>(ui().widget(w, "?AMT"));
    auto* zip = qobject_cast<QLineEdit*>(ui().widget(w, "?ZIP"));
    amount->setFocus();
    pump();
    drain(w);
    // What does not read as a number reaches the reader whole, to be refused by its text: a
    // letter dropped on the way made "1e308" another number, 1308.
    for (const char* typed : {"1e308", "1a,5e", "1,5"}) {
        amount->selectAll();
        typeKeys(amount, typed);
        EXPECT_EQ(amount->text().toStdString(), typed);
        pressKey(amount, Qt::Key_Return);
        EXPECT_EQ(codes(drain(w)), std::vector<win::EventCode>{win::events::Refused}) << typed;
        EXPECT_EQ(amount->text().toStdString(), typed);  // kept for correction
        EXPECT_NE(w.refusal("?AMT").find(std::string("\"") + typed + "\""), std::string::npos)
            << w.refusal("?AMT");
    }
    amount->selectAll();
    typeKeys(amount, "2.5");
    pressKey(amount, Qt::Key_Return);
    EXPECT_EQ(codes(drain(w)), std::vector<win::EventCode>{win::events::Accepted});
    EXPECT_EQ(amount->text().toStdString(), "2.50");
    EXPECT_EQ(zip->maxLength(), 5);
}

// A default button's Enter is the window's before the field sees it: what was typed in the
// field is ended first, refused in words that name the field before the button is pressed,
// never lost with the box it was typed into.
TEST_F(QtUiTest, ADefaultButtonsEnterEndsWhatWasTypedInTheFieldFirst) {
    Shown s({{.kind = ControlKind::Prompt, .label = "?P1", .text = "&Zone"},
             {.kind = ControlKind::Spin,
              .label = "?ZONE",
              .picture = "@n2",
              .value = win::Value(4),
              .range = {.low = 0, .high = 9, .step = 1}},
             {.kind = ControlKind::Prompt, .label = "?P2", .text = "Amount:"},
             {.kind = ControlKind::Entry, .label = "?AMT", .picture = "@n7.2"},
             {.kind = ControlKind::Button,
              .label = "?GO",
              .text = "&Go",
              .key = {win::KeyCode::Enter, win::NoModifier}}});
    win::Window& w = s.window();
    struct Case {
        const char* field;
        const char* typed;
        const char* refusal;
        const char* taken;
    };
    const Case cases[] = {
        {"?ZONE", "12", "Zone: \"12\" is outside the range 0 to 9.", "7"},
        {"?AMT", "1,5", "Amount: \"1,5\" is not a number", "2.5"},
    };
    QWidget* top = ui().widget(w, "?AMT")->window();
    QShortcut* enter = nullptr;
    for (QShortcut* sc : top->findChildren<QShortcut*>()) {
        if (sc->key() == QKeySequence(Qt::Key_Return) || sc->key() == QKeySequence(Qt::Key_Enter)) {
            enter = sc;
        }
    }
    ASSERT_NE(enter, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QWidget* field = ui().widget(w, c.field);
        QLineEdit* edit = editLineOf(field);
        field->setFocus();
        pump();
        drain(w);
        edit->selectAll();
        typeKeys(field, c.typed);
        Q_EMIT enter->activated();
        const std::vector<win::Event> events = drain(w);
        ASSERT_EQ(codes(events),
                  (std::vector<win::EventCode>{win::events::Refused, win::events::Accepted}));
        EXPECT_EQ(events[0].control, w.id(c.field));
        EXPECT_EQ(events[1].control, w.id("?GO"));
        EXPECT_EQ(w.refusal(c.field).rfind(c.refusal, 0), 0U) << w.refusal(c.field);
        EXPECT_EQ(edit->text().toStdString(), c.typed);
        // The next text typed after Select-All replaces the refused one.
        edit->selectAll();
        typeKeys(field, c.taken);
        Q_EMIT enter->activated();
        EXPECT_EQ(codes(drain(w)),
                  (std::vector<win::EventCode>{win::events::Accepted, win::events::Accepted}));
        EXPECT_EQ(w.refusal(c.field), "");
        EXPECT_DOUBLE_EQ(w.value(c.field).real(), std::stod(c.taken));
    }
}

// Enter ends a value: the field keeps the keyboard with its whole text selected, so that the
// next value typed replaces it. An entry kept its caret after the text the picture showed
// back: "2" Enter became "2.0000", and a 3 typed then read "2.00003"; a full ZIP Code took no
// next digit at all. A refused text stays selected too, and Select-All and the next text
// replace it.
TEST_F(QtUiTest, AfterEnterTheNextTextTypedReplacesTheValue) {
    Shown s({{.kind = ControlKind::Entry, .label = "?WEIGHT", .picture = "@n9.4"},
             {.kind = ControlKind::Entry, .label = "?ZIP", .picture = "@s5"},
             {.kind = ControlKind::Entry, .label = "?DATE", .picture = "@d2"},
             {.kind = ControlKind::Spin,
              .label = "?ZONE",
              .picture = "@n2",
              .value = win::Value(4),
              .range = {.low = 0, .high = 9, .step = 1}}});
    win::Window& w = s.window();
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;  // as the picture shows it back
        const char* next;
        const char* refused;  // nullptr: the picture reads every text it takes
    };
    const Case cases[] = {
        {"?WEIGHT", "2", "2.0000", "3", "99999999"},
        {"?ZIP", "60601", "60601", "10001", nullptr},
        {"?DATE", "9/6/2014", "09/06/2014", "12/15/2016", "13/45/2014"},
        {"?ZONE", "6", "6", "5", "12"},
    };
    const auto enter = [&](QWidget* field, const QString& text) {
        typeKeys(field, text);
        pressKey(field, Qt::Key_Return);
        pump();
    };
    const auto wholeSelected = [](const QLineEdit* edit) {
        return edit->hasSelectedText() && edit->selectedText() == edit->text();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QWidget* field = ui().widget(w, c.field);
        QLineEdit* edit = editLineOf(field);
        // A click puts the caret where it landed; the user clears the field himself.
        field->setFocus(Qt::MouseFocusReason);
        pump();
        edit->clear();
        drain(w);
        enter(field, c.typed);
        EXPECT_EQ(codes(drain(w)), std::vector<win::EventCode>{win::events::Accepted});
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_TRUE(wholeSelected(edit)) << edit->selectedText().toStdString();
        typeKeys(field, c.next);
        EXPECT_EQ(edit->text().toStdString(), c.next);
        pressKey(field, Qt::Key_Return);
        EXPECT_EQ(codes(drain(w)), std::vector<win::EventCode>{win::events::Accepted});
        if (c.refused == nullptr) {
            continue;
        }
        // Refused, Enter, Select-All, the next text: it replaces the refused one.
        enter(field, c.refused);
        EXPECT_EQ(codes(drain(w)), std::vector<win::EventCode>{win::events::Refused});
        EXPECT_EQ(edit->text().toStdString(), c.refused);
        EXPECT_TRUE(wholeSelected(edit));
        QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
        QApplication::sendEvent(edit, &all);
        enter(field, c.typed);
        EXPECT_EQ(codes(drain(w)), std::vector<win::EventCode>{win::events::Accepted});
        EXPECT_EQ(w.refusal(c.field), "");
        EXPECT_EQ(edit->text().toStdString(), c.shown);
    }
}

// A count of "@n2" showed " 0", a full field: typed after its "0", "20" left nothing and
// after a BackSpace only "2". Every entry and spin box takes what its picture allows wherever
// the caret stands.
TEST_F(QtUiTest, DigitsTypedAtTheEndOfAFieldAllReachIt) {
    Shown s(
        {{.kind = ControlKind::Entry, .label = "?COUNT", .picture = "@n2", .value = win::Value(0)},
         {.kind = ControlKind::Spin,
          .label = "?OUNCES",
          .picture = "@n2",
          .value = win::Value(0),
          .range = {.low = 0, .high = 15, .step = 1}}});
    win::Window& w = s.window();
    for (const char* label : {"?COUNT", "?OUNCES"}) {
        SCOPED_TRACE(label);
        QWidget* field = ui().widget(w, label);
        QLineEdit* edit = editLineOf(field);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text().toStdString(), "0");
        field->setFocus();
        pump();
        edit->end(false);
        typeKeys(field, "12");
        EXPECT_EQ(edit->text().toStdString(), "012");
        pressKey(field, Qt::Key_Return);

        drain(w);
        EXPECT_DOUBLE_EQ(w.value(label).real(), 12);
        EXPECT_EQ(edit->text().toStdString(), "12");
        edit->end(false);
        pressKey(field, Qt::Key_Backspace);
        typeKeys(field, "4");
        EXPECT_EQ(edit->text().toStdString(), "14");
        pressKey(field, Qt::Key_Return);
        drain(w);
        EXPECT_DOUBLE_EQ(w.value(label).real(), 14);
    }
}

// The arrow keys walk an option's radios and choose each one they come to (the calendar's days
// showed a focus box on a day that was not chosen, and Save kept the old one).
TEST_F(QtUiTest, TheArrowKeysChooseTheRadioTheyComeTo) {
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "round");
        Shown s({{.kind = ControlKind::Option, .label = "?DAYS"},
                 {.kind = ControlKind::Radio,
                  .label = "?D1",
                  .text = "1",
                  .parent = "?DAYS",
                  .flat = flat},
                 {.kind = ControlKind::Radio,
                  .label = "?D2",
                  .text = "2",
                  .parent = "?DAYS",
                  .flat = flat},
                 {.kind = ControlKind::Radio,
                  .label = "?D3",
                  .text = "3",
                  .parent = "?DAYS",
                  .flat = flat}});
        win::Window& w = s.window();
        w.setChoice("?DAYS", 1);
        QWidget* first = ui().widget(w, "?D1");
        first->setFocus();
        pump();
        drain(w);
        pressKey(first, Qt::Key_Right);
        EXPECT_EQ(w.choice("?DAYS"), 2);
        EXPECT_TRUE(ui().widget(w, "?D2")->hasFocus());
        EXPECT_EQ(codes(drain(w)), std::vector<win::EventCode>{win::events::Accepted});
        pressKey(ui().widget(w, "?D2"), Qt::Key_Down);
        pressKey(ui().widget(w, "?D3"), Qt::Key_Down);  // the last keeps the keyboard
        EXPECT_EQ(w.choice("?DAYS"), 3);
        pressKey(ui().widget(w, "?D3"), Qt::Key_Up);
        EXPECT_EQ(w.choice("?DAYS"), 2);
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(ui().widget(w, "?D2"))->isChecked());
    }
}

// An option's radios are one Tab stop, its chosen radio; the arrow keys walk the others.
// Radios that stand in a grid (a week of days to a row) go a row up or down with Up and Down,
// one by one with Left and Right.
TEST_F(QtUiTest, AnOptionIsOneTabStopAndItsGridIsWalkedByRows) {
    std::vector<win::ControlDef> defs = {
        {.kind = ControlKind::Entry, .label = "?BEFORE", .at = {5, 5, 40, 12}},
        {.kind = ControlKind::Option, .label = "?DAYS", .at = {5, 20, 120, 60}},
    };
    for (int i = 0; i < 6; ++i) {
        win::ControlDef radio{.kind = ControlKind::Radio,
                              .label = "?D" + std::to_string(i + 1),
                              .text = std::to_string(i + 1),
                              .parent = "?DAYS",
                              .flat = true};
        radio.at = {10 + 30 * (i % 3), 30 + 20 * (i / 3), 25, 14};
        defs.push_back(radio);
    }
    defs.push_back({.kind = ControlKind::Entry, .label = "?AFTER", .at = {5, 90, 40, 12}});
    Shown s(defs);
    win::Window& w = s.window();
    w.setChoice("?DAYS", 2);
    pump();
    QWidget* before = ui().widget(w, "?BEFORE");
    ASSERT_TRUE(keyboardTo(before));
    pressKey(before, Qt::Key_Tab);
    EXPECT_TRUE(ui().widget(w, "?D2")->hasFocus());  // the chosen radio, not the first
    pressKey(ui().widget(w, "?D2"), Qt::Key_Tab);
    EXPECT_TRUE(ui().widget(w, "?AFTER")->hasFocus());  // the other radios are no stops
    pressKey(ui().widget(w, "?AFTER"), Qt::Key_Backtab);
    EXPECT_TRUE(ui().widget(w, "?D2")->hasFocus());
    struct Step {
        int key;
        int chosen;
    };
    const Step steps[] = {
        {Qt::Key_Down, 5},  {Qt::Key_Left, 4}, {Qt::Key_Up, 1},   {Qt::Key_Up, 1},
        {Qt::Key_Right, 2}, {Qt::Key_Down, 5}, {Qt::Key_Down, 6},  // no row below: the next
    };
    for (const Step& st : steps) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        pressKey(at, st.key);
        EXPECT_EQ(w.choice("?DAYS"), st.chosen) << st.key;
        EXPECT_TRUE(ui().widget(w, "?D" + std::to_string(st.chosen))->hasFocus()) << st.key;
    }
}

// Radios numbered down their columns (the zones of a periodicals window) go across with Left
// and Right, down with Down; past the end of a row the order goes on.
TEST_F(QtUiTest, ARadioGridNumberedByColumnsIsWalkedAcrossAndDown) {
    std::vector<win::ControlDef> defs = {
        {.kind = ControlKind::Option, .label = "?ZONES", .at = {5, 5, 120, 60}},
    };
    for (int i = 0; i < 6; ++i) {
        win::ControlDef radio{.kind = ControlKind::Radio,
                              .label = "?Z" + std::to_string(i + 1),
                              .text = std::to_string(i + 1),
                              .parent = "?ZONES"};
        radio.at = {10 + 35 * (i / 2), 15 + 20 * (i % 2), 30, 14};
        defs.push_back(radio);
    }
    Shown s(defs);
    win::Window& w = s.window();
    w.setChoice("?ZONES", 1);
    QWidget* first = ui().widget(w, "?Z1");
    ASSERT_TRUE(keyboardTo(first));
    const std::pair<int, int> steps[] = {
        {Qt::Key_Right, 3}, {Qt::Key_Down, 4},  {Qt::Key_Left, 2},  {Qt::Key_Up, 1},
        {Qt::Key_Right, 3}, {Qt::Key_Right, 5}, {Qt::Key_Right, 6},  // the end of the row
    };
    for (const auto& [key, chosen] : steps) {
        pressKey(QApplication::focusWidget(), key);
        EXPECT_EQ(w.choice("?ZONES"), chosen) << key;
    }
}

// The control that has the keyboard shows it in a mark that can be seen: a gold tab showed it
// only as a darker gold, a shell's flat tool button not at all (Space started a program).
TEST_F(QtUiTest, TheControlWithTheKeyboardShowsAMarkThatCanBeSeen) {
    Shown s({{.kind = ControlKind::Sheet, .label = "?S"},
             {.kind = ControlKind::Tab,
              .label = "?T1",
              .text = "Retail",
              .parent = "?S",
              .background = win::rgb(255, 204, 0)},
             {.kind = ControlKind::Tab, .label = "?T2", .text = "Commercial", .parent = "?S"},
             {.kind = ControlKind::Button, .label = "?TOOL", .text = "TariffDesk", .flat = true},
             {.kind = ControlKind::Entry, .label = "?ELSEWHERE"}});
    win::Window& w = s.window();
    ui().topWidget(w)->activateWindow();
    pump();
    QWidget* elsewhere = ui().widget(w, "?ELSEWHERE");
    const QColor mark = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const auto marked = [&](QWidget* widget) {
        const QImage i = widget->grab().toImage();
        int n = 0;
        for (int y = 0; y < i.height(); ++y) {
            for (int x = 0; x < i.width(); ++x) {
                n += i.pixelColor(x, y) == mark ? 1 : 0;
            }
        }
        return n;
    };
    for (QWidget* widget : {static_cast<QWidget*>(ui().widget(w, "?S")->findChild<QTabBar*>()),
                            ui().widget(w, "?TOOL")}) {
        SCOPED_TRACE(widget->metaObject()->className());
        elsewhere->setFocus(Qt::TabFocusReason);
        pump();
        const int without = marked(widget);
        widget->setFocus(Qt::TabFocusReason);
        pump();
        ASSERT_TRUE(widget->hasFocus());
        EXPECT_GT(marked(widget), without + 20) << "no mark that can be seen";
    }
}

TEST_F(QtUiTest, AMaskedEntryShowsBulletsAndHoldsTheTypedText) {
    Shown s({{.kind = ControlKind::Entry, .label = "?PASSWORD", .masked = true},
             {.kind = ControlKind::Entry, .label = "?USER"}});
    win::Window& w = s.window();
    auto* password = qobject_cast<QLineEdit*>(ui().widget(w, "?PASSWORD"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(qobject_cast<QLineEdit*>(ui().widget(w, "?USER"))->echoMode(), QLineEdit::Normal);
    password->setText("s3cret");
    password->setModified(true);
    emit password->editingFinished();
    EXPECT_EQ(w.value("?PASSWORD").text(), "s3cret");
}

TEST_F(QtUiTest, PlacedControlsStandAtTheirDialogUnits) {
    Shown s({{.kind = ControlKind::Group, .label = "?G", .at = {20, 30, 100, 60}},
             {.kind = ControlKind::Button,
              .label = "?B",
              .text = "B",
              .at = {30, 50, 40, 14},
              .parent = "?G"},
             {.kind = ControlKind::Prompt, .label = "?P", .text = "&Name:", .at = {5, 5, 40, 10}},
             {.kind = ControlKind::Entry, .label = "?NAME", .at = {50, 5, 60, 10}}},
            {.width = 200, .height = 100});
    win::Window& w = s.window();
    pump();
    const auto [du, dv] = ui().dialogUnit(w);
    EXPECT_GT(du, 0.5);
    QWidget* b = ui().widget(w, "?B");
    QWidget* top = ui().topWidget(w);
    const QPoint inWindow = b->mapTo(top, QPoint(0, 0));
    EXPECT_NEAR(inWindow.x(), 30 * du, 1.5);
    EXPECT_NEAR(inWindow.y(), 50 * dv, 1.5);
    EXPECT_NEAR(b->width(), 40 * du, 1.5);
    EXPECT_GE(top->width(), static_cast<int>(200 * du) - 1);
    // A prompt's mnemonic names the field after it.
    EXPECT_EQ(qobject_cast<QLabel*>(ui().widget(w, "?P"))->buddy(), ui().widget(w, "?NAME"));
    // Moving a control in the model moves its widget.
    w.setPosition("?B", 60, 70);
    pump();
    EXPECT_NEAR(b->mapTo(top, QPoint(0, 0)).x(), 60 * du, 1.5);
}

TEST_F(QtUiTest, MenuItemsAreAcceptedAndFollowHideAndDisable) {
    Shown s({{.kind = ControlKind::Menu, .label = "?FILEMENU", .text = "&File"},
             {.kind = ControlKind::Item,
              .label = "?FILEOPENSTEELYARD",
              .text = "Open &Steelyard",
              .parent = "?FILEMENU"},
             {.kind = ControlKind::Separator, .parent = "?FILEMENU"},
             {.kind = ControlKind::Item, .label = "?EXIT", .text = "E&xit", .parent = "?FILEMENU"},
             {.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close"}});
    win::Window& w = s.window();
    QAction* open = ui().action(w, "?FILEOPENSTEELYARD");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text().toStdString(), "Open &Steelyard");
    open->trigger();
    auto ev = drain(w);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].code, win::events::Accepted);
    EXPECT_EQ(ev[0].control, w.id("?FILEOPENSTEELYARD"));
    w.hide("?FILEOPENSTEELYARD");
    EXPECT_FALSE(open->isVisible());
    w.disable("?EXIT");
    EXPECT_FALSE(ui().action(w, "?EXIT")->isEnabled());
    w.setText("?FILEMENU", "&Datei");
    EXPECT_EQ(ui().action(w, "?FILEMENU")->text().toStdString(), "&Datei");
    // A menu left with nothing to choose leaves the menu bar, and comes back with an item.
    QAction* menu = ui().action(w, "?FILEMENU");
    EXPECT_TRUE(menu->isVisible());
    w.hide("?EXIT");
    EXPECT_FALSE(menu->isVisible());
    w.unhide("?FILEOPENSTEELYARD");
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(QtUiTest, AMenuWithoutItemsIsNotOnTheMenuBar) {
    Shown s(
        {{.kind = ControlKind::Menu, .label = "?FILEMENU", .text = "&File"},
         {.kind = ControlKind::Item, .label = "?EXIT", .text = "E&xit", .parent = "?FILEMENU"},
         {.kind = ControlKind::Menu, .label = "?HELPMENU", .text = "&Help"},
         {.kind = ControlKind::Menu, .label = "?UPDATE", .text = "&Update", .parent = "?HELPMENU"},
         {.kind = ControlKind::Item,
          .label = "?NOTHING",
          .text = "&Nothing",
          .parent = "?UPDATE",
          .hidden = true}});
    win::Window& w = s.window();
    EXPECT_TRUE(ui().action(w, "?FILEMENU")->isVisible());
    EXPECT_FALSE(ui().action(w, "?HELPMENU")->isVisible());
    EXPECT_FALSE(ui().action(w, "?UPDATE")->isVisible());
}

TEST_F(QtUiTest, AWindowWithoutAnIconOfItsOwnCarriesTheProgramsIcon) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon(pixmap));
    for (const char* name : {"", "~Quillmark.Ico", "scale", "today"}) {
        Shown s({{.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close"}});
        s.window().setWindowIcon(name);
        const QIcon shown = ui().topWidget(s.window())->windowIcon();
        EXPECT_FALSE(shown.isNull()) << name;
        const bool program = shown.pixmap(16, 16).toImage() == pixmap.toImage();
        EXPECT_EQ(program, std::string(name) != "today") << name;
    }
    QApplication::setWindowIcon(before);
}

TEST_F(QtUiTest, PanelsCreatedWhileTheWindowRunsAppearOnTheirTab) {
    Shown s({{.kind = ControlKind::Sheet, .label = "?SHEET", .at = {0, 0, 200, 120}},
             {.kind = ControlKind::Tab, .label = "?TAB1", .text = "Retail", .parent = "?SHEET"},
             {.kind = ControlKind::Prompt,
              .label = "?P",
              .text = "x",
              .at = {10, 30, 20, 10},
              .parent = "?TAB1"}},
            {.width = 220, .height = 140});
    win::Window& w = s.window();
    pump();
    const win::ControlId panel = w.create(ControlKind::Panel, "?TAB1");
    w.setRect(panel, {5, 20, 100, 40});
    w.setFill(panel, win::rgb(227, 227, 227));
    QWidget* made = ui().widget(w, panel);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->isVisible());  // created hidden
    w.unhide(panel);
    pump();
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(made->parentWidget(), ui().widget(w, "?TAB1"));
    const auto [du, dv] = ui().dialogUnit(w);
    EXPECT_NEAR(made->mapTo(ui().topWidget(w), QPoint(0, 0)).y(), 20 * dv, 1.5);
    EXPECT_NEAR(made->width(), 100 * du, 1.5);
}

TEST_F(QtUiTest, TypingIntoAnImmediateFieldReportsEachEdit) {
    Shown s({{.kind = ControlKind::Entry,
              .label = "?NWEIGHTINPUT",
              .picture = "@n7.2",
              .immediate = true}});
    win::Window& w = s.window();
    auto* edit = qobject_cast<QLineEdit*>(ui().widget(w, "?NWEIGHTINPUT"));
    edit->setFocus();
    drain(w);
    edit->clear();
    for (const QChar ch : QString("2.5")) {  // three key presses, as typed
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_DOUBLE_EQ(w.value("?NWEIGHTINPUT").real(), 2.5);
    int selections = 0;
    for (const win::Event& e : drain(w)) {
        selections += e.code == win::events::NewSelection ? 1 : 0;
    }
    EXPECT_EQ(selections, 3);
}

TEST_F(QtUiTest, ControlsWithoutCoordinatesGoIntoTheirContainersGrid) {
    Shown s({{.kind = ControlKind::String,
              .label = "?TITLE",
              .text = "606 -- CHICAGO IL",
              .cell = {0, 0, 1, 2}},
             {.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close", .cell = {2, 0}},
             {.kind = ControlKind::Button, .label = "?PRINT", .text = "Print", .cell = {2, 1}},
             {.kind = ControlKind::Group, .label = "?G", .text = "Options", .cell = {1, 0, 1, 2}},
             // Not a last row of buttons only, which would stand apart from the grid.
             {.kind = ControlKind::Entry, .label = "?NOTE", .cell = {3, 0, 1, 2}},
             {.kind = ControlKind::Check, .label = "?A", .text = "A", .parent = "?G"},
             {.kind = ControlKind::Check, .label = "?B", .text = "B", .parent = "?G"}});
    win::Window& w = s.window();
    pump();
    auto* grid = qobject_cast<QGridLayout*>(ui().widget(w, "?TITLE")->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(ui().widget(w, "?PRINT")), &row, &column, &rowSpan,
                          &columnSpan);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    grid->getItemPosition(grid->indexOf(ui().widget(w, "?TITLE")), &row, &column, &rowSpan,
                          &columnSpan);
    EXPECT_EQ(columnSpan, 2);
    // Inside the group, children without a cell follow one another down.
    auto* inner = qobject_cast<QGridLayout*>(ui().widget(w, "?G")->layout());
    ASSERT_NE(inner, nullptr);
    grid = inner;
    grid->getItemPosition(grid->indexOf(ui().widget(w, "?B")), &row, &column, &rowSpan,
                          &columnSpan);
    EXPECT_EQ(row, 1);
    EXPECT_LT(ui().widget(w, "?TITLE")->y(), ui().widget(w, "?CLOSE")->y());
}

// Every kind of control on one window, drawn: nothing is left out or fails to draw.
TEST_F(QtUiTest, SmokeAWindowWithEveryKindOfControlDraws) {
    rt::Queue<Row> q;
    for (int i = 1; i <= 4; ++i) {
        q.add(Row{i * 1.25, rt::FixedText<10>(i % 2 == 0 ? "LTR" : "FLAT")});
    }
    const win::Colour gold = win::rgb(218, 165, 32);
    Shown s(
        {{.kind = ControlKind::Menu, .label = "?FILEMENU", .text = "&File"},
         {.kind = ControlKind::Item, .label = "?EXIT", .text = "E&xit", .parent = "?FILEMENU"},
         {.kind = ControlKind::Prompt, .label = "?PRMP", .text = "&Weight:", .at = {6, 6, 40, 10}},
         {.kind = ControlKind::Entry,
          .label = "?W",
          .at = {48, 5, 50, 12},
          .picture = "@n7.2",
          .value = win::Value(2.5)},
         {.kind = ControlKind::Spin,
          .label = "?Z",
          .at = {104, 5, 40, 12},
          .value = win::Value(4),
          .range = {.low = 0, .high = 9}},
         {.kind = ControlKind::Check, .label = "?C", .text = "&Balloon", .at = {150, 6, 60, 10}},
         {.kind = ControlKind::Sheet, .label = "?SHEET", .at = {4, 22, 240, 110}},
         {.kind = ControlKind::Tab, .label = "?T1", .text = "Retail", .parent = "?SHEET"},
         {.kind = ControlKind::Tab, .label = "?T2", .text = "Commercial", .parent = "?SHEET"},
         {.kind = ControlKind::Option,
          .label = "?OPT",
          .text = "Piece",
          .at = {10, 40, 90, 50},
          .parent = "?T1"},
         {.kind = ControlKind::Radio,
          .label = "?R1",
          .text = "Letter",
          .at = {16, 52, 60, 10},
          .parent = "?OPT"},
         {.kind = ControlKind::Radio,
          .label = "?R2",
          .text = "Flat",
          .at = {16, 64, 60, 10},
          .parent = "?OPT",
          .background = gold},
         {.kind = ControlKind::List,
          .label = "?LIST",
          .at = {106, 40, 132, 86},
          .parent = "?T1",
          .format = {.columns = {{.field = 2, .heading = "Code", .width = 40},
                                 {.field = 1,
                                  .heading = "Per\nPiece",
                                  .width = 40,
                                  .align = win::Align::Right,
                                  .picture = "@n6.2"},
                                 {.field = 0, .width = 10, .constant = "+"}},
                     .groups = {{.heading = "Retail", .firstColumn = 1, .columns = 2}}}},
         {.kind = ControlKind::Box,
          .label = "?BOX",
          .at = {10, 94, 90, 14},
          .parent = "?T1",
          .fill = gold,
          .lineColour = win::colours::Black},
         {.kind = ControlKind::String,
          .label = "?POSTAGE",
          .text = "$ 7.50",
          .at = {14, 96, 80, 10},
          .parent = "?T1",
          .font = {.weight = win::kWeightBold, .colour = win::colours::Blue}},
         {.kind = ControlKind::Line,
          .label = "?LINE",
          .at = {4, 136, 240, 0},
          .lineColour = win::colours::Grey},
         {.kind = ControlKind::Panel,
          .label = "?PANEL",
          .at = {4, 140, 120, 16},
          .fill = win::colours::Black},
         {.kind = ControlKind::String,
          .label = "?READING",
          .text = "3 lb 4.5 oz",
          .at = {8, 143, 110, 10},
          .font = {.colour = win::colours::Lime}},
         {.kind = ControlKind::Button,
          .label = "?CLOSE",
          .text = "&Close",
          .at = {190, 140, 54, 16},
          .icon = "Select.gif"},
         {.kind = ControlKind::Image,
          .label = "?IMG",
          .at = {170, 140, 16, 16},
          .icon = "today.gif"},
         {.kind = ControlKind::Text,
          .label = "?DIAG",
          .text = "The device at COM1, does not respond.",
          .at = {130, 160, 114, 20}}},
        {.width = 250, .height = 185});
    win::Window& w = s.window();
    w.setSource("?LIST",
                win::queueSource<Row>(q, {win::field(&Row::price), win::field(&Row::code)}));
    w.setChoice("?OPT", 2);
    w.setBackground("?T1", gold);
    w.setFontWeight("?T1", win::kWeightBold);
    w.setSelectedRow("?LIST", 2);
    pump(100);
    QImage shot = ui().topWidget(w)->grab().toImage();
    QDir().mkpath(QM_SCREENSHOT_DIR);
    shot.save(QString(QM_SCREENSHOT_DIR) + "/controls.png");
    // The drawn window holds the colours it was given.
    auto has = [&](QColor c) {
        for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2) {
                if (QColor(shot.pixel(x, y)) == c) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(has(QColor(218, 165, 32)));
    EXPECT_TRUE(has(QColor(0, 0, 0)));
    for (const char* label : {"?PRMP", "?W", "?Z", "?C", "?SHEET", "?OPT", "?R1", "?LIST", "?BOX",
                              "?POSTAGE", "?LINE", "?PANEL", "?CLOSE", "?IMG", "?DIAG"}) {
        QWidget* widget = ui().widget(w, label);
        ASSERT_NE(widget, nullptr) << label;
        EXPECT_TRUE(widget->isVisible()) << label;
    }
    EXPECT_TRUE(has(QColor(200, 40, 40)));  // the red head of the drawn "today" image
}

TEST_F(QtUiTest, TheTimerPostsOneEventAtATime) {
    Shown s({{.kind = ControlKind::Prompt, .label = "?P"}});
    win::Window& w = s.window();
    w.setTimer(1);  // every 10 ms
    auto timers = [&w] {
        int n = 0;
        for (const win::Event& e : drain(w)) {
            n += e.code == win::events::Timer ? 1 : 0;
        }
        return n;
    };
    pump(120);
    EXPECT_EQ(timers(), 1);  // not taken in between: they do not pile up
    pump(60);
    EXPECT_EQ(timers(), 1);
    w.setTimer(0);
    pump(60);
    EXPECT_EQ(timers(), 0);
}

// Clicks the button of the first message box that shows up, after it has shown.
void answerBox(const QString& buttonText) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, buttonText] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == buttonText) {
                    poll->stop();
                    poll->deleteLater();
                    b->click();
                    return;
                }
            }
        }
    });
    poll->start(20);
}

TEST_F(QtUiTest, MessageBoxesAndTheStopDialogAreRealDialogs) {
    answerBox("&No");
    EXPECT_EQ(rt::message("Save the changes?", "TariffDesk", rt::Button::Yes | rt::Button::No,
                          rt::Icon::Question),
              rt::Button::No);
    answerBox("&End Program");
    EXPECT_EQ(showStop("Unknown rate case"), rt::StopChoice::EndProgram);
    answerBox("&Go On");
    rt::stop("Unknown rate case");  // going on returns here
    SUCCEED();
}

// A box asked for while a modal window is in front stands over that window, also before the
// modal window has the activation (a dialog that asks something as it opens).
TEST_F(QtUiTest, ABoxStandsOverTheModalWindowInFront) {
    QWidget main;
    main.show();
    QDialog modal(&main);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    pump(50);
    QApplication::setActiveWindow(nullptr);
    QWidget* owner = nullptr;
    bool seen = false;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible()) {
                seen = true;
                owner = box->parentWidget();
                poll->stop();
                poll->deleteLater();
                box->accept();
                return;
            }
        }
    });
    poll->start(20);
    rt::message("Please select a Comm Port", "Configure");
    EXPECT_TRUE(seen);
    EXPECT_EQ(owner, &modal);
}

// A box's text stands whole in the box, however long a word of it (a web address with its
// query), and what the user copies from it is the text as it was given.
TEST_F(QtUiTest, AMessageBoxShowsALongAddressWholeAndCopiesItAsItIs) {
    const std::string address =
        "https://support.quillmark.example/cgi-bin/quillmark.cfg/php/enduser/std_alp.php?"
        "p_lva=&p_li=&p_page=1&p_prod_lvl1=28&p_prod_lvl2=%7Eany%7E&p_cat_lvl1=%7Eany%7E&"
        "p_search_text=&p_new_search=1&p_search_type=3&p_sort_by=dflt";
    const std::string words = "No web browser could be started for\n" + address + "\n\nOpen it.";
    int needed = 0;
    int room = 0;
    bool selectable = false;
    QString copied;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            auto* label = box != nullptr ? box->findChild<QLabel*>("qt_msgbox_label") : nullptr;
            if (label == nullptr || !box->isVisible()) {
                continue;
            }
            poll->stop();
            poll->deleteLater();
            // The widest line the label cannot break, against the width it was given.
            needed = label->minimumSizeHint().width();
            room = label->width();
            selectable = (label->textInteractionFlags() & Qt::TextSelectableByMouse) != 0;
            // Ctrl+C: the box's shortcut for the desktop's copy key.
            for (QShortcut* key : box->findChildren<QShortcut*>()) {
                if (key->key() == QKeySequence(QKeySequence::Copy)) {
                    QMetaObject::invokeMethod(key, "activated");
                }
            }
            copied = QApplication::clipboard()->text();
            box->accept();
            return;
        }
    });
    poll->start(20);
    rt::message(words, "Search Knowledge Base", static_cast<rt::Buttons>(rt::Button::Ok),
                rt::Icon::Exclamation);
    EXPECT_GT(room, 0);
    EXPECT_LE(needed, room) << "the address is cut at the box's edge";
    EXPECT_TRUE(selectable);
    EXPECT_TRUE(copied.contains(QString::fromStdString(address))) << copied.toStdString();
}

// Escape on the first message box that shows up, after it has shown.
void escapeBox() {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box != nullptr && box->isVisible()) {
                poll->stop();
                poll->deleteLater();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &press);
                return;
            }
        }
    });
    poll->start(20);
}

// Escape never answers Yes to a question: it cancels, or says No, or takes a lone OK.
TEST_F(QtUiTest, EscapeOnAMessageBoxAnswersCancelOrNoNeverYes) {
    using rt::Button;
    struct Case {
        rt::Buttons buttons;
        Button defaultButton;
        Button escape;
    } const cases[] = {
        {Button::Yes | Button::No, Button::Yes, Button::No},
        {Button::Yes | Button::No | Button::Cancel, Button::Yes, Button::Cancel},
        {Button::Ok | Button::Cancel, Button::Ok, Button::Cancel},
        {static_cast<rt::Buttons>(Button::Ok), Button::Ok, Button::Ok},
    };
    for (const Case& c : cases) {
        escapeBox();
        EXPECT_EQ(rt::message("Open its online edition instead?", "Almanac", c.buttons,
                              rt::Icon::Question, c.defaultButton),
                  c.escape)
            << static_cast<int>(c.buttons);
    }
}

// A box with a short text under a long caption is as wide as the caption, which the desktop's
// title bar would otherwise cut.
TEST_F(QtUiTest, AMessageBoxHasRoomForItsWholeCaption) {
    const QString caption = QStringLiteral("USER INFORMATION MISSING FROM THE CUSTOMER FILE");
    int width = 0;
    int needs = 0;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box != nullptr && box->isVisible()) {
                poll->stop();
                poll->deleteLater();
                width = box->width();
                needs = box->fontMetrics().horizontalAdvance(caption);
                box->accept();
                return;
            }
        }
    });
    poll->start(20);
    rt::message("Missing.", caption.toStdString());
    EXPECT_GT(needs, 0);
    EXPECT_GT(width, needs) << "the box is narrower than its caption";
}

// The desktop's title bar draws a caption in its own face, often bold, whatever face the window
// gives its controls: a window kept narrow, with a small face of its own, opens wide enough for
// its caption in the desktop's bold beside the title bar's buttons.
TEST_F(QtUiTest, AWindowKeptNarrowHasRoomForItsCaptionInTheDesktopsBoldFace) {
    Shown s({{.kind = ControlKind::Button, .label = "?OK", .text = "OK"}});
    win::Window& w = s.window();
    const std::string caption = "Specify the Load Capacity of the Scale on the Second Port";
    w.setCaption(caption);
    w.setWindowFont({.face = "Arial", .points = 6});
    w.setWindowRect({10, 10, 20, 20});
    pump();
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int needs = fm.horizontalAdvance(QString::fromStdString(caption)) + 3 * fm.height();
    EXPECT_GE(ui().topWidget(w)->width(), needs);
}

// A display text cut short by its place shows its whole text as its tip.
TEST_F(QtUiTest, ADisplayTextCutShortShowsItsWholeTextAsItsTip) {
    const std::string status = "Could not resolve host: services.example.invalid (port 37493)";
    Shown s({{.kind = ControlKind::String, .label = "?STATUS", .at = {.width = 40}},
             {.kind = ControlKind::String, .label = "?SHORT", .text = "Ready"}});
    win::Window& w = s.window();
    w.setText("?STATUS", status);
    pump();
    auto* cut = dynamic_cast<detail::DisplayLabel*>(ui().widget(w, "?STATUS"));
    auto* whole = dynamic_cast<detail::DisplayLabel*>(ui().widget(w, "?SHORT"));
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(cut->cut());
    EXPECT_FALSE(whole->cut());
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), cut->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(cut, &help);
    EXPECT_EQ(QToolTip::text().toStdString(), status);
    QToolTip::hideText();
}

// A status or message set after its window shows stays within its place: a line is elided, a
// message wraps to the height of its lines above the buttons under it. The window keeps its
// width (a line its height too), and the controls beside and under it keep their places.
TEST_F(QtUiTest, ALongTextSetAfterItsWindowShowsStaysWithinItsPlace) {
    const std::string status =
        "Scale not answering on /dev/ttyUSB0: check that the scale is plugged in and switched "
        "on, that its cable is whole, and that no other program has its port open.";
    for (const ControlKind kind : {ControlKind::String, ControlKind::Text}) {
        SCOPED_TRACE(kind == ControlKind::String ? "a line" : "a message");
        Shown s(
            {{.kind = ControlKind::Button, .label = "?ZERO", .text = "Zero", .cell = {0, 0}},
             {.kind = ControlKind::Button, .label = "?TARE", .text = "Tare", .cell = {0, 1}},
             {.kind = kind, .label = "?STATUS", .text = "Ready", .cell = {1, 0, 1, 2}},
             {.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close", .cell = {2, 1}}});
        win::Window& w = s.window();
        QWidget* top = ui().topWidget(w);
        top->show();
        pump();
        const QSize size = top->size();
        const QPoint tare = ui().widget(w, "?TARE")->pos();
        w.setText("?STATUS", status);
        pump();
        auto* label = dynamic_cast<QLabel*>(ui().widget(w, "?STATUS"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(top->width(), size.width());
        EXPECT_EQ(ui().widget(w, "?TARE")->pos(), tare);
        if (kind == ControlKind::String) {
            auto* line = dynamic_cast<detail::DisplayLabel*>(label);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(top->size(), size);
            EXPECT_TRUE(line->cut());
        } else {
            auto* message = dynamic_cast<detail::WrappedText*>(label);
            ASSERT_NE(message, nullptr);
            EXPECT_FALSE(message->scrolls());
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_GT(label->height(), 2 * label->fontMetrics().height());
            QWidget* close = ui().widget(w, "?CLOSE");
            EXPECT_LE(label->mapTo(top, label->rect().bottomLeft()).y(),
                      close->mapTo(top, QPoint(0, 0)).y());
        }
        w.setText("?STATUS", "Ready");
        pump();
        EXPECT_EQ(top->width(), size.width());
        EXPECT_EQ(ui().widget(w, "?TARE")->pos(), tare);
    }
}

// A column narrower in the format than its heading is as wide as the heading: a heading that
// stands to the right would otherwise lose its start.
TEST_F(QtUiTest, AListColumnIsNeverNarrowerThanItsHeading) {
    rt::Queue<Row> rows;
    Shown s({{.kind = ControlKind::List,
              .label = "?TABLE",
              .format = {.columns = {{.field = 1,
                                      .heading = "Saturation",
                                      .width = 8,
                                      .align = win::Align::Right,
                                      .headingAlign = win::Align::Right},
                                     {.field = 2, .heading = "Code", .width = 40},
                                     // The last column takes what the view has left.
                                     {.field = 2, .heading = "Note", .width = 40}}}}});
    win::Window& w = s.window();
    w.setSource("?TABLE",
                win::queueSource<Row>(rows, {win::field(&Row::price), win::field(&Row::code)}));
    pump();
    auto* view = qobject_cast<QTreeView*>(ui().widget(w, "?TABLE"));
    ASSERT_NE(view, nullptr);
    EXPECT_GE(view->columnWidth(0), view->fontMetrics().horizontalAdvance("Saturation"));
    EXPECT_EQ(view->columnWidth(1), static_cast<int>(std::lround(40 * ui().dialogUnit(w).first)));
}

TEST_F(QtUiTest, AMessageFromAWorkerThreadIsShownOnTheGuiThread) {
    std::atomic<int> answer{-1};
    std::atomic<bool> done{false};
    answerBox("OK");
    std::thread worker([&] {
        answer = static_cast<int>(rt::message("Scale not found", "Scale"));
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 5000) {
        pump(20);
    }
    worker.join();
    EXPECT_EQ(answer.load(), static_cast<int>(rt::Button::Ok));
}

TEST_F(QtUiTest, TheStandardEditCommandsActOnTheFieldWithTheFocus) {
    std::vector<win::ControlDef> rows = win::editMenu();
    rows.push_back({.kind = ControlKind::Entry, .label = "?CITY"});
    rows.push_back({.kind = ControlKind::Entry, .label = "?STATE"});
    Shown s(rows);
    win::Window& w = s.window();
    w.setValue("?CITY", win::Value("Springfield"));
    auto* city = qobject_cast<QLineEdit*>(ui().widget(w, "?CITY"));
    auto* state = qobject_cast<QLineEdit*>(ui().widget(w, "?STATE"));
    ui().topWidget(w)->activateWindow();
    city->setFocus();
    pump();
    ASSERT_EQ(QApplication::focusWidget(), city);
    drain(w);

    city->selectAll();
    ui().action(w, "?COPY")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Springfield");
    city->setSelection(0, 6);
    ui().action(w, "?CUT")->trigger();
    EXPECT_EQ(w.value("?CITY").text(), "field") << "the cut reaches the model as typing";
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Spring");
    state->setFocus();
    pump();
    ui().action(w, "?PASTE")->trigger();
    EXPECT_EQ(w.value("?STATE").text(), "Spring");
    for (const win::Event& e : drain(w)) {
        for (const char* item : {"?CUT", "?COPY", "?PASTE"}) {
            EXPECT_NE(e.control, w.id(item)) << "the procedure hears nothing of a command";
        }
    }
}

TEST_F(QtUiTest, ATextBoxShowsItsLinesAndGivesTheTypedTextBackWithItsLineBreaks) {
    Shown s({{.kind = ControlKind::Entry, .label = "?REQUEST", .multiLine = true},
             {.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close"}});
    win::Window& w = s.window();
    w.setValue("?REQUEST", win::Value("<A>\r\n<B>1</B>\r\n</A>"));
    auto* box = qobject_cast<QPlainTextEdit*>(ui().widget(w, "?REQUEST"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->toPlainText().toStdString(), "<A>\n<B>1</B>\n</A>");
    EXPECT_EQ(box->document()->blockCount(), 3);
    ui().topWidget(w)->activateWindow();
    box->setFocus();
    pump();
    drain(w);
    // Enter in the box starts a line; leaving the box accepts what was typed.
    box->moveCursor(QTextCursor::End);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &enter);
    box->insertPlainText(QStringLiteral("<C/>"));
    EXPECT_EQ(w.value("?REQUEST").text(), "<A>\r\n<B>1</B>\r\n</A>\r\n<C/>");
    EXPECT_TRUE(drain(w).empty()) << "no event while the user types";
    ui().widget(w, "?CLOSE")->setFocus();
    pump();
    const auto ev = drain(w);
    EXPECT_EQ(std::count_if(ev.begin(), ev.end(),
                            [&](const win::Event& e) {
                                return e.code == win::events::Accepted &&
                                       e.control == w.id("?REQUEST");
                            }),
              1);
}

TEST_F(QtUiTest, ADisabledControlLooksDisabledAlsoWithAColourOfItsOwn) {
    Shown s({{.kind = ControlKind::Button, .label = "?PLAIN", .text = "Notes", .disabled = true},
             {.kind = ControlKind::Button, .label = "?RED", .text = "Red", .disabled = true},
             {.kind = ControlKind::Button, .label = "?ON", .text = "On"}});
    win::Window& w = s.window();
    w.setFontColour("?RED", win::colours::Red);
    const QPalette app = QApplication::palette();
    ASSERT_NE(app.color(QPalette::Disabled, QPalette::ButtonText),
              app.color(QPalette::Active, QPalette::ButtonText));
    for (const char* label : {"?PLAIN", "?RED"}) {
        const QPalette p = ui().widget(w, label)->palette();
        EXPECT_EQ(p.color(QPalette::Disabled, QPalette::ButtonText),
                  app.color(QPalette::Disabled, QPalette::ButtonText))
            << label;
    }
    EXPECT_EQ(ui().widget(w, "?RED")->palette().color(QPalette::Active, QPalette::ButtonText),
              QColor(255, 0, 0));
    EXPECT_EQ(ui().widget(w, "?ON")->palette().color(QPalette::Active, QPalette::ButtonText),
              app.color(QPalette::Active, QPalette::ButtonText));
}

TEST_F(QtUiTest, TheClipboardIsTheDesktops) {
    rt::setClipboardText("Priority Mail 2 lb zone 4");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Priority Mail 2 lb zone 4");
    QApplication::clipboard()->setText("typed elsewhere");
    EXPECT_EQ(rt::clipboardText(), "typed elsewhere");
}

TEST_F(QtUiTest, TheBusyCursorShowsOverEveryWindow) {
    {
        win::BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Desktop, PutsTheHooksAndBackendBackWhenItGoes) {
    testkit::qtApp();
    win::Ui* before = &win::ui();
    {
        Desktop d;
        EXPECT_EQ(&win::ui(), &d.ui());
    }
    EXPECT_EQ(&win::ui(), before);
}

}  // namespace
}  // namespace qm::qtui
