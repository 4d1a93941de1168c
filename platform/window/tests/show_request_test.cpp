// Show requests: whichever way a window is asked to show (the event another program's request
// raises, the model's own calls), a hidden window is mapped and ends up in front of the
// others with the focus; hiding takes it away again.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/window/headless.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/user.hpp"

namespace qm::win {
namespace {

// A window that may start hidden, as the suite's background programs do.
class Plain : public WindowManager {
  public:
    Plain(std::string caption, bool hidden) : caption_(std::move(caption)), hidden_(hidden) {}
    Level Init() override {
        window().setCaption(caption_);
        window().add({{.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close"}});
        setCloseControl("?CLOSE");
        if (hidden_) {
            window().hideWindow();
        }
        Open();
        return Level::Benign;
    }

  private:
    std::string caption_;
    bool hidden_;
};

struct ShowCase {
    const char* name;
    bool startsHidden;
    std::function<void(WindowManager&)> ask;
};

TEST(ShowRequest, MapsAHiddenWindowAndPutsItInFrontWithTheFocus) {
    const ShowCase cases[] = {
        {"request event, hidden", true, [](WindowManager& m) { m.post(events::BringToFront); }},
        {"request event, behind", false, [](WindowManager& m) { m.post(events::BringToFront); }},
        {"bringToFront, hidden", true, [](WindowManager& m) { m.window().bringToFront(); }},
        {"showWindow, hidden", true, [](WindowManager& m) { m.window().showWindow(); }},
        {"showWindow, behind", false, [](WindowManager& m) { m.window().showWindow(); }},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUi ui;
        Plain asked("Asked", c.startsHidden);
        bool hiddenBefore = false;
        bool hiddenAfter = true;
        std::string frontBefore;
        std::string frontAfter;
        WindowLink other;
        ui.then("Asked", [&](Window& w) {
            // Another window opens over it: the asked one is behind (or hidden).
            other = startModeless(std::make_unique<Plain>("Other", false));
            hiddenBefore = w.windowHidden();
        });
        ui.then("Asked", [&](Window&) {
            frontBefore = ui.windows().back()->caption();
            c.ask(asked);
        });
        ui.then("Asked", [&](Window& w) {
            hiddenAfter = w.windowHidden();
            frontAfter = ui.windows().back()->caption();
            user::click(w, "?CLOSE");
        });
        asked.Run();
        closeModeless();
        EXPECT_TRUE(ui.problems().empty());
        EXPECT_EQ(hiddenBefore, c.startsHidden);
        EXPECT_EQ(frontBefore, "Other");
        EXPECT_FALSE(hiddenAfter);
        EXPECT_EQ(frontAfter, "Asked");
    }
}

TEST(ShowRequest, HidingTakesTheWindowAwayUntilTheNextRequest) {
    HeadlessUi ui;
    Plain asked("Asked", false);
    bool hidden = false;
    bool shownAgain = false;
    ui.then("Asked", [](Window& w) { w.hideWindow(); });
    ui.then("Asked", [&](Window& w) {
        hidden = w.windowHidden();
        w.post(events::BringToFront);
    });
    ui.then("Asked", [&](Window& w) {
        shownAgain = !w.windowHidden();
        user::click(w, "?CLOSE");
    });
    asked.Run();
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(shownAgain);
}

}  // namespace
}  // namespace qm::win
