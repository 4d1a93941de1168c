/*
 * Takes the place of the person at the screen: while a recorder lives, its hooks collect stops,
 * messages, debug lines and beeps, hold the clipboard text and answer messages. The constructor
 * keeps the hooks it displaces and the destructor puts them back. Hooks may run on other threads,
 * so they and the accessors share one mutex, and accessors return copies.
 */
#include "platform/runtime/hook_recorder.hpp"

namespace qm::rt {

HookRecorder::HookRecorder() {
    // The hooks capture this, so the recorder must stay at its address, and no hook call may still
    // be running when it is destroyed.
    previousStop_ = setStopHook([this](const std::string& text) {
        std::lock_guard lock(mutex_);
        stops_.push_back(text);
        return stopChoice_;
    });
    previousMessage_ = setMessageHook([this](const MessageRequest& r) {
        std::lock_guard lock(mutex_);
        messages_.push_back(r);
        // Queued answers are used once each, in order; then the standing answer applies, and
        // without one the request's default button.
        if (!answers_.empty()) {
            const Button b = answers_.front();
            answers_.pop_front();
            return b;
        }
        return standingAnswer_.value_or(r.defaultButton);
    });
    previousDebug_ = setDebugHook([this](const std::string& line) {
        std::lock_guard lock(mutex_);
        debugLines_.push_back(line);
    });
    // Both halves are needed, since the clipboard functions ignore a hook that lacks one.
    previousClipboard_ = setClipboardHook(ClipboardHook{[this](const std::string& text) {
                                                            std::lock_guard lock(mutex_);
                                                            clipboard_ = text;
                                                        },
                                                        [this] {
                                                            std::lock_guard lock(mutex_);
                                                            return clipboard_;
                                                        }});
    previousBeep_ = setBeepHook([this] {
        std::lock_guard lock(mutex_);
        ++beeps_;
    });
}

HookRecorder::~HookRecorder() {
    // Recorders that overlap must end in reverse order, or a hook of one already destroyed is
    // installed again.
    setBeepHook(std::move(previousBeep_));
    setClipboardHook(std::move(previousClipboard_));
    setDebugHook(std::move(previousDebug_));
    setMessageHook(std::move(previousMessage_));
    setStopHook(std::move(previousStop_));
}

void HookRecorder::answerMessage(Button button) {
    std::lock_guard lock(mutex_);
    answers_.push_back(button);
}

void HookRecorder::answerMessages(Button button) {
    std::lock_guard lock(mutex_);
    standingAnswer_ = button;
}

std::vector<std::string> HookRecorder::stops() const {
    std::lock_guard lock(mutex_);
    return stops_;
}

std::vector<MessageRequest> HookRecorder::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> HookRecorder::debugLines() const {
    std::lock_guard lock(mutex_);
    return debugLines_;
}

int HookRecorder::beeps() const {
    std::lock_guard lock(mutex_);
    return beeps_;
}

std::string HookRecorder::clipboard() const {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

void HookRecorder::clear() {
    // Also drops the prepared answers, but leaves the hooks installed and stopChoice_ as it is.
    std::lock_guard lock(mutex_);
    stops_.clear();
    messages_.clear();
    debugLines_.clear();
    answers_.clear();
    standingAnswer_.reset();
    clipboard_.clear();
    beeps_ = 0;
}

}  // namespace qm::rt
