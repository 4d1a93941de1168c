#pragma once
// WeighStation's main window: it signs the scale service on to the bridge, restores the saved
// scale, polls slot 1's driver every 330 ms and publishes the four slot readings to the
// bridge's scale area after every poll. It starts hidden and stays hidden: closing it only
// hides it; it closes on the bridge's hidden-server close request and on the close-down event
// (the end of the session, SIGTERM: the program kit's). A start the bridge refuses because
// another WeighStation is signed on ends its Init with Notify (the program kit's "already runs").
//
// A poll's read runs on a worker thread, so that a slow scale never holds up the window; a
// timer tick that finds a poll in progress is dropped, never queued. The button routines wait
// for a poll in flight and run when its reading is in.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/window_link.hpp"
#include "kit/desktop/service_users.hpp"
#include "kit/program/program.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "platform/window/worker.hpp"
#include "weighstation/program/commands.hpp"
#include "weighstation/program/station.hpp"

namespace qm::station {

inline constexpr win::EventCode kReadDone = 1030;
inline constexpr const char* kProcedure = "Main";

// What runs when a slot's Connect button is pressed (the configuration dialog).
using ConfigureHook = std::function<void(Station&, BYTE slot)>;

class MainWindow : public win::WindowManager, private CommandView {
  public:
    MainWindow(program::Context& context, Station& station, ConfigureHook configure = {});
    ~MainWindow() override;

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeWindowEvent() override;
    win::Level TakeAccepted() override;

    // One poll as the timer starts it: false when one is already in progress.
    bool startPoll();
    int32_t handle() const { return link_.handle(); }
    int32_t signOnResult() const { return signOn_; }

    // The routines of the slots' buttons.
    void ZeroScale(BYTE slot);
    void ResetScale(BYTE slot);
    void ConfigureSlot(BYTE slot);

  private:
    void build();
    void opened();
    void pollDone();
    void DisplayScaleReading();
    void ShowDiagnostic();
    void ShowProperties();
    void UploadScaleInfo(bool clear);
    void SetZeroButtons(BYTE slot, bool canZero);
    void ShowSlot();
    void SelectConnectButton();
    void ReadSignal();
    void whenIdle(std::function<void()> action);
    void endWhenUsersAreGone();

    // CommandView
    void popUp() override;
    void bringToFront() override;
    void setTitle(const std::string& title) override;
    void setModeLine(const std::string& text) override;
    void zeroScale(BYTE slot) override;

    program::Context& context_;
    Station& station_;
    ConfigureHook configure_;
    win::WindowSettings placement_;
    common::WindowLink link_;
    TextCommands commands_;
    win::WorkerJobs<SCALEREADING> reads_{*this, kReadDone};
    bool reading_ = false;
    std::vector<std::function<void()>> afterRead_;
    int32_t signOn_ = -1;
    // The programs that use the service, looked at every few ticks of the timer.
    desktop::ServiceUsers users_;
};

}  // namespace qm::station
