// The desktop tour itself on a real X server, over small windows of its own: what it must find
// (a caption cut by the width its window gives it, a tab strip that hides captions behind its
// scroll arrows) and what it must not stop on (a sheet whose pages the window chooses itself,
// which the keyboard passes by; entries that take the focus with their text selected).

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/manager.hpp"
#include "testkit/program/desktop_tour.hpp"
#include "testkit/temp_folder.hpp"
#include "testkit/x_server.hpp"

namespace qm::program {
namespace {

using win::ControlDef;
using win::ControlKind;

class TableWindow final : public win::WindowManager {
  public:
    TableWindow(std::vector<ControlDef> controls, std::string firstField)
        : controls_(std::move(controls)), firstField_(std::move(firstField)) {}
    win::Level Init() override {
        window().setCaption("Tour Window");
        window().add(controls_);
        window().add({.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close"});
        setCloseControl("?CLOSE");
        if (!firstField_.empty()) {
            window().setFirstField(firstField_);
        }
        Open();
        return win::Level::Benign;
    }

  private:
    std::vector<ControlDef> controls_;
    std::string firstField_;
};

ProgramSpec tourProgram(std::vector<ControlDef> controls, std::string firstField = {}) {
    return {.name = "TourTest",
            .mainWindow = [controls, firstField](Context&) -> std::unique_ptr<win::WindowManager> {
                return std::make_unique<TableWindow>(controls, firstField);
            }};
}

std::vector<std::string> faultsOf(std::vector<ControlDef> controls, std::string firstField = {}) {
    testkit::desktopApp();
    testkit::TempEnv env;
    DesktopTour tour("Tour Window");
    EXPECT_EQ(tour.run(tourProgram(std::move(controls), std::move(firstField))), 0);
    return tour.faults();
}

bool names(const std::vector<std::string>& faults, const std::string& part) {
    for (const std::string& f : faults) {
        if (f.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(DesktopTourTest, FindsACaptionCutByItsWidth) {
    const std::vector<std::string> faults = faultsOf({
        {.kind = ControlKind::Button,
         .label = "?NARROW",
         .text = "A caption far wider than the button that carries it",
         .at = {4, 4, 20, 14}},
    });
    EXPECT_TRUE(names(faults, "?NARROW has ")) << ::testing::PrintToString(faults);
}

// A button placed beyond what its window shows, where no scroll bar leads, is out of the
// user's reach.
TEST(DesktopTourTest, FindsAButtonOutOfView) {
    const std::vector<std::string> faults = faultsOf({
        {.kind = ControlKind::Button, .label = "?HERE", .text = "Here", .at = {4, 4, 40, 14}},
        {.kind = ControlKind::Button, .label = "?AWAY", .text = "Away", .at = {2000, 4, 40, 14}},
    });
    EXPECT_TRUE(names(faults, "its button 'Away' is out of view"))
        << ::testing::PrintToString(faults);
    EXPECT_FALSE(names(faults, "'Here' is out of view")) << ::testing::PrintToString(faults);
}

// A window taller than the screen: its Close, in the last row of the window's own grid, stands
// under the content in sight; a Save in the content that scrolls is found at a larger scale.
TEST(DesktopTourTest, FindsAnEndingButtonThatScrollsWithTheContent) {
    std::vector<ControlDef> tall{
        {.kind = ControlKind::Group, .label = "?G", .text = "Pieces", .cell = {0, 0}},
        {.kind = ControlKind::Option, .label = "?OPT", .text = "Piece", .parent = "?G"}};
    for (int i = 1; i <= 80; ++i) {
        tall.push_back({.kind = ControlKind::Radio,
                        .label = "?OPT:" + std::to_string(i),
                        .text = "Piece " + std::to_string(i),
                        .parent = "?OPT"});
    }
    tall.push_back(
        {.kind = ControlKind::Button, .label = "?SAVE", .text = "&Save", .parent = "?G"});
    const std::vector<std::string> faults = faultsOf(tall);
    EXPECT_EQ(names(faults, "its button 'Save' scrolls with the content"),
              testkit::desktopScale() > 1)
        << ::testing::PrintToString(faults);
    EXPECT_FALSE(names(faults, "'Close'")) << ::testing::PrintToString(faults);
}

TEST(DesktopTourTest, TheKeyboardPassesAPageSheetAndReachesWhatFollows) {
    const std::vector<std::string> faults = faultsOf({
        {.kind = ControlKind::Sheet, .label = "?PAGES", .tabStrip = false},
        {.kind = ControlKind::Tab, .label = "?PAGE1", .text = "One", .parent = "?PAGES"},
        {.kind = ControlKind::Entry, .label = "?ON:PAGE", .parent = "?PAGE1", .picture = "@n5"},
        {.kind = ControlKind::Button, .label = "?AFTER", .text = "After"},
    });
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// The program gives the weight the focus at the start, the user tabs to the zone: typing
// replaces what each one shows.
TEST(DesktopTourTest, EntriesTakeTheFocusWithTheirWholeTextSelected) {
    const std::vector<std::string> faults = faultsOf(
        {
            {.kind = ControlKind::Entry, .label = "?WEIGHT", .picture = "@n9.4", .value = 1},
            {.kind = ControlKind::Spin,
             .label = "?ZONE",
             .picture = "@n2",
             .value = 4,
             .range = {.low = 0, .high = 9, .step = 1}},
        },
        "?WEIGHT");
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// A window's own menu bar and what stands in front in the window take one Alt letter each: a
// button, a prompt or a tab of the letter that a menu takes is found, a hidden button is not.
TEST(DesktopTourTest, FindsAnAltLetterThatAControlSharesWithItsWindowsMenu) {
    const std::vector<ControlDef> menu{
        {.kind = ControlKind::Menu, .label = "?CHECKMENU", .text = "&Check"},
        {.kind = ControlKind::Item,
         .label = "?ADDRESSES",
         .text = "Addresses",
         .parent = "?CHECKMENU"},
    };
    const auto with = [&](std::vector<ControlDef> controls) {
        controls.insert(controls.begin(), menu.begin(), menu.end());
        return controls;
    };
    struct Case {
        const char* what;
        std::vector<ControlDef> controls;
        const char* fault;
    };
    const std::vector<Case> cases{
        {"a button", with({{.kind = ControlKind::Button, .label = "?CHECK", .text = "&Check"}}),
         "Alt+C is taken by its 'Check' and by its menu 'Check'"},
        {"a prompt",
         with({{.kind = ControlKind::Prompt, .text = "&City:"},
               {.kind = ControlKind::Entry, .label = "?CITY", .picture = "@s20"}}),
         "Alt+C is taken by its 'City:' and by its menu 'Check'"},
        {"a tab",
         with(
             {{.kind = ControlKind::Sheet, .label = "?PAGES"},
              {.kind = ControlKind::Tab,
               .label = "?PAGE1",
               .text = "&Countries",
               .parent = "?PAGES"},
              {.kind = ControlKind::Entry,
               .label = "?ON:PAGE",
               .parent = "?PAGE1",
               .picture = "@s20"},
              // A second page, so that the sheet shows its strip of captions.
              {.kind = ControlKind::Tab, .label = "?PAGE2", .text = "&Zones", .parent = "?PAGES"}}),
         "Alt+C is taken by its 'Countries' and by its menu 'Check'"},
        {"a hidden button",
         with({{.kind = ControlKind::Button, .label = "?CHECK", .text = "&Check", .hidden = true}}),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> faults = faultsOf(c.controls);
        if (c.fault != nullptr) {
            EXPECT_TRUE(names(faults, c.fault)) << ::testing::PrintToString(faults);
        } else {
            EXPECT_EQ(faults, std::vector<std::string>{});
        }
    }
}

// An entry that holds its picture's padding is full: what is typed after its text is lost.
TEST(DesktopTourTest, FindsAnEntryThatDoesNotTakeWhatIsTyped) {
    const std::vector<ControlDef> controls = {
        {.kind = ControlKind::Entry, .label = "?COUNT", .picture = "@n2", .value = 0},
        {.kind = ControlKind::Entry, .label = "?NAME", .picture = "@s8", .value = "Dock"},
    };
    EXPECT_EQ(faultsOf(controls), std::vector<std::string>{});
    testkit::desktopApp();
    testkit::TempEnv env;
    DesktopTour tour("Tour Window");
    tour.then("Tour Window",
              [](win::Window& w, qtui::QtUi& ui) {
                  auto* count = qobject_cast<QLineEdit*>(ui.widget(w, "?COUNT"));
                  count->setText(" 0");
                  count->setMaxLength(2);
              })
        .look("Tour Window");
    EXPECT_EQ(tour.run(tourProgram(controls)), 0);
    const std::vector<std::string> faults = tour.faults();
    EXPECT_TRUE(names(faults, "entry ?COUNT holds ' 0' after a click at its end and typing"))
        << ::testing::PrintToString(faults);
}

// The faults the tour finds in an empty window that toolkit buttons of these captions stand in,
// put there behind the layer's back.
std::vector<std::string> faultsWithButtons(std::vector<const char*> captions) {
    testkit::desktopApp();
    testkit::TempEnv env;
    DesktopTour tour("Tour Window");
    tour.then("Tour Window",
              [captions](win::Window& w, qtui::QtUi& ui) {
                  QWidget* top = ui.topWidget(w);
                  for (const char* c : captions) {
                      auto* b = new QPushButton(QString::fromUtf8(c), top);
                      b->show();
                  }
              })
        .look("Tour Window");
    EXPECT_EQ(tour.run(tourProgram({})), 0);
    return tour.faults();
}

// The layer gives a letter that captions mark twice to one control; a window whose widgets
// take one letter twice anyway is named with both captions.
TEST(DesktopTourTest, FindsAnAltLetterTakenTwiceInAWindow) {
    std::vector<std::string> faults = faultsOf({
        {.kind = ControlKind::Prompt, .text = "&Company:"},
        {.kind = ControlKind::Entry, .label = "?COMPANY", .picture = "@s20"},
        {.kind = ControlKind::Button, .label = "?CANCEL", .text = "&Cancel"},
    });
    EXPECT_EQ(faults, std::vector<std::string>{});
    faults = faultsWithButtons({"&Port", "&Password"});
    EXPECT_TRUE(names(faults, "Alt+P is taken by its 'Port' and by its 'Password'"))
        << ::testing::PrintToString(faults);
}

// Every captioned control the layer shows takes a letter; a widget that shows its caption
// without one is named where a letter of it is free, or where every caption in front could
// have a letter of its own; one of more captions than their letters can serve is not.
TEST(DesktopTourTest, FindsACaptionedControlWithoutAnAltLetter) {
    EXPECT_EQ(faultsOf({
                  {.kind = ControlKind::Button, .label = "?RESET1", .text = "Reset Group"},
                  {.kind = ControlKind::Button, .label = "?RESET2", .text = "Reset Group"},
                  {.kind = ControlKind::Check, .label = "?ON", .text = "On"},
                  {.kind = ControlKind::Check, .label = "?NO", .text = "No"},
              }),
              std::vector<std::string>{});
    // Three captions of the letters N and O: one goes without, whichever it is.
    const std::vector<std::string> faults = faultsWithButtons({"&No", "&On", "No", "Calendar"});
    EXPECT_TRUE(names(faults, "its 'Calendar' has no Alt letter, though Alt+"))
        << ::testing::PrintToString(faults);
    EXPECT_FALSE(names(faults, "its 'No' has no Alt letter")) << ::testing::PrintToString(faults);
    // Port's letters are marked for others, though Password could give up its P: the window's
    // texts must change.
    std::vector<ControlDef> setup;
    for (const char* prompt : {"&Password:", "&Resource:", "&Port:", "&Time Out:"}) {
        setup.push_back({.kind = ControlKind::Prompt, .text = prompt});
        setup.push_back({.kind = ControlKind::Entry,
                         .label = std::string("?") + (prompt + 1),
                         .picture = "@s20"});
    }
    setup.push_back({.kind = ControlKind::Button, .label = "?OK", .text = "&OK"});
    const std::vector<std::string> marked = faultsOf(setup);
    EXPECT_TRUE(names(marked, "its 'Port:' has no Alt letter, though every caption in front"))
        << ::testing::PrintToString(marked);
}

// The letter a caption shows is typed with Alt on the X server: a button it does not press, or
// a prompt that does not put the keyboard into its field, is named. The layer's own windows
// (a prompt and its entry, buttons, a check box, the tabs of a sheet) pass.
TEST(DesktopTourTest, FindsAnAltLetterThatDoesNotReachItsControl) {
    EXPECT_EQ(
        faultsOf({
            {.kind = ControlKind::Prompt, .text = "&Weight:"},
            {.kind = ControlKind::Entry, .label = "?WEIGHT", .picture = "@n9.4"},
            {.kind = ControlKind::Check, .label = "?INSURED", .text = "Insured"},
            {.kind = ControlKind::Sheet, .label = "?PAGES"},
            {.kind = ControlKind::Tab, .label = "?P1", .text = "Domestic", .parent = "?PAGES"},
            {.kind = ControlKind::Prompt, .text = "ZIP Code:", .parent = "?P1"},
            {.kind = ControlKind::Entry, .label = "?ZIP", .parent = "?P1", .picture = "@s5"},
            {.kind = ControlKind::Tab, .label = "?P2", .text = "Overseas", .parent = "?PAGES"},
            {.kind = ControlKind::Option, .label = "?MODE", .text = "Mode", .parent = "?P2"},
            {.kind = ControlKind::Radio, .label = "?AIR", .text = "Air", .parent = "?MODE"},
            {.kind = ControlKind::Radio, .label = "?SEA", .text = "Sea", .parent = "?MODE"},
        }),
        std::vector<std::string>{});
    struct Case {
        const char* what;
        std::function<void(QWidget* top)> spoil;
        const char* fault;
    };
    const std::vector<Case> cases{
        {"a button whose letter is shown but not taken",
         [](QWidget* top) {
             auto* b = new QPushButton("&Go", top);
             b->setShortcut(QKeySequence());
             b->show();
         },
         "Alt+G for its 'Go' reaches no control"},
        {"a prompt over a field that takes no keyboard",
         [](QWidget* top) {
             auto* field = new QLineEdit(top);
             field->setFocusPolicy(Qt::NoFocus);
             auto* prompt = new QLabel("&Zone:", top);
             prompt->setBuddy(field);
             prompt->move(0, 30);
             field->show();
             prompt->show();
         },
         "Alt+Z for its 'Zone:' does not put the keyboard into its field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::desktopApp();
        testkit::TempEnv env;
        DesktopTour tour("Tour Window");
        tour.then("Tour Window", [&c](win::Window& w, qtui::QtUi& ui) { c.spoil(ui.topWidget(w)); })
            .look("Tour Window");
        EXPECT_EQ(tour.run(tourProgram({})), 0);
        EXPECT_TRUE(names(tour.faults(), c.fault)) << ::testing::PrintToString(tour.faults());
    }
}

// Within one menu a letter is one item's, and every item shows one; the menus of the bar
// likewise among themselves.
TEST(DesktopTourTest, FindsAMenuItemWithoutALetterOrWithAnotherItemsLetter) {
    const std::vector<ControlDef> menus{
        {.kind = ControlKind::Menu, .label = "?HELP", .text = "Help"},
        {.kind = ControlKind::Item, .label = "?GUIDE", .text = "User's Guide", .parent = "?HELP"},
        {.kind = ControlKind::Item,
         .label = "?UPDATE",
         .text = "&Update Program",
         .parent = "?HELP"},
        {.kind = ControlKind::Item,
         .label = "?CHECK",
         .text = "Check for Updates",
         .parent = "?HELP"},
        {.kind = ControlKind::Menu, .label = "?EDIT", .text = "Edit"},
        {.kind = ControlKind::Item, .label = "?COPY", .text = "Copy", .parent = "?EDIT"},
    };
    EXPECT_EQ(faultsOf(menus), std::vector<std::string>{});
    testkit::desktopApp();
    testkit::TempEnv env;
    DesktopTour tour("Tour Window");
    tour.then("Tour Window",
              [](win::Window& w, qtui::QtUi& ui) {
                  QMenu* help = ui.topWidget(w)->findChild<QMenuBar*>()->actions().front()->menu();
                  help->addAction("&Updates");
                  help->addAction("Make a Suggestion");
              })
        .look("Tour Window");
    EXPECT_EQ(tour.run(tourProgram(menus)), 0);
    const std::vector<std::string> faults = tour.faults();
    EXPECT_TRUE(names(faults,
                      "in the menu 'Help' Alt+U is taken by 'Update Program' and by "
                      "'Updates'"))
        << ::testing::PrintToString(faults);
    EXPECT_TRUE(names(faults, "the menu 'Help''s 'Make a Suggestion' has no Alt letter"))
        << ::testing::PrintToString(faults);
}

// A strip of the toolkit's own squeezed into less than its captions need, as every strip stood
// before its captions could stand in rows: at the normal scale the tour names the captions
// behind its arrows.
TEST(DesktopTourTest, FindsATabStripThatHidesCaptionsBehindScrollArrows) {
    testkit::desktopApp();
    testkit::TempEnv env;
    DesktopTour tour("Tour Window");
    tour.then("Tour Window",
              [](win::Window& w, qtui::QtUi& ui) {
                  auto* strip = new QTabBar(ui.topWidget(w));
                  // Each with its letter, as the layer gives them.
                  for (const char* c :
                       {"&Priority Mail Express", "P&riority Mail", "&Library Mail"}) {
                      strip->addTab(c);
                  }
                  strip->setUsesScrollButtons(true);
                  strip->setGeometry(0, 0, 160, strip->sizeHint().height());
                  strip->show();
              })
        .look("Tour Window");
    EXPECT_EQ(tour.run(tourProgram({})), 0);
    const std::vector<std::string> faults = tour.faults();
    const bool normalScale = testkit::desktopScale() <= 1;
    EXPECT_EQ(names(faults, "a tab strip shows scroll arrows and hides"), normalScale)
        << ::testing::PrintToString(faults);
    EXPECT_EQ(names(faults, "'Library Mail'"), normalScale) << ::testing::PrintToString(faults);
}

}  // namespace
}  // namespace qm::program
