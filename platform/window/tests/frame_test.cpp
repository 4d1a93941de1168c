// Application frames: the modeless windows opened while a frame is open are its children,
// placed inside its client area by its Window menu's commands, listed while open, brought to
// the front with their frame, and closed before the frame goes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/report/report.hpp"
#include "platform/window/frame.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/user.hpp"

namespace qm::win {
namespace {

// Stands in for a modeless window. It keeps a reference to the opener's list rather than a list of
// its own, so that list has to outlive the child: Kill still writes to it while the window is
// closing.
class Child : public WindowManager {
  public:
    Child(std::string caption, std::vector<std::string>& closed)
        : caption_(std::move(caption)), closed_(closed) {}
    Level Init() override {
        window().setCaption(caption_);
        window().add({{.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close"}});
        setCloseControl("?CLOSE");
        window().setWindowSize(100, 50);
        Open();
        return Level::Benign;
    }
    // Asks opened() before handing over to the base Kill, so the answer is about the window as it
    // stood until now. A child whose Init never reached Open() leaves no entry in the list.
    Level Kill() override {
        if (opened()) {
            closed_.push_back(caption_);
        }
        return WindowManager::Kill();
    }

  private:
    std::string caption_;
    std::vector<std::string>& closed_;
};

class Frame : public WindowManager {
  public:
    // With false the same menus and size are built but the window is no frame, which lets one
    // class serve both the hosted and the standalone case.
    explicit Frame(bool frame = true) : frame_(frame) {}
    Level Init() override {
        window().setCaption("Frame");
        window().setFrame(frame_);
        // The menu comes ahead of the two items that name it as their parent.
        window().add({{.kind = ControlKind::Menu, .label = "?FILEMENU", .text = "&File"},
                      printSetupItem("?FILEMENU"),
                      {.kind = ControlKind::Item,
                       .label = "?EXIT",
                       .text = "E&xit",
                       .parent = "?FILEMENU"}});
        window().add(windowMenu());
        // The arrange cases work out their rectangles from this 400 x 300 area, so a change here
        // changes their numbers too.
        window().setWindowSize(400, 300);
        setCloseControl("?EXIT");
        Open();
        return Level::Benign;
    }
    // Hands the child over to startModeless and keeps just the link it returns. The child gets
    // this frame's closed list by reference, so closing order across children can be read from one
    // place.
    void open(const std::string& caption) {
        links.push_back(startModeless(std::make_unique<Child>(caption, closed)));
    }
    std::vector<WindowLink> links;
    std::vector<std::string> closed;

  private:
    bool frame_;
};

// Returns the first match, or null when no window has the caption. Several callers dereference the
// result directly, so they rely on the window having been opened in an earlier step.
Window* named(const std::vector<Window*>& windows, const std::string& caption) {
    for (Window* w : windows) {
        if (w->caption() == caption) {
            return w;
        }
    }
    return nullptr;
}

// The steps are queued first and play during Run, one visit to the frame each. One and Two open,
// the next visit closes One, the last finds Two alone and exits, so closed ends as One, Two.
TEST(Frame, ModelessWindowsOpenedWhileItIsOpenAreItsChildrenUntilTheyClose) {
    HeadlessUi ui;
    Frame frame;
    std::vector<std::string> before, during, after;
    Window* host = nullptr;
    ui.then("Frame", [&](Window& w) {
        EXPECT_EQ(openFrame(), &w);
        frame.open("One");
        frame.open("Two");
    });
    ui.then("Frame", [&](Window& w) {
        for (Window* c : childWindows(w)) {
            during.push_back(c->caption());
        }
        // The host is read before the click, while the child it belongs to is still open.
        host = childWindows(w).empty() ? nullptr : childWindows(w).front()->host();
        user::click(*childWindows(w).front(), "?CLOSE");
    });
    ui.then("Frame", [&](Window& w) {
        for (Window* c : childWindows(w)) {
            after.push_back(c->caption());
        }
        user::click(w, "?EXIT");
    });
    frame.Run();
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(during, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(host, &frame.window());
    EXPECT_EQ(after, std::vector<std::string>{"Two"});
    // The child still open closed with its frame, before the frame's own window went.
    EXPECT_EQ(frame.closed, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(modelessCount(), 0u);
    EXPECT_EQ(openFrame(), nullptr);
}

TEST(Frame, AWindowWithoutAFrameOpenStandsOnItsOwn) {
    HeadlessUi ui;
    Frame plain(false);
    // Starts as a non-null value, so the final check for null cannot pass merely because the step
    // that reads the host did not run.
    Window* host = &plain.window();
    ui.then("Frame", [&](Window&) {
        EXPECT_EQ(openFrame(), nullptr);
        plain.open("Alone");
    });
    ui.then("Frame", [&](Window& w) {
        Window* alone = named(ui.windows(), "Alone");
        // A missing child yields the window itself, which also fails the check for null.
        host = alone != nullptr ? alone->host() : &w;
        user::click(w, "?EXIT");
    });
    plain.Run();
    // Closing the child here, while plain still exists, matters because its Kill writes into
    // plain.closed.
    closeModeless();
    EXPECT_EQ(host, nullptr);
}

struct ArrangeCase {
    const char* item;
    std::vector<Rect> rects;  // of One, Two, Three in the 400 x 300 client area
};

TEST(Frame, TheWindowMenuPlacesTheShownChildrenInsideTheClientArea) {
    // Tile puts three children in two rows of 300 / 2 = 150: two of 400 / 2 = 200 wide, then one
    // across the full 400. Cascade gives each two thirds of the area, 266 x 200 after rounding
    // down, and moves each 14 further right and down.
    const ArrangeCase cases[] = {
        {"?WINDOWTILE", {{0, 0, 200, 150}, {200, 0, 200, 150}, {0, 150, 400, 150}}},
        {"?WINDOWCASCADE", {{0, 0, 266, 200}, {14, 14, 266, 200}, {28, 28, 266, 200}}},
    };
    for (const ArrangeCase& c : cases) {
        SCOPED_TRACE(c.item);
        HeadlessUi ui;
        Frame frame;
        std::vector<Rect> rects;
        Rect hiddenRect;
        ui.then("Frame", [&](Window&) {
            // Hidden opens between Two and Three, so counting it by mistake would give Three the
            // wrong place.
            for (const char* name : {"One", "Two", "Hidden", "Three"}) {
                frame.open(name);
            }
        });
        ui.then("Frame", [&](Window& w) {
            named(childWindows(w), "Hidden")->hideWindow();
            // Taken before the menu command, to show in the next step that arranging left the
            // hidden child where it was.
            hiddenRect = named(childWindows(w), "Hidden")->windowRect();
            EXPECT_TRUE(user::click(w, c.item));
        });
        ui.then("Frame", [&](Window& w) {
            for (const char* name : {"One", "Two", "Three"}) {
                rects.push_back(named(childWindows(w), name)->windowRect());
            }
            EXPECT_EQ(named(childWindows(w), "Hidden")->windowRect(), hiddenRect);
            user::click(w, "?EXIT");
        });
        frame.Run();
        EXPECT_TRUE(ui.problems().empty());
        EXPECT_EQ(rects, c.rects);
    }
}

TEST(Frame, TileMakesAGridThatFillsTheArea) {
    const Rect area{10, 20, 300, 200};
    // Four children make two by two: 300 / 2 = 150 wide and 200 / 2 = 100 high, offset by the
    // area's own corner at 10, 20.
    EXPECT_EQ(
        arrangedRects(Arrangement::Tile, area, 4),
        (std::vector<Rect>{
            {10, 20, 150, 100}, {160, 20, 150, 100}, {10, 120, 150, 100}, {160, 120, 150, 100}}));
    EXPECT_EQ(arrangedRects(Arrangement::Tile, area, 1), std::vector<Rect>{area});
    // Five make two rows of 100, the last holding two children of 300 / 2 = 150, so the fifth
    // begins at 10 + 150 = 160 and 20 + 100 = 120.
    EXPECT_EQ(arrangedRects(Arrangement::Tile, area, 5).back(), (Rect{160, 120, 150, 100}));
    EXPECT_TRUE(arrangedRects(Arrangement::Cascade, area, 0).empty());
}

TEST(Frame, AChildBroughtToTheFrontBringsItsHiddenFrameAlong) {
    HeadlessUi ui;
    Frame frame;
    bool frameShown = false;
    std::string front;
    ui.then("Frame", [&](Window& w) {
        frame.open("One");
        w.hideWindow();
    });
    // The event is posted to the child, not to the frame, and its effect is looked at in the
    // following step.
    ui.then("Frame", [&](Window& w) { childWindows(w).front()->post(events::BringToFront); });
    ui.then("Frame", [&](Window& w) {
        frameShown = !w.windowHidden();
        // The last window in the list is taken as the frontmost, so the frame has to reappear
        // beneath its child and not over it.
        front = ui.windows().back()->caption();
        user::click(w, "?EXIT");
    });
    frame.Run();
    EXPECT_TRUE(frameShown);
    EXPECT_EQ(front, "One");
}

TEST(Frame, PrintSetupAsksThePrinter) {
    HeadlessUi ui;
    // Lives for the whole run, so the page setup asked for by the menu item is counted here.
    const report::ScopedRecordingPrinter printer;
    Frame frame;
    ui.then("Frame", [](Window& w) { EXPECT_TRUE(user::click(w, "?PRINTSETUP")); });
    ui.then("Frame", [](Window& w) { user::click(w, "?EXIT"); });
    frame.Run();
    EXPECT_EQ(printer.pageSetups(), 1);
}

}  // namespace
}  // namespace qm::win
