#pragma once
// For tests: answers every hooked runtime service and records what reached it. Installs its
// hooks for its own life and puts the previous ones back when it goes.
//
//   qm::rt::HookRecorder rec;
//   rec.answerMessages(qm::rt::Button::No);
//   codeUnderTest();
//   EXPECT_EQ(rec.messages().at(0).caption, "Unsupported Mailing Date");

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/hooks.hpp"

namespace qm::rt {

class HookRecorder {
  public:
    HookRecorder();
    ~HookRecorder();
    HookRecorder(const HookRecorder&) = delete;
    HookRecorder& operator=(const HookRecorder&) = delete;

    // The next message box is answered with this button; queued answers are used in order,
    // and when none is left a box answers its default button.
    void answerMessage(Button button);
    // Every later message box is answered with this button once the queue is empty.
    void answerMessages(Button button);

    std::vector<std::string> stops() const;
    std::vector<MessageRequest> messages() const;
    std::vector<std::string> debugLines() const;
    // The recorder's own clipboard; it starts empty.
    std::string clipboard() const;
    // How many times the system beep sounded.
    int beeps() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    StopChoice stopChoice_ = StopChoice::GoOn;
    std::deque<Button> answers_;
    std::optional<Button> standingAnswer_;
    std::vector<std::string> stops_;
    std::vector<MessageRequest> messages_;
    std::vector<std::string> debugLines_;
    std::string clipboard_;
    int beeps_ = 0;

    StopHook previousStop_;
    MessageHook previousMessage_;
    DebugHook previousDebug_;
    ClipboardHook previousClipboard_;
    BeepHook previousBeep_;
};

}  // namespace qm::rt
