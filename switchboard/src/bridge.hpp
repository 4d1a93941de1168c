#pragma once
// The bridge as one process holds it: its copies of the program table and the mailbox, the
// scale area, the module list, its own sign-on, the queue of received signals and the inbox
// of its main window. One object per process (Bridge::instance()); the exports are thin
// calls on it.
//
// Threads: the exports run on the caller's thread (the suite calls them from its window
// threads); the window hook runs on the inbox's own thread. The table and mailbox copies are
// touched only while the table lock is held, which also keeps the threads of one process
// apart; the received-signal queue has a mutex of its own.
//
// Signals arrive on the inbox's thread and reach the program as window events, so the bridge
// never pauses its caller to let messages through: where the message loop had to be given a
// turn, nothing waits here (only the few yields around starting and closing servers remain).
// What a sign-on sets going once the table lock is released (the servers its program needs,
// the launcher's handshake) runs on a thread of its own, so that the program's window need not
// wait for a server's process to start; a server's users already poll until it answers. The
// next sign-on, a sign-off and the library's end wait for it first.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/os/window_inbox.hpp"
#include "switchboard/src/layout.hpp"
#include "switchboard/src/mailbox.hpp"
#include "switchboard/src/module_list.hpp"
#include "switchboard/src/program_table.hpp"
#include "switchboard/src/scale_area.hpp"
#include "switchboard/src/shared_objects.hpp"

namespace qm::bridge {

// How a call finds its target row: by program code (bit 1, else bit 2) or by file name.
using RowFinder = std::function<int(const ProgramTable&)>;
RowFinder byCode(int32_t code);
RowFinder byFileName(std::string name);

// What a sign-on decided to start once the table lock is released.
struct StartFlags {
    bool scaleService = false;
    bool printServer = false;
    bool modelSpecServer = false;
    bool firstHolder = false;
    // The program as far as the sign-on got (0 before its group was taken in), for the
    // launcher handshake that follows every sign-on.
    int32_t code = 0;
    int32_t window = 0;
};

// A server to be told of a sign-off: signal 102 to its window when the leaving program was its
// last user, else the text "ApplicationSigningOff <code>".
struct ServerNotice {
    int32_t serverCode = 0;
    int32_t serverWindow = 0;
    int32_t leavingCode = 0;
};

class Bridge {
  public:
    static Bridge& instance();

    Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    int32_t lastError() const { return lastError_; }
    int32_t lastWinApiError() const { return lastWinApiError_; }

    // Table snapshot and queries.
    bool feedback(FDBK& group);
    bool isRunning(const RowFinder& find, int32_t& window);

    // Sign-on and sign-off.
    int32_t signOn(const GBS& group, bool bringForward);
    int32_t signOff();
    uint32_t myBridgeHandle() const { return ownHandle_; }

    // Signals.
    int32_t getNextSignal(MSG1& out);
    bool signalTo(const RowFinder& find, int32_t signal);
    bool wasClose() const { return closeTaken_; }
    bool wasCloseHiddenServer() const { return closeHiddenTaken_; }
    bool runApplication(int32_t code, std::string_view tail);
    bool isBackgroundServerRunning(int32_t& window);
    bool pingBackgroundServer();
    uint8_t backgroundServerPingAcknowledged(uint8_t& answer);
    bool signalToBackgroundServer(int32_t signal);
    void signalNewScaleReading();

    // Texts.
    bool sendText(const RowFinder& find, std::string_view text);

    // Stops the inboxes' threads (the library is being unloaded or the process ends), after
    // the last sign-on's starts.
    void closeInboxes();
    // Waits until what the last sign-on set going (servers, the launcher's handshake) is done.
    void awaitStarts();

    ScaleArea& scale() { return scale_; }
    ModuleList& modules() { return modules_; }

  private:
    struct Received {
        int32_t code;
        uint32_t sender;
        std::string text;
    };

    // The table lock and the table (bridge_table.cpp).
    bool lockTable(NamedLock& lock, std::chrono::milliseconds wait = kTableLockWait);
    int32_t refreshTable();
    // The table as a query reads it, under its lock; false when that fails. A process off the
    // bridge reads it empty (refreshTable) and takes no lock either: a query when nobody is
    // signed on finds no bridge and makes none of its objects.
    bool readTableForQuery(NamedLock& lock);
    void writeTable();
    int32_t openTable();
    int32_t openMailbox();
    bool windowAlive(int32_t window) const;
    void bringForward(int32_t instanceWindow);
    int32_t signOnLocked(const GBS& group, bool bringForward, StartFlags& flags);
    int32_t signOffLocked(std::vector<ServerNotice>& notices);
    // Unmaps the segments and lets go of the locks; the last process out removes them.
    void leaveSharedObjects();

    // Servers and the launcher (bridge_servers.cpp).
    void startInBackground(const StartFlags& flags);
    void startServers(const StartFlags& flags);
    bool startProgram(int32_t code, std::string_view tail);
    void tellLauncher(int32_t code, int32_t window);
    void clearLauncherWindow();

    // Signals (bridge_signals.cpp).
    uint32_t bridgeMessage();
    bool postSignal(int32_t target, int32_t code, intptr_t lParam);
    void openInbox(int32_t window);
    void hook(int32_t window, const os::WindowMessage& m);
    void wakeProgram();
    void carryOut(int32_t code);
    std::optional<Received> takeReceived();
    bool receivedEmpty();

    // Texts (bridge_texts.cpp).
    bool mailboxInAndChecked();
    void fetchOwnTexts();
    bool takeOwnTextsLocked();

    ProgramTable table_;
    Mailbox mailbox_;
    PROGENTRY workRow_{};
    TableBirth birth_;
    Segment tableSegment_;
    Segment mailboxSegment_;
    ScaleArea scale_;
    ModuleList modules_;

    std::atomic<int32_t> lastError_{0};
    std::atomic<int32_t> lastWinApiError_{0};
    std::atomic<int32_t> ownRow_{0};
    std::atomic<uint32_t> ownHandle_{0};
    std::atomic<int32_t> ownCode_{0};
    std::atomic<int32_t> ownWindow_{0};
    std::atomic<int32_t> designatedEvent_{0};
    std::atomic<uint32_t> bridgeMessage_{0};

    // The table lock's change count when the process last took its texts: a poll that finds
    // it unchanged knows without the lock that no text came.
    static constexpr uint64_t kTextsUnseen = ~uint64_t{0};
    std::atomic<uint64_t> textsSeen_{kTextsUnseen};

    std::mutex receivedMutex_;
    std::deque<Received> received_;
    std::atomic<bool> closeTaken_{false};
    std::atomic<bool> closeHiddenTaken_{false};
    std::atomic<int32_t> backgroundServerWindow_{0};
    std::atomic<bool> pingAnswered_{false};
    std::atomic<bool> pingAnswer_{false};

    std::mutex inboxMutex_;
    std::vector<os::WindowInbox> inboxes_;

    // The thread of the last sign-on's starts; joined before it is replaced and at the end.
    class Starts {
      public:
        Starts() = default;
        ~Starts() { await(); }
        Starts(const Starts&) = delete;
        Starts& operator=(const Starts&) = delete;
        void begin(std::function<void()> work);
        void await();

      private:
        std::mutex mutex_;
        std::thread thread_;
    };
    Starts starts_;
};

}  // namespace qm::bridge
