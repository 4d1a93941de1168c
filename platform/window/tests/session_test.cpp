// Windows other than the one in front: a window held under a modal window keeps taking its
// timer ticks (but never inside a tick of its own), and the end of the session closes every
// window in its orderly way, the modal one first, whatever is open.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window/headless.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/session.hpp"
#include "platform/window/user.hpp"

namespace qm::win {
namespace {

constexpr EventCode kLater = 1500;

using Journal = std::vector<std::string>;

// A modal window: it opens over the caller and closes by its close box or the session end.
class Dialog final : public WindowManager {
  public:
    Dialog(std::string caption, Journal& journal)
        : caption_(std::move(caption)), journal_(journal) {}
    Level Init() override {
        window().setCaption(caption_);
        Open();
        return Level::Benign;
    }
    Level Kill() override {
        journal_.push_back(caption_ + " closed");
        return WindowManager::Kill();
    }

  private:
    std::string caption_;
    Journal& journal_;
};

// A main window with a timer: its button opens a modal dialog (and, after that, perhaps a
// second one); a tick may open the dialog too.
class Panel final : public WindowManager {
  public:
    explicit Panel(Journal& journal) : journal_(journal) {}
    int ticks = 0;
    bool tickOpensDialog = false;
    bool secondDialog = false;
    bool target = false;
    ControlId fieldAfterDialog = kNoControl;

    Level Init() override {
        window().setCaption("Panel");
        window().add({.kind = ControlKind::Button, .label = "?ABOUT", .text = "About"});
        window().setTimer(33);
        Open();
        return Level::Benign;
    }
    Level TakeAccepted() override {
        if (field() == window().id("?ABOUT")) {
            Dialog("About", journal_).Run();
            fieldAfterDialog = field();
            if (secondDialog) {
                Dialog("Second", journal_).Run();
            }
        }
        return WindowManager::TakeAccepted();
    }
    Level TakeWindowEvent() override {
        if (eventCode() == events::OpenWindow && target) {
            setSessionEndTarget();
        } else if (eventCode() == events::Timer) {
            ++ticks;
            journal_.push_back("tick " + std::to_string(ticks));
            if (tickOpensDialog && ticks == 1) {
                Dialog("About", journal_).Run();
            }
        } else if (eventCode() == kLater) {
            journal_.push_back("later");
        }
        return WindowManager::TakeWindowEvent();
    }
    Level Kill() override {
        journal_.push_back("Panel closed");
        return WindowManager::Kill();
    }

  private:
    Journal& journal_;
};

Window* panelWindow(HeadlessUi& ui) {
    return ui.windows().empty() ? nullptr : ui.windows().front();
}

TEST(UnderAModalWindow, TheWindowBelowTakesItsTicksAndThenGoesOnWithItsOwnEvent) {
    Journal journal;
    HeadlessUi ui;
    Panel panel(journal);
    int ticksWhileOpen = -1;
    ui.then("Panel", [](Window& w) { user::click(w, "?ABOUT"); });
    ui.then("About", [&](Window&) { EXPECT_TRUE(HeadlessUi::fireTimer(*panelWindow(ui))); });
    ui.then("About", [&](Window&) { EXPECT_TRUE(HeadlessUi::fireTimer(*panelWindow(ui))); });
    ui.then("About", [&](Window& w) {
        ticksWhileOpen = panel.ticks;
        user::closeBox(w);
    });
    panel.Run();
    EXPECT_EQ(ticksWhileOpen, 2);
    EXPECT_EQ(panel.fieldAfterDialog, panel.window().id("?ABOUT"))
        << "the handler under the dialog still has its own event";
    EXPECT_TRUE(ui.problems().empty());
}

TEST(UnderAModalWindow, ATickThatOpenedTheModalWindowIsNotEnteredAgain) {
    Journal journal;
    HeadlessUi ui;
    Panel panel(journal);
    panel.tickOpensDialog = true;
    int ticksWhileOpen = -1;
    ui.then("Panel", [](Window& w) { EXPECT_TRUE(HeadlessUi::fireTimer(w)); });
    ui.then("About", [&](Window&) { EXPECT_TRUE(HeadlessUi::fireTimer(*panelWindow(ui))); });
    ui.then("About", [&](Window& w) {
        ticksWhileOpen = panel.ticks;
        user::closeBox(w);
    });
    ui.then("Panel", [](Window& w) { user::closeBox(w); });
    panel.Run();
    EXPECT_EQ(ticksWhileOpen, 1);
    // The tick that waited runs once the dialog has closed.
    EXPECT_EQ(journal, (Journal{"tick 1", "About closed", "tick 2", "Panel closed"}));
}

TEST(SessionEnd, EveryWindowClosesTheModalOneFirstAndNoneOpensAfter) {
    Journal journal;
    HeadlessUi ui;
    Panel panel(journal);
    panel.secondDialog = true;
    ui.then("Panel", [](Window& w) { user::click(w, "?ABOUT"); });
    ui.then("About", [](Window&) {
        EXPECT_FALSE(sessionEnding());
        requestSessionEnd();
        EXPECT_TRUE(sessionEnding());
    });
    panel.Run();
    // The dialog opened after the request closed at once, without a step or a close box.
    EXPECT_EQ(journal, (Journal{"About closed", "Second closed", "Panel closed"}));
    EXPECT_EQ(ui.unscriptedCloses(), 0);
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_FALSE(sessionEnding()) << "over once the last window has closed";
}

TEST(SessionEnd, TheTargetClosesAheadOfItsWaitingEvents) {
    for (const bool target : {true, false}) {
        Journal journal;
        HeadlessUi ui;
        Panel panel(journal);
        panel.target = target;
        ui.then("Panel", [](Window& w) {
            w.post(kLater);
            requestSessionEnd();
        });
        panel.Run();
        const Journal expected =
            target ? Journal{"Panel closed"} : Journal{"later", "Panel closed"};
        EXPECT_EQ(journal, expected) << target;
    }
}

}  // namespace
}  // namespace qm::win
