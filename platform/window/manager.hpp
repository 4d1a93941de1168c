#pragma once
// The window manager: a window procedure derives from it, builds its window in Init and
// overrides the handlers it needs. Run() runs the window modally inside the caller: it returns
// only when the window has closed.
//
// The order of one run:
//   Init()                       - build and Open() the window, restore its placement;
//                                  any level but Benign ends the run before a single event
//   events, one at a time, in the order they were queued; each goes to TakeEvent():
//     an event of a control   -> TakeAccepted / TakeNewSelection / TakeSelected / TakeRefused
//                                by kind, then, unless that returned Notify or Fatal,
//                                TakeFieldEvent
//     an event of the window  -> TakeWindowEvent (OpenWindow, CloseWindow, Timer, user events)
//   Kill()                       - always, also when Init failed, so that it can tell whether
//                                  the window had been opened
//
// Events posted while a handler runs (post()) wait behind the event in hand and behind each
// other: a handler always finishes before the next event starts.
//
// A window procedure:
//
//   class ZoneChartWindow : public qm::win::WindowManager {
//   public:
//       qm::win::Level Init() override {
//           window().setCaption("Zone Chart");
//           window().add({   // the window's table; no coordinates: the cells lay it out
//               {.kind = ControlKind::String, .label = "?TITLE", .cell = {0, 0, 1, 2}},
//               {.kind = ControlKind::List, .label = "?LIST", .cell = {1, 0, 1, 2}, .format = ...},
//               {.kind = ControlKind::Button, .label = "?CLOSE", .text = "Close", .cell = {2, 0}},
//               {.kind = ControlKind::Button, .label = "?PRINT", .text = "Print This Zone Chart",
//                .cell = {2, 1}},
//           });
//           window().setSource("?LIST", qm::win::queueSource<Row>(chart_, {...}));
//           setCloseControl("?CLOSE");
//           Open();
//           settings_.Fetch("ZC:ShowZoneChart", window());
//           return qm::win::Level::Benign;
//       }
//       qm::win::Level TakeAccepted() override {
//           const qm::win::Level l = WindowManager::TakeAccepted();
//           if (field() == window().id("?PRINT")) { print(); }
//           return l;
//       }
//       qm::win::Level Kill() override {
//           const qm::win::Level l = WindowManager::Kill();
//           if (wasOpened()) { settings_.Update("ZC:ShowZoneChart", window()); }
//           return l;
//       }
//   };
//
// Tests drive it through qm::win::HeadlessUi and qm::win::user; a program shows it with the
// Qt backend installed by qm::qtui::Desktop. A window that runs beside the others instead of
// inside its caller is started with qm::win::startModeless (modeless.hpp); blocking work runs
// on qm::win::WorkerJobs (worker.hpp) and comes back as the window's event.

#include <string>
#include <vector>

#include "platform/window/types.hpp"
#include "platform/window/window.hpp"

namespace qm::win {

class WindowManager {
  public:
    // Told when the window closes, before its waiting events are dropped: helpers that hold
    // work for the window (WorkerJobs) drop it then.
    class CloseListener {
      public:
        virtual void windowClosed() = 0;

      protected:
        ~CloseListener() = default;
    };

    WindowManager();
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Runs the window modally; returns the level Init gave when it failed, else Benign.
    Level Run();

    virtual Level Init();
    virtual Level Kill();
    virtual Level TakeEvent();
    virtual Level TakeAccepted();
    virtual Level TakeNewSelection();
    virtual Level TakeSelected();
    // A text typed into an entry did not read (events::Refused): the user is told why, in a
    // message box that names the field and quotes the text; the text stays in the field for
    // correction, and the focus stays where the user went.
    virtual Level TakeRefused();
    virtual Level TakeFieldEvent();
    virtual Level TakeWindowEvent();

    Window& window() { return window_; }
    const Window& window() const { return window_; }

    // Shows the window; the OpenWindow event is the first one the run takes.
    void Open();
    bool opened() const { return opened_; }
    // Whether the window was opened during this run; stays true after Kill closed it, so an
    // override of Kill can save the placement only of a window that was shown.
    bool wasOpened() const { return wasOpened_; }
    // The control whose Accepted closes the window (the runtime's standard close action).
    void setCloseControl(Ref control) { closeControl_ = window_.id(control); }

    // The event in hand.
    const Event& event() const { return event_; }
    EventCode eventCode() const { return event_.code; }
    ControlId field() const { return event_.control; }

    void post(EventCode code, Ref control = kNoControl) { window_.post(code, control); }

    // Runs one event through TakeEvent (the run's loop does this; tests may too).
    Level dispatch(const Event& e);

    // Listeners are not owned; one must be removed before it goes.
    void addCloseListener(CloseListener* listener);
    void removeCloseListener(CloseListener* listener);

  private:
    friend class ModelessWindows;
    friend class RunningWindows;

    // The start of a run (Init), and whether the run is over (or never got its window).
    Level begin();
    bool ended() const { return closing_ || !opened_; }
    void close();

    Window window_;
    Event event_{};
    bool opened_ = false;
    bool wasOpened_ = false;
    bool closing_ = false;
    ControlId closeControl_ = kNoControl;
    std::vector<CloseListener*> closeListeners_;
};

}  // namespace qm::win
