#pragma once
// MessageHub's main window: an application frame that normally stays hidden, signs on to the
// bridge as program 25 and waits. Other programs reach it through the bridge (signals and the
// texts of TextCommands); a user reaches it only when it is shown, through its SOAP and View
// menus and its toolbar. Closing it only hides it: it closes on the bridge's hidden-server
// close request (and when the session ends). A start the bridge refuses because another
// MessageHub is signed on ends its Init with Notify (the program kit's "already runs").
//
// The SOAP calls of the menu tools run one after another on a worker thread; each reports
// back as an event, and the frame then shows the logs the tool wrote to.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/window_link.hpp"
#include "kit/desktop/bridge_presence.hpp"
#include "kit/desktop/service_users.hpp"
#include "kit/program/program.hpp"
#include "messagehub/program/hub.hpp"
#include "messagehub/program/products.hpp"
#include "messagehub/program/text_commands.hpp"
#include "messagehub/program/windows/log_viewers.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/worker.hpp"

namespace qm::hub {

inline constexpr win::EventCode kBridgeEvent = 1035;
inline constexpr win::EventCode kSoapJobDone = 1040;
inline constexpr win::EventCode kDownloadEnded = 1041;
inline constexpr int32_t kSignOnIndicators = 1 | 256 | 1024;
inline constexpr const char* kApplicationName = "Quillmark Communications Manager";

// The logs to show once a SOAP job is done, in order.
struct ToolDone {
    std::vector<int32_t> show;
};

class MainWindow : public win::WindowManager, private CommandTarget {
  public:
    MainWindow(program::Context& context, Hub& hub);
    ~MainWindow() override;

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeWindowEvent() override;
    win::Level TakeAccepted() override;

    int32_t signOnResult() const { return signOn_; }
    int32_t handle() const { return link_.handle(); }
    const LogViewers& viewers() const { return viewers_; }
    int32_t selectedProduct() const { return selectedProduct_; }

  private:
    using Routine = void (MainWindow::*)();
    struct Command {
        const char* label;
        Routine routine;
    };
    static const Command kCommands[];

    void build();
    bool signOn();
    void showVariant();
    void opened();
    void readSignal();
    void toolDone();
    void runSoapJob(std::function<void(Hub&)> job, std::vector<int32_t> show);
    void displayLogs(const std::vector<int32_t>& ids);
    void SetLogMenuChecks();

    void MenuFileExitAccepted();
    void PingServer();
    void TestServerResponse();
    void ForceVersionControlDownload();
    void ForceMessagingDownload();
    void DisplayActivityLog();
    void DisplayVersionControlLog();
    void DisplayUsageStatisticsLog();
    void DisplayMessagingLog();
    void DisplayAllLogs();
    void DeleteAllLogs();
    void OpenMessageViewer();
    void SelectProductAccepted();
    void ResetMessaging();

    // CommandTarget
    void bringToFront() override;
    void statsUploadWaiting() override;
    void fileUploadWaiting() override;

    program::Context& context_;
    Hub& hub_;
    common::WindowLink link_;
    desktop::BridgePresence bridge_;
    TextCommands commands_;
    LogViewers viewers_;
    std::vector<TargetedProduct> products_;
    int32_t selectedProduct_ = 0;
    int32_t signOn_ = -1;
    // A program killed while it held the hidden servers never signs off: the hub ends once
    // none of them runs.
    desktop::ServiceUsers users_;
    win::WorkerJobs<ToolDone> soapJobs_{*this, kSoapJobDone};
};

// "  Quillmark MessageHub -- C7.2 v..." with the variant's and the test server's marks.
std::string mainWindowTitle(const BuildSwitches& switches);

}  // namespace qm::hub
