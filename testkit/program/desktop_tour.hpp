#pragma once
// The desktop test of a program: its real windows on a real X server (made by
// testkit::desktopApp), each looked at as a user meets it. For every window the tour reaches,
// from the main window through the buttons and menu items that open the others:
//   - the window and its minimum size fit the screen, and the window stands on it, its title
//     bar included;
//   - no two controls in front in a window take one Alt letter;
//   - no control in front in a window takes an Alt letter that a menu of the window's own bar
//     takes too, or for a child window inside a frame a menu of the frame's (Alt and the
//     letter would only move the focus between the two);
//   - where keepsPlaces asks, no control moves between two steps (two ratings);
//   - a window named by fitsWithoutScrolling shows all of its content without scrolling at
//     the normal scale on a laptop's screen, and every other window on a screen of 1024x768,
//     but those named by scrollsOnASmallScreen;
//   - the X server shows what the window draws (a window that stays black, or shows what lay
//     there before, is not painted), and that is not one flat colour; a box the tour answers
//     is painted within a second of its showing;
//   - every entry field in front shows the whole of its longest valid value: the widest text
//     of its picture or range, or the value the tour gives for a field whose picture does not
//     tell (a ZIP Code);
//   - every entry in front takes what is typed after a click at the end of its text, and
//     after a BackSpace there (a field full of its picture's padding takes nothing);
//   - every drop list in front has room for the whole text of each of its choices;
//   - every button, check box, radio and prompt in front shows the whole of its caption;
//   - a long text set in any display text or message in front leaves the window's size as it
//     was, and so does the text it had before, set back;
//   - at the normal scale on a laptop's screen, every tab strip in front shows all of its
//     captions whole, none behind scroll arrows;
//   - the keyboard (Tab, and Ctrl+Tab out of a text area) reaches every control in front that
//     takes input, in the order in which the screen reads them (left to right, top to bottom,
//     a group's controls together), and an entry that takes the focus (from the program, or by Tab)
//     has its whole text selected.
// A fault names the window and its size.
//
//   qm::program::DesktopTour tour("QMK SectorDesk (2019-08-01)");
//   tour.longest(sectordesk::kToZip, "99999")
//       .opens(kTitle, sectordesk::kShowChart, "Zone Chart")
//       .showsThroughBridge(kProgramCode)
//       .screenshot(dir + "/SectorDesk.png");
//   tour.run(sectorDeskProgram(zones));
//   EXPECT_EQ(tour.faults(), std::vector<std::string>{});
//
// GUI thread only, after testkit::desktopApp().

#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testkit/program/smoke.hpp"
#include "testkit/program/tour_boxes.hpp"

class QComboBox;
class QMessageBox;
class QWidget;

namespace qm::program {

class DesktopTour {
  public:
    explicit DesktopTour(std::string mainCaption);

    // Presses the button or menu item `label` of window `from`, looks at the window that
    // opens with `caption`, and closes it with its close box.
    DesktopTour& opens(const std::string& from, const std::string& label,
                       const std::string& caption);
    // The same, the window left open for the steps after it (a window opened from it).
    DesktopTour& opensAndStays(const std::string& from, const std::string& label,
                               const std::string& caption);
    DesktopTour& close(const std::string& caption);
    // Presses the button or menu item `label` of window `from` that prints: with no printer
    // installed the pages go to a PDF file, and the box that tells the user its path is looked
    // at and answered. The files it named are in printed().
    DesktopTour& prints(const std::string& from, const std::string& label);
    // A step of the program's own that the next windows need (a rating that enables a button).
    DesktopTour& then(const std::string& caption, Smoke::Act act);
    // Steps as a user takes them (set, press, until), in the tour's order.
    DesktopTour& steps(std::function<void(Smoke&)> steps);
    // Looks at the window again (after a step that changed what it shows).
    DesktopTour& look(const std::string& caption);
    // The longest valid value of an entry whose picture does not tell it.
    DesktopTour& longest(const std::string& label, std::string value);
    // The main window hidden, as a program hides itself, then asked to show by the bridge's
    // show signal to the program signed on with the code: it must be mapped and painted.
    DesktopTour& showsThroughBridge(int32_t programCode);
    // For a program that starts with its main window hidden: the bridge's show signal brings
    // it up before it is looked at.
    DesktopTour& startsHidden(int32_t programCode);
    // Steps before the main window shows (a window the program opens first); looker() looks
    // at the window a step waited for.
    DesktopTour& first(std::function<void(Smoke&)> steps);
    Smoke::Act looker();
    // How the main window is ended at the end of the tour, when its close box does not end it
    // (a service that only hides itself); its close box by default.
    DesktopTour& closesWith(Smoke::Act act);
    // The window with the caption shows its whole content without scrolling at the desktop's
    // normal scale on a screen of 1366x768 or more, as a main window must (everything one
    // task needs on screen at once); at a larger scale or on a smaller screen it may scroll.
    DesktopTour& fitsWithoutScrolling(const std::string& caption);
    // The same on every screen of `smallest` or more (a form that must fit 1024x768).
    DesktopTour& fitsWithoutScrolling(const std::string& caption, QSize smallest);
    // Every other window shows its whole content without scrolling at the normal scale on a
    // screen of 1024x768 or more, but one named here, which the README lists as too large
    // for such a screen.
    DesktopTour& scrollsOnASmallScreen(const std::string& caption);
    // Takes `first` in the window with the caption (a rating), notes where each of its
    // controls in front stands, takes `second` (another rating), and names every control
    // that stands elsewhere now: a layout that moves while the user works makes him click
    // the wrong control.
    DesktopTour& keepsPlaces(const std::string& caption, Smoke::Act first, Smoke::Act second);
    // The same for ratings that a user reaches in steps (a tab, a radio, the dimensions), each
    // step handled by the window before the next.
    DesktopTour& keepsPlaces(const std::string& caption, std::vector<Smoke::Act> first,
                             std::vector<Smoke::Act> second);
    // Comes to every tab of the window with the caption in turn, and on each chooses every
    // radio in front that the tab holds, then every other radio in front, as a user looks
    // through the choices; after each choice takes `each` (a step of the zone, which asks a
    // parcel for its dimensions). After every step the window keeps its size, shows its whole
    // content without scrolling (at the normal scale on a laptop's screen), and every control
    // stands where it stood when it was first seen, a list, box or sheet at its size too; each
    // fault named once.
    DesktopTour& holdsStillOnEveryTab(const std::string& caption,
                                      std::vector<Smoke::Act> each = {});
    // A picture of the main window as the X server shows it (PNG).
    DesktopTour& screenshot(std::string path);

    // Runs the program with the tour (the main window is looked at first, closed last); its
    // exit code.
    int run(const ProgramSpec& spec, std::vector<std::string> arguments = {});

    // Faults of the windows, and steps of the tour that could not be taken.
    std::vector<std::string> faults() const;
    // Captions of the windows looked at, in order.
    const std::vector<std::string>& seen() const { return seen_; }
    // The PDF files the prints wrote, as the user was told them.
    const std::vector<std::string>& printed() const { return printed_; }

    // How long a window may take to be painted and mapped.
    int paintPatienceMs = 3000;

  private:
    using Plan = std::function<void(Smoke&)>;

    void lookAt(win::Window& w, qtui::QtUi& ui);
    void checkFit(const std::string& name, QWidget* top);
    void checkTabOrder(const std::string& name, win::Window& w, qtui::QtUi& ui,
                       const std::vector<QWidget*>& sequence);
    void checkPaint(const std::string& name, QWidget* top);
    void checkIcon(const std::string& name, QWidget* top);
    void checkEntries(const std::string& name, win::Window& w, qtui::QtUi& ui);
    void checkTyping(const std::string& name, win::Window& w, qtui::QtUi& ui);
    void checkLongTexts(const std::string& name, win::Window& w, qtui::QtUi& ui);
    void checkChoices(const std::string& name, win::Window& w, win::ControlId id, QComboBox* list);
    void checkCaptions(const std::string& name, win::Window& w, qtui::QtUi& ui);
    void checkKeyboard(const std::string& name, win::Window& w, qtui::QtUi& ui);
    void checkUnscrolled(const std::string& name, QWidget* top, QSize smallest);
    void checkInFrame(const std::string& name, QWidget* top);
    void checkButtonsInView(const std::string& name, QWidget* top);
    void checkStrips(const std::string& name, QWidget* top);
    void checkTitleBar(const std::string& name, QWidget* top);
    using Places = std::map<win::ControlId, QRect>;
    static Places placesIn(win::Window& w, qtui::QtUi& ui);
    // Where a walk through the tabs has come.
    struct TabWalk {
        enum Kind { Front, Choose };
        struct Step {
            Kind kind;
            win::ControlId id;
            win::ControlId tab = win::kNoControl;  // a radio's tab
        };
        std::vector<Smoke::Act> each;
        std::vector<Step> steps;
        size_t next = 0;
        size_t pendingEach = 0;
        bool started = false;
        std::string last;  // the step taken, to be looked at
        Places seen;
        QSize size;
        std::set<win::ControlId> moved;
        std::set<std::string> cut;  // the labels of texts cut at some step
        bool resized = false;
        bool scrolled = false;
    };
    bool walkEveryTab(TabWalk& walk, win::Window& w, qtui::QtUi& ui);
    void lookAtStep(TabWalk& walk, win::Window& w, qtui::QtUi& ui, const std::string& name);
    void checkPlaces(const std::string& name, QWidget* top, const win::Window& w,
                     const Places& before, const Places& after);
    void askToShow(int32_t programCode);
    void takeBox(QMessageBox* box);
    void fault(std::string text) { faults_.push_back(std::move(text)); }

    std::string main_;
    Smoke smoke_;
    std::vector<Plan> opening_;  // before the main window is looked at
    std::vector<Plan> plan_;
    Smoke::Act closing_;
    std::map<std::string, std::string> longest_;
    // Captions of the windows that must not scroll, with the smallest screen where they must not.
    std::map<std::string, QSize> unscrolled_;
    // Captions of the windows that may scroll on a screen of 1024x768.
    std::set<std::string> mayScroll_;
    std::vector<std::string> faults_;
    std::vector<std::string> seen_;
    std::vector<std::string> printed_;
    bool printing_ = false;  // a print was asked for: the next box tells where it went
    std::unique_ptr<BoxShowTimes> boxTimes_;
    bool takingBox_ = false;
};

// A program whose one window is the one made (a library's dialog, a program's question), for a
// tour of that window alone: looked at first, closed with its close box last.
ProgramSpec windowAlone(std::function<std::unique_ptr<win::WindowManager>()> make);

// The tab captions a user could click in the window.
std::vector<std::string> clickableTabs(QWidget* top);

// The texts among which the widest one a picture shows lies ("999.99" for "@n6.2", every
// month of "@d3"); none for a text picture, which does not tell how long a valid value is. A
// range (low < high) narrows a number picture to its bounds.
std::vector<std::string> widestTexts(const std::string& picture, double low = 0, double high = 0);

}  // namespace qm::program
