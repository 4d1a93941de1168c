// Windows laid out by the model's rules on a real screen: natural heights, extra height only
// where a list can use it, entries wide enough for their pictures, and windows that fit the
// screen (scrolling what does not) and paint when they first show.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTreeView>
#include <algorithm>
#include <set>
#include <string>

#include "platform/qtui/desktop.hpp"
#include "platform/window/layout_rules.hpp"
#include "platform/window/list_source.hpp"
#include "platform/window/manager.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/shown_window.hpp"

namespace qm::qtui {
namespace {

using testkit::pump;
using Shown = testkit::OpenedWindow;
using win::ControlDef;
using win::ControlKind;

class LayoutQtTest : public ::testing::Test {
  protected:
    QApplication& app = testkit::qtApp();
    Desktop desktop;
    QtUi& ui() { return desktop.ui(); }
    QRect screenArea() const { return QApplication::primaryScreen()->availableGeometry(); }
    QWidget* top(const win::Window& w) { return ui().topWidget(w); }
    QRect inTop(const win::Window& w, const char* label) {
        QWidget* c = ui().widget(w, label);
        return QRect(c->mapTo(top(w), QPoint(0, 0)), c->size());
    }
};

// An option of many radios, as the rate case and piece lists are.
std::vector<ControlDef> radios(const char* option, int count, win::Cell cell) {
    std::vector<ControlDef> defs = {
        {.kind = ControlKind::Option, .label = option, .text = "Piece", .cell = cell}};
    for (int i = 1; i <= count; ++i) {
        defs.push_back({.kind = ControlKind::Radio,
                        .label = std::string(option) + ":" + std::to_string(i),
                        .text = "Piece " + std::to_string(i),
                        .parent = option});
    }
    return defs;
}

TEST_F(LayoutQtTest, AWindowTallerThanTheScreenFitsItAndScrollsItsContent) {
    Shown s(radios("?OPT", 80, {0, 0}));
    win::Window& w = s.window();
    pump();
    const QRect area = screenArea();
    QWidget* t = top(w);
    EXPECT_LE(t->frameGeometry().height(), area.height()) << "opened " << t->height() << " high";
    EXPECT_LE(t->minimumSizeHint().height(), area.height());
    EXPECT_TRUE(area.contains(t->frameGeometry().topLeft()))
        << "placed above or left of the screen";
    auto* scroll = t->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "what does not fit scrolls";
    // The radios stand at their natural height, one under another.
    const QRect first = inTop(w, "?OPT:1");
    const QRect second = inTop(w, "?OPT:2");
    EXPECT_LE(second.top() - first.bottom(), 12) << "radios spread apart";
}

// The buttons that end a window stay in sight however its content scrolls: outside the
// scrolling area, within the window and the screen, in their order at the right, what stands
// beside them at the left; and so still after the window is made as small as it goes.
TEST_F(LayoutQtTest, AWindowThatScrollsKeepsItsRowOfButtonsInSight) {
    std::vector<ControlDef> wide;
    for (int i = 0; i < 20; ++i) {
        wide.push_back({.kind = ControlKind::Entry,
                        .label = "?E" + std::to_string(i),
                        .cell = {0, i},
                        .picture = "@s50"});
    }
    const struct {
        const char* name;
        std::vector<ControlDef> content;
        bool down;
        bool across;
    } cases[] = {{"taller than the screen", radios("?OPT", 80, {0, 0}), true, false},
                 {"wider than the screen", wide, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ControlDef> defs = c.content;
        defs.push_back(
            {.kind = ControlKind::Prompt, .label = "?NOTE", .text = "* Required", .cell = {1, 0}});
        defs.push_back(
            {.kind = ControlKind::Button, .label = "?OK", .text = "Save", .cell = {1, 2}});
        defs.push_back(
            {.kind = ControlKind::Button, .label = "?CANCEL", .text = "Cancel", .cell = {1, 3}});
        Shown s(defs);
        win::Window& w = s.window();
        QWidget* t = top(w);
        t->show();
        pump();
        auto* scroll = t->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        ASSERT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.down);
        ASSERT_EQ(scroll->horizontalScrollBar()->maximum() > 0, c.across);
        for (const bool least : {false, true}) {
            SCOPED_TRACE(least ? "at its least size" : "as it opened");
            if (least) {
                t->resize(t->minimumSize());
                pump();
            }
            const QRect area(scroll->mapTo(t, QPoint(0, 0)), scroll->size());
            const QRect inScreen(t->mapToGlobal(QPoint(0, 0)), t->size());
            for (const char* label : {"?NOTE", "?OK", "?CANCEL"}) {
                SCOPED_TRACE(label);
                EXPECT_FALSE(scroll->isAncestorOf(ui().widget(w, label)));
                const QRect r = inTop(w, label);
                EXPECT_TRUE(t->rect().contains(r)) << "cut by the window's edge";
                EXPECT_GE(r.top(), area.bottom()) << "over the scrolling area";
                EXPECT_TRUE(screenArea().contains(r.translated(inScreen.topLeft())))
                    << "off the screen";
            }
            EXPECT_LT(inTop(w, "?NOTE").right(), inTop(w, "?OK").left());
            EXPECT_LT(inTop(w, "?OK").right(), inTop(w, "?CANCEL").left());
            EXPECT_GE(inTop(w, "?CANCEL").right(), t->width() - 2 * inTop(w, "?NOTE").left())
                << "the buttons stand at the right";
        }
    }
}

TEST_F(LayoutQtTest, ExtraHeightGoesToTheListAndNotBetweenRows) {
    std::vector<ControlDef> defs = radios("?OPT", 3, {0, 0});
    defs.push_back(
        {.kind = ControlKind::Check, .label = "?CHK", .text = "Certified", .cell = {1, 0}});
    defs.push_back({.kind = ControlKind::List,
                    .label = "?LIST",
                    .cell = {2, 0},
                    .format = {.columns = {{.field = 1, .heading = "Code", .width = 40}}}});
    defs.push_back(
        {.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close", .cell = {3, 0}});
    Shown s(defs);
    win::Window& w = s.window();
    pump();
    QWidget* t = top(w);
    const QRect radio = inTop(w, "?OPT:3");
    const QRect check = inTop(w, "?CHK");
    const QRect list = inTop(w, "?LIST");
    t->resize(t->width(), t->height() + 300);
    pump();
    EXPECT_EQ(inTop(w, "?OPT:3").top(), radio.top());
    EXPECT_EQ(inTop(w, "?CHK").top(), check.top());
    EXPECT_NEAR(inTop(w, "?LIST").height(), list.height() + 300, 2) << "the list takes it all";
    EXPECT_NEAR(inTop(w, "?CLOSE").bottom(), t->height() - 1, 20) << "the button stays at the foot";
}

TEST_F(LayoutQtTest, AFormWithoutAListKeepsItsRowsTogetherWhenMadeTaller) {
    std::vector<ControlDef> defs = radios("?A", 3, {0, 0});
    const std::vector<ControlDef> more = radios("?B", 2, {0, 1});
    defs.insert(defs.end(), more.begin(), more.end());
    defs.push_back({.kind = ControlKind::Prompt, .text = "Weight", .cell = {1, 0}});
    defs.push_back({.kind = ControlKind::Entry, .label = "?W", .cell = {1, 1}, .picture = "@n9.4"});
    Shown s(defs);
    win::Window& w = s.window();
    pump();
    const QRect b = inTop(w, "?B");
    const QRect weight = inTop(w, "?W");
    top(w)->resize(top(w)->width(), top(w)->height() + 250);
    pump();
    EXPECT_EQ(inTop(w, "?W").top(), weight.top()) << "rows spread apart";
    EXPECT_EQ(inTop(w, "?B").top(), b.top()) << "a shorter group stands at the top of its row";
    EXPECT_LE(inTop(w, "?B:2").top() - inTop(w, "?B:1").bottom(), 12);
}

// A filled box in the cell of a caption marks it (the chosen rate type): it covers the caption
// whole, and the row is as high as the caption, not the box's own nothing.
TEST_F(LayoutQtTest, ABoxSharingACellWithACaptionCoversIt) {
    Shown s({{.kind = ControlKind::Group, .label = "?G", .text = "Rate type", .cell = {0, 0}},
             {.kind = ControlKind::Box,
              .label = "?BOX",
              .parent = "?G",
              .cell = {0, 0},
              .fill = win::colours::Lime},
             {.kind = ControlKind::Prompt,
              .label = "?MARK",
              .text = "Commercial Base",
              .parent = "?G",
              .cell = {0, 0}},
             {.kind = ControlKind::Check, .label = "?C", .text = "Other", .parent = "?G"}});
    win::Window& w = s.window();
    pump();
    const QRect box = inTop(w, "?BOX");
    const QRect mark = inTop(w, "?MARK");
    EXPECT_TRUE(box.contains(mark)) << "box " << box.height() << " high, caption " << mark.height();
    EXPECT_LT(box.bottom(), inTop(w, "?C").top()) << "the box spills over the next row";
}

// Content whose height depends on its width (a sheet whose captions stand in rows) and whose
// lists would like more height than the screen has, while their least fits it: the window
// shows it all without scrolling, the lists sharing the height there is.
TEST_F(LayoutQtTest, ContentWhoseLeastFitsTheScreenDoesNotScrollForWhatItWouldLike) {
    std::vector<ControlDef> defs = {
        {.kind = ControlKind::Sheet, .label = "?SHEET", .cell = {0, 0}}};
    for (int i = 1; i <= 12; ++i) {
        defs.push_back({.kind = ControlKind::Tab,
                        .label = "?T" + std::to_string(i),
                        .text = "Class of mail " + std::to_string(i),
                        .parent = "?SHEET"});
    }
    const QRect area = screenArea();
    const int lists = std::max(2, area.height() / 150);
    for (int i = 1; i <= lists; ++i) {
        defs.push_back({.kind = ControlKind::List,
                        .label = "?LIST" + std::to_string(i),
                        .cell = {i, 0},
                        .format = {.columns = {{.field = 1, .heading = "Code", .width = 40}}}});
    }
    Shown s(defs);
    win::Window& w = s.window();
    pump();
    QWidget* t = top(w);
    auto* scroll = t->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QLayout* content = scroll->widget()->layout();
    ASSERT_LE(content->totalMinimumHeightForWidth(t->width()), area.height())
        << "the test's least must fit";
    ASSERT_GT(content->totalHeightForWidth(t->width()), area.height())
        << "the test's content must like more than the screen";
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
}

// A sheet beside other controls, as the shells' tool tabs stand beside the scale: the window
// opens wide enough for every caption of the strip, none scrolled away or cut.
TEST_F(LayoutQtTest, ASheetOpensWithRoomForEveryCaptionOfItsStrip) {
    Shown s(
        {{.kind = ControlKind::Group, .label = "?SCALE", .text = "Scale", .cell = {0, 0}},
         {.kind = ControlKind::Button, .label = "?ZERO", .text = "Zero", .parent = "?SCALE"},
         {.kind = ControlKind::Sheet, .label = "?TOOLS", .cell = {0, 1}},
         {.kind = ControlKind::Tab,
          .label = "?T1",
          .text = "Postage Calculators",
          .parent = "?TOOLS"},
         {.kind = ControlKind::Button, .label = "?B1", .text = "Domestic", .parent = "?T1"},
         {.kind = ControlKind::Tab, .label = "?T2", .text = "Scale Utilities", .parent = "?TOOLS"},
         {.kind = ControlKind::Tab,
          .label = "?T3",
          .text = "Postal Production",
          .parent = "?TOOLS"},
         {.kind = ControlKind::Button, .label = "?B3", .text = "Calendar", .parent = "?T3"}});
    win::Window& w = s.window();
    w.setChoice("?TOOLS", 3);
    pump();
    auto* bar = ui().widget(w, "?TOOLS")->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < bar->count(); ++i) {
        const QRect tab = bar->tabRect(i);
        EXPECT_GE(tab.left(), 0) << bar->tabText(i).toStdString() << " scrolled away";
        EXPECT_LE(tab.right(), bar->width() - 1) << bar->tabText(i).toStdString() << " cut";
        EXPECT_GE(tab.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
            << bar->tabText(i).toStdString() << " shortened";
    }
}

// Shrunk to its minimum, every control keeps the room it needs: nothing collapses or overlaps.
TEST_F(LayoutQtTest, AtItsMinimumSizeNoControlCollapsesOrOverlapsAnother) {
    std::vector<ControlDef> defs = radios("?OPT", 4, {0, 0});
    defs.push_back({.kind = ControlKind::Group, .label = "?G", .text = "Inputs", .cell = {0, 1}});
    defs.push_back({.kind = ControlKind::Prompt, .text = "Zone", .parent = "?G", .cell = {0, 0}});
    defs.push_back({.kind = ControlKind::Entry, .label = "?Z", .parent = "?G", .cell = {0, 1}});
    defs.push_back({.kind = ControlKind::Check, .label = "?C", .text = "IMpb", .parent = "?G"});
    defs.push_back({.kind = ControlKind::List,
                    .label = "?LIST",
                    .cell = {1, 0, 1, 2},
                    .format = {.columns = {{.field = 1, .heading = "Code", .width = 40}}}});
    Shown s(defs, {.width = 300, .height = 250});
    win::Window& w = s.window();
    pump();
    top(w)->resize(1, 1);
    pump();
    const std::vector<const char*> labels = {"?OPT", "?G", "?Z", "?C", "?LIST", "?OPT:4"};
    for (const char* l : labels) {
        QWidget* c = ui().widget(w, l);
        EXPECT_GE(c->height(), c->minimumSizeHint().height()) << l << " collapsed";
    }
    EXPECT_FALSE(inTop(w, "?OPT").intersects(inTop(w, "?LIST")));
    EXPECT_FALSE(inTop(w, "?G").intersects(inTop(w, "?LIST")));
    auto* list = qobject_cast<QTreeView*>(ui().widget(w, "?LIST"));
    EXPECT_GE(list->viewport()->height(),
              win::layout::kLeastListRows * list->fontMetrics().height())
        << "a list of one row is no list";
}

// A list shows its headings and lines whole: a column narrower in its format than its line or
// its group's heading is widened to them (a leader of dots only fills what there is), and the
// last column, however wide its format, takes only the room its view has left: no sideways
// bar while the lines fit.
TEST_F(LayoutQtTest, AListShowsItsLinesAndHeadingsWholeWithoutASidewaysBarWhileTheyFit) {
    const std::string line = "More than 3.5 ounces";
    const std::string group = "Nonautomation Machinable Letters";
    const std::string leader = "005" + std::string(60, '.');
    Shown s({{.kind = ControlKind::List,
              .label = "?LIST",
              .at = {.width = 200},
              .cell = {0, 0},
              .format = {.columns = {{.field = 1, .heading = "Ozs.", .width = 10},
                                     {.field = 2, .heading = "Description", .width = 400}},
                         .groups = {{.heading = group, .firstColumn = 1, .columns = 1}}}}});
    win::Window& w = s.window();
    w.setSource("?LIST",
                std::make_shared<win::TextListSource>(std::vector<std::string>{line, leader}));
    pump();
    auto* list = qobject_cast<QTreeView*>(ui().widget(w, "?LIST"));
    ASSERT_NE(list, nullptr);
    const QFontMetrics fm = list->fontMetrics();
    EXPECT_GT(list->columnWidth(0), fm.horizontalAdvance(QString::fromStdString(line)));
    EXPECT_GT(list->columnWidth(0),
              list->header()->fontMetrics().horizontalAdvance(QString::fromStdString(group)));
    EXPECT_LT(list->columnWidth(0), list->viewport()->width()) << "the view is too narrow";
    EXPECT_LT(list->columnWidth(0), fm.horizontalAdvance(QString::fromStdString(leader)));
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "an empty last column scrolls";
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
}

TEST_F(LayoutQtTest, EveryEntryShowsTheWholeOfItsWidestValueAtItsMinimumSize) {
    struct Field {
        const char* label;
        const char* picture;
        std::string value;
    };
    // Number, date and time fields: every text of their picture; text fields: a value of
    // their full length as people write them; a field without a picture: a ZIP Code.
    const Field fields[] = {{"?WEIGHT", "@n9.4", ""},
                            {"?DATE", "@d2", ""},
                            {"?LONGDATE", "@d3", ""},
                            {"?STATE", "@s2", "WY"},
                            {"?CITY", "@s20", "Springfield Gardens,"},
                            {"?ZIP", "", "60601"},
                            {"?ZONE", "@n2", ""}};
    std::vector<ControlDef> defs;
    int row = 0;
    for (const Field& f : fields) {
        defs.push_back(
            {.kind = ControlKind::Prompt, .text = "A prompt of some length:", .cell = {row, 0}});
        defs.push_back(
            {.kind = std::string(f.label) == "?ZONE" ? ControlKind::Spin : ControlKind::Entry,
             .label = f.label,
             .cell = {row++, 1},
             .picture = f.picture});
    }
    Shown s(defs);
    win::Window& w = s.window();
    pump();
    top(w)->resize(1, 1);
    pump();
    for (const Field& f : fields) {
        QWidget* widget = ui().widget(w, f.label);
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (edit == nullptr) {
            edit = widget->findChild<QLineEdit*>();
        }
        ASSERT_NE(edit, nullptr) << f.label;
        std::vector<std::string> texts = win::layout::widestTexts(w.control(f.label));
        if (!f.value.empty()) {
            texts.push_back(f.value);
        }
        ASSERT_FALSE(texts.empty()) << f.label;
        for (const std::string& t : texts) {
            EXPECT_GE(edit->contentsRect().width() - 4,
                      edit->fontMetrics().horizontalAdvance(QString::fromStdString(t)))
                << f.label << " cuts \"" << t << "\"";
        }
    }
}

// A procedure that hides part of its window once it is open, then waits for the user.
class HidesAfterOpen final : public win::WindowManager {
  public:
    QSize shown;
    QtUi* ui = nullptr;
    win::Level Init() override {
        std::vector<ControlDef> defs = radios("?OPT", 2, {0, 0});
        const std::vector<ControlDef> extra = radios("?EXTRA", 30, {1, 0});
        defs.insert(defs.end(), extra.begin(), extra.end());
        window().setCaption("Hides");
        window().add(defs);
        Open();
        window().hide("?EXTRA");
        window().setTimer(5);
        return win::Level::Benign;
    }
    win::Level TakeWindowEvent() override {
        if (eventCode() == win::events::Timer) {
            shown = ui->topWidget(window())->size();
            return win::Level::Fatal;
        }
        return WindowManager::TakeWindowEvent();
    }
};

TEST_F(LayoutQtTest, AWindowTakesTheSizeOfWhatItShowsWhenItFirstWaits) {
    HidesAfterOpen h;
    h.ui = &ui();
    h.Run();
    ASSERT_TRUE(h.shown.isValid());
    EXPECT_LT(h.shown.height(), 200) << "sized for the part it hid";
}

// Over a main window taller than the screen, a modal window stands on the screen and is drawn
// there when it first shows (what the screen holds, not what the widget would draw).
TEST_F(LayoutQtTest, SmokeAModalWindowOverATallWindowPaintsOnTheScreen) {
    Shown main(radios("?OPT", 80, {0, 0}));
    std::vector<ControlDef> dialog = radios("?CHOICE", 4, {0, 0});
    dialog.push_back({.kind = ControlKind::Button, .label = "?OK", .text = "OK", .cell = {1, 0}});
    Shown modal(dialog);
    pump(300);
    QWidget* t = top(modal.window());
    ASSERT_TRUE(t->isVisible());
    EXPECT_TRUE(t->isModal());
    const QRect frame = t->frameGeometry();
    EXPECT_TRUE(screenArea().contains(frame)) << "at " << frame.x() << "," << frame.y();
    const QRect r = t->geometry();
    const QImage shot = t->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    ASSERT_FALSE(shot.isNull());
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3) {
        for (int x = 0; x < shot.width(); x += 3) {
            colours.insert(shot.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 3u) << "the modal window is one flat colour on the screen";
}

// What the program shows and hides while the user works (an error banner, a box of
// dimensions) keeps its room: nothing beside or under it moves when it comes or goes.
TEST_F(LayoutQtTest, AReservedControlShownOrHiddenMovesNothingBesideIt) {
    Shown s(
        {{.kind = ControlKind::Group,
          .label = "?DIMS",
          .text = "Dimensions",
          .cell = {0, 0},
          .hidden = true,
          .reserved = true},
         {.kind = ControlKind::Entry, .label = "?LENGTH", .parent = "?DIMS", .picture = "@n6.2"},
         {.kind = ControlKind::Entry, .label = "?WIDTH", .parent = "?DIMS", .picture = "@n6.2"},
         {.kind = ControlKind::Prompt, .label = "?ZONE", .text = "Zone", .cell = {0, 1}},
         {.kind = ControlKind::Check, .label = "?CHK", .text = "Certified", .cell = {1, 0}}});
    win::Window& w = s.window();
    pump();
    const QRect zone = inTop(w, "?ZONE");
    const QRect check = inTop(w, "?CHK");
    w.unhide("?DIMS");
    pump();
    EXPECT_TRUE(ui().widget(w, "?DIMS")->isVisible());
    EXPECT_EQ(inTop(w, "?ZONE"), zone) << "the prompt beside it moved";
    EXPECT_EQ(inTop(w, "?CHK"), check) << "the check box under it moved";
    w.hide("?DIMS");
    pump();
    EXPECT_EQ(inTop(w, "?CHK"), check);
}

}  // namespace
}  // namespace qm::qtui
