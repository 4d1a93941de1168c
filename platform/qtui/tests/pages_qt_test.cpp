// A window opened again makes only the pages in front before its first paint, at the size
// it had with all of them, and the others after; what the model did to a page meanwhile is
// on it once made, and a page is made at once when something needs it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/qtui/desktop.hpp"
#include "platform/qtui/src/page_sizes.hpp"
#include "platform/window/manager.hpp"
#include "testkit/files.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/shown_window.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::qtui {
namespace {

using detail::PageHintMap;
using detail::PageHints;
using detail::PageSizeFile;
using testkit::pump;
using win::ControlDef;
using win::ControlKind;
using Opened = testkit::OpenedWindow;

// A sheet of three pages beside a button; the second page holds a sheet of its own, and the
// third the widest fields, so that the sheet's size comes from a page that is not in front.
std::vector<ControlDef> table() {
    return {
        {.kind = ControlKind::Sheet, .label = "?SHEET", .cell = {0, 0}},
        {.kind = ControlKind::Tab, .label = "?T1", .text = "&First", .parent = "?SHEET"},
        {.kind = ControlKind::Entry, .label = "?E1", .parent = "?T1", .cell = {0, 0}},
        {.kind = ControlKind::Tab, .label = "?T2", .text = "&Second", .parent = "?SHEET"},
        {.kind = ControlKind::Entry, .label = "?E2", .parent = "?T2", .cell = {0, 0}},
        {.kind = ControlKind::Sheet, .label = "?INNER", .parent = "?T2", .cell = {1, 0}},
        {.kind = ControlKind::Tab, .label = "?I1", .text = "One", .parent = "?INNER"},
        {.kind = ControlKind::Entry, .label = "?IE1", .parent = "?I1", .cell = {0, 0}},
        {.kind = ControlKind::Tab, .label = "?I2", .text = "Two", .parent = "?INNER"},
        {.kind = ControlKind::Entry, .label = "?IE2", .parent = "?I2", .cell = {0, 0}},
        {.kind = ControlKind::Tab, .label = "?T3", .text = "&Third", .parent = "?SHEET"},
        {.kind = ControlKind::Entry,
         .label = "?E3",
         .at = {.width = 260},
         .parent = "?T3",
         .cell = {0, 0}},
        {.kind = ControlKind::Entry,
         .label = "?E3B",
         .at = {.width = 200},
         .parent = "?T3",
         .cell = {1, 0}},
        {.kind = ControlKind::Button, .label = "?GO", .text = "&Go", .cell = {0, 1}},
    };
}

bool waitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        pump(10);
    }
    return done();
}

class PagesTest : public ::testing::Test {
  protected:
    QApplication& app = testkit::qtApp();
    Desktop desktop;
    testkit::TempFolder folder;
    std::string file = folder.file("cache/page-sizes");

    PagesTest() { ui().keepPageSizes(file); }
    QtUi& ui() { return desktop.ui(); }

    // The fields the window has made so far, counted without asking for any.
    int fieldsMade(const win::Window& w) {
        return static_cast<int>(ui().topWidget(w)->findChildren<QLineEdit*>().size());
    }
    QTabWidget* sheetOf(const win::Window& w) {
        return qobject_cast<QTabWidget*>(ui().widget(w, "?SHEET"));
    }

    // Opens the table, lets it be painted and its pages noted, and says where each control
    // stands, the window and every page in front in turn.
    std::map<std::string, QRect> placesOf(Opened& s) {
        win::Window& w = s.window();
        QWidget* top = ui().topWidget(w);
        std::map<std::string, QRect> at;
        const auto look = [&] {
            for (const char* label : {"?SHEET", "?GO", "?E1", "?E2", "?IE1", "?IE2", "?E3"}) {
                QWidget* c = ui().widget(w, label);
                if (c != nullptr && c->isVisible()) {
                    at[label] = QRect(c->mapTo(top, QPoint(0, 0)), c->size());
                }
            }
        };
        at["window"] = QRect(QPoint(0, 0), top->size());
        look();
        for (const auto& [sheet, tab] : {std::pair{"?SHEET", 2}, {"?INNER", 2}, {"?SHEET", 3}}) {
            w.setChoice(sheet, tab);
            pump(20);
            look();
        }
        w.setChoice("?SHEET", 1);
        w.setChoice("?INNER", 1);
        return at;
    }
};

TEST_F(PagesTest, AWindowOpenedAgainMakesItsOtherPagesAfterItsFirstPaintAndNothingMoves) {
    std::map<std::string, QRect> first;
    {
        Opened s(table());
        // Nothing kept yet: every page is made before the window shows.
        EXPECT_EQ(fieldsMade(s.window()), 6);
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(file); }));
        first = placesOf(s);
    }
    Opened s(table());
    win::Window& w = s.window();
    // The pages not in front wait: the second with the sheet inside it, and the third.
    EXPECT_EQ(fieldsMade(w), 1);
    EXPECT_EQ(ui().topWidget(w)->size(), first["window"].size())
        << "the window opens at its full size";
    ASSERT_TRUE(waitFor([&] { return fieldsMade(w) == 6; })) << "made after the first paint";
    EXPECT_EQ(placesOf(s), first);
}

TEST_F(PagesTest, WhatTheModelDidToAWaitingPageIsOnItOnceMade) {
    {
        Opened warmUp(table());
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(file); }));
    }
    Opened s(table());
    win::Window& w = s.window();
    ASSERT_EQ(fieldsMade(w), 1);
    w.setValue("?E3", win::Value("wide text"));
    w.hide("?E3B");
    w.disable("?IE2");
    w.setText("?T3", "T&hird page");
    ASSERT_TRUE(waitFor([&] { return fieldsMade(w) == 6; }));
    EXPECT_EQ(qobject_cast<QLineEdit*>(ui().widget(w, "?E3"))->text(), "wide text");
    EXPECT_TRUE(ui().widget(w, "?E3B")->isHidden());
    EXPECT_FALSE(ui().widget(w, "?IE2")->isEnabled());
    EXPECT_EQ(sheetOf(w)->tabText(2), "T&hird page");
}

TEST_F(PagesTest, AWaitingPageIsMadeAtOnceWhenSomethingNeedsIt) {
    {
        Opened warmUp(table());
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(file); }));
    }
    struct Case {
        const char* name;
        std::function<void(Opened&)> need;
        int made;  // fields made right after
    };
    const Case cases[] = {
        // A page brought to the front, by the program or by the user's click on its tab.
        {"chosen", [](Opened& s) { s.window().setChoice("?SHEET", 3); }, 3},
        {"clicked", [this](Opened& s) { sheetOf(s.window())->setCurrentIndex(1); }, 3},
        // Its widget asked for (the inner sheet's page in front comes with the outer page).
        {"asked for", [this](Opened& s) { ASSERT_NE(ui().widget(s.window(), "?IE1"), nullptr); },
         3},
        // A control created on it.
        {"created on", [](Opened& s) { s.window().create(ControlKind::Entry, "?T3"); }, 4},
    };
    // Each window closes before its other pages are made: what it keeps for the next one
    // still has the sizes of the pages it never made.
    for (const Case& c : cases) {
        Opened s(table());
        ASSERT_EQ(fieldsMade(s.window()), 1) << c.name;
        c.need(s);
        EXPECT_EQ(fieldsMade(s.window()), c.made) << c.name;
    }
}

// A window whose procedure chose another page before it opened.
class OpenedOnThirdPage : public win::WindowManager {
  public:
    OpenedOnThirdPage() {
        window().setCaption("Test");
        window().add(table());
        window().setChoice("?SHEET", 3);
        Open();
        testkit::drain(window());
    }
};

TEST_F(PagesTest, AWindowOpenedOnAnotherPageMakesThatOneAndLetsTheFirstWait) {
    {
        Opened warmUp(table());
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(file); }));
    }
    OpenedOnThirdPage s;
    win::Window& w = s.window();
    EXPECT_EQ(fieldsMade(w), 2) << "the third page's fields only";
    EXPECT_EQ(sheetOf(w)->currentIndex(), 2);
    EXPECT_TRUE(ui().widget(w, "?E3")->isVisible());
    ASSERT_TRUE(waitFor([&] { return fieldsMade(w) == 6; }));
}

TEST_F(PagesTest, KeptSizesServeOnlyTheSameTableAndABrokenFileServesNone) {
    {
        Opened warmUp(table());
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(file); }));
    }
    // Another table (one more control): made whole, and kept beside the first.
    std::vector<ControlDef> other = table();
    other.push_back({.kind = ControlKind::Check, .label = "?MORE", .text = "More", .cell = {1, 0}});
    {
        Opened s(other);
        EXPECT_EQ(fieldsMade(s.window()), 6);
    }
    {
        Opened s(table());
        EXPECT_EQ(fieldsMade(s.window()), 1);
    }
    std::string signature;
    std::getline(std::ifstream(file), signature, '\t');
    ASSERT_EQ(signature.size(), 16u);
    for (const std::string& broken :
         std::vector<std::string>{"", "garbage\n", signature + "\t3 1 2\n",
                                  signature + "\t3 1 2 3 4 5\n", signature + "\t-3 1 2 3 4\n"}) {
        std::ofstream(file, std::ios::trunc) << broken;
        Opened s(table());
        EXPECT_EQ(fieldsMade(s.window()), 6) << broken;
    }
}

// The sizes kept for a window in its wide form never serve it in its narrow one, where the
// same controls stand in other cells.
TEST(PageSizeFile, AWindowsNarrowFormHasSizesOfItsOwn) {
    win::Window wide;
    wide.add(table());
    win::Window narrow;
    narrow.add(table());
    narrow.setNarrowForm(
        {.below = 400, .moves = {{.label = "?E3B", .parent = "?T3", .cell = {0, 1}}}});
    EXPECT_EQ(detail::pageSignature(wide, 2, 2, "fusion"),
              detail::pageSignature(narrow, 2, 2, "fusion"));
    narrow.takeNarrowForm();
    EXPECT_NE(detail::pageSignature(wide, 2, 2, "fusion"),
              detail::pageSignature(narrow, 2, 2, "fusion"));
}

TEST(PageSizeFile, KeepsTheLatestWindowsAndReadsOnlyWholeLines) {
    testkit::TempFolder folder;
    const PageSizeFile f(folder.file("deep/er/page-sizes"));
    EXPECT_FALSE(f.find("a"));
    const PageHintMap one = {{3, PageHints{QSize(10, 20), QSize(5, 6)}},
                             {9, PageHints{QSize(0, 0), QSize(0, 0)}}};
    ASSERT_TRUE(f.store("a", one));
    EXPECT_EQ(f.find("a"), one);
    const PageHintMap two = {{4, PageHints{QSize(1, 2), QSize(3, 4)}}};
    ASSERT_TRUE(f.store("a", two));
    EXPECT_EQ(f.find("a"), two) << "stored again, the newer hints";
    for (size_t i = 0; i < PageSizeFile::kWindows + 5; ++i) {
        ASSERT_TRUE(f.store("w" + std::to_string(i), one));
    }
    EXPECT_FALSE(f.find("a")) << "the oldest window gives way";
    EXPECT_EQ(f.find("w" + std::to_string(PageSizeFile::kWindows + 4)), one);
    EXPECT_FALSE(PageSizeFile(folder.file("deep")).store("a", one)) << "a folder in the way";
}

// The cache folder and its file are the user's alone, whatever the umask, as every folder and
// file the suite keeps for its user; what an older version made for everyone to read is made
// the user's again at the next store.
TEST(PageSizeFile, TheFolderAndTheFileAreTheUsersAlone) {
    const PageHintMap one = {{3, PageHints{QSize(10, 20), QSize(5, 6)}}};
    const mode_t before = ::umask(022);
    struct Case {
        const char* what;
        bool madeBefore;  // by an older version, for everyone to read
    };
    for (const Case c : {Case{"made now", false}, Case{"made for everyone before", true}}) {
        testkit::TempFolder home;
        const std::string cache = home.file("cache/quillmark");
        const std::string file = cache + "/page-sizes";
        if (c.madeBefore) {
            std::filesystem::create_directories(cache);
            ::chmod(cache.c_str(), 0755);
            std::ofstream(file) << "old\n";
            ::chmod(file.c_str(), 0644);
        }
        ASSERT_TRUE(PageSizeFile(file).store("a", one)) << c.what;
        EXPECT_EQ(testkit::fileMode(cache), 0700u) << c.what;
        EXPECT_EQ(testkit::fileMode(file), 0600u) << c.what;
        EXPECT_EQ(PageSizeFile(file).find("a"), one) << c.what;
        EXPECT_EQ(testkit::namesIn(cache), std::vector<std::string>{"page-sizes"})
            << c.what << ": nothing beside it";
    }
    ::umask(before);
}

}  // namespace
}  // namespace qm::qtui
