// Modeless windows: they open beside the window that starts them, run their events whenever
// the GUI thread waits but never inside another window's handler call that started them,
// take events posted through their link from any thread, and end with the program.

#include <gtest/gtest.h>

#include <thread>

#include "platform/window/headless.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/user.hpp"

namespace qm::win {
namespace {

// Viewer does nothing with this code but log it, so each post that arrives leaves one line.
constexpr EventCode kReload = 1025;

// Shared by reference between a test and its windows, so the lines of two windows stand in one
// sequence. It has to outlive each window that writes to it, which is why the tests declare it
// first.
struct Log {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
};

class Viewer : public WindowManager {
  public:
    // Any init level but Benign makes Init return before Open, for the case of a window that fails
    // to start.
    Viewer(Log& log, Level init = Level::Benign) : log_(log), init_(init) {}
    Level Init() override {
        log_.add("viewer Init");
        window().setCaption("Viewer");
        window().add({.kind = ControlKind::Button, .label = "?CLOSE"});
        setCloseControl("?CLOSE");
        if (init_ != Level::Benign) {
            return init_;
        }
        Open();
        return Level::Benign;
    }
    Level Kill() override {
        log_.add("viewer Kill");
        return WindowManager::Kill();
    }
    Level TakeWindowEvent() override {
        if (eventCode() == events::OpenWindow) {
            log_.add("viewer Open");
        } else if (eventCode() == kReload) {
            log_.add("viewer Reload");
        }
        return WindowManager::TakeWindowEvent();
    }

  private:
    Log& log_;
    Level init_;
};

class Frame : public WindowManager {
  public:
    explicit Frame(Log& log) : log_(log) {}
    // Stays unconnected until ?VIEW is accepted. It is kept after the viewer has gone, so the test
    // can ask it then.
    WindowLink viewer;
    Level Init() override {
        window().setCaption("Frame");
        window().add({
            {.kind = ControlKind::Button, .label = "?VIEW"},
            {.kind = ControlKind::Button, .label = "?CLOSE"},
        });
        setCloseControl("?CLOSE");
        Open();
        return Level::Benign;
    }
    // The viewer's Init runs inside startModeless, while this handler is still at work, but its
    // events do not: the Open event and kReload run only after "frame handler ends". The link
    // takes a post at once, even before the viewer has seen its Open event.
    Level TakeAccepted() override {
        if (field() == window().id("?VIEW")) {
            log_.add("frame starts viewer");
            // The unique_ptr hands the viewer over, so the frame keeps only the link and never
            // deletes the window.
            viewer = startModeless(std::make_unique<Viewer>(log_));
            viewer.post(kReload);
            log_.add("frame handler ends");
        }
        return WindowManager::TakeAccepted();
    }

  private:
    Log& log_;
};

TEST(Modeless, RunsBesideTheFrameAfterTheHandlerThatStartedIt) {
    HeadlessUi ui;
    Log log;
    Frame frame(log);
    ui.then("Frame", [](Window& w) { user::click(w, "?VIEW"); });
    // Runs only when the viewer's waiting events are done, so "step on viewer" follows "viewer
    // Reload".
    ui.then("Viewer", [&](Window& w) {
        EXPECT_TRUE(w.modeless());
        log.add("step on viewer");
        user::click(w, "?CLOSE");
    });
    ui.then("Frame", [](Window& w) { user::click(w, "?CLOSE"); });
    frame.Run();
    const std::vector<std::string> expected = {
        "frame starts viewer", "viewer Init",    "frame handler ends", "viewer Open",
        "viewer Reload",       "step on viewer", "viewer Kill",
    };
    EXPECT_EQ(log.lines, expected);
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(modelessCount(), 0u);
    // A link outlives its window: it reports closed, and a post through it returns false.
    EXPECT_FALSE(frame.viewer.open());
    EXPECT_FALSE(frame.viewer.post(kReload));
}

TEST(Modeless, TheLinkPostsFromAnyThreadInOrderAndTheProgramEndsWhatIsLeft) {
    HeadlessUi ui;
    Log log;
    WindowLink link = startModeless(std::make_unique<Viewer>(log));
    ASSERT_TRUE(link.open());
    EXPECT_EQ(modelessCount(), 1u);
    std::thread poster([&link] {
        for (int i = 0; i < 3; ++i) {
            link.post(kReload);
        }
    });
    // All three posts must be in the queue before runModeless is called, or the count of Reload
    // lines would depend on timing.
    poster.join();
    // No window is running here, so the test drives the viewer itself. One call takes all that
    // waits, the Open event and three Reloads.
    EXPECT_TRUE(runModeless());
    EXPECT_FALSE(runModeless());  // nothing waits any more
    const std::vector<std::string> expected = {"viewer Init", "viewer Open", "viewer Reload",
                                               "viewer Reload", "viewer Reload"};
    EXPECT_EQ(log.lines, expected);
    // No step clicks ?CLOSE, so the viewer is ended here, while the log it refers to still exists.
    closeModeless();
    EXPECT_EQ(log.lines.back(), "viewer Kill");
    EXPECT_EQ(modelessCount(), 0u);
    EXPECT_FALSE(link.open());
}

// Init fails inside startModeless, so Kill has already run by the time the link comes back, and
// that link is closed from the start. A null window gives a closed link too.
TEST(Modeless, AWindowThatFailsItsInitIsKilledAndNeverRuns) {
    HeadlessUi ui;
    Log log;
    WindowLink link = startModeless(std::make_unique<Viewer>(log, Level::User));
    EXPECT_FALSE(link.open());
    EXPECT_FALSE(link.post(kReload));
    EXPECT_EQ(modelessCount(), 0u);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"viewer Init", "viewer Kill"}));
    EXPECT_FALSE(startModeless(nullptr).open());
}

}  // namespace
}  // namespace qm::win
