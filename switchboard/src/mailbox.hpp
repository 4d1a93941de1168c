#pragma once
// The process's copy of the mailbox: a doubly linked list of 100 message items between two
// anchors, items in use first (oldest first), then the free ones. Like the program table it
// is pure bytes here; the bridge copies it in and out under the table lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "switchboard/src/layout.hpp"

namespace qm::bridge {

struct MailItem {
    int32_t code = 0;
    uint32_t sender = 0;
    std::string text;
};

class Mailbox {
  public:
    static constexpr int16_t kHead = 1;
    static constexpr int16_t kTail = 102;
    static constexpr int kMessageItems = 100;

    Mailbox();

    MSGQ& group() { return msgq_; }
    const MSGQ& group() const { return msgq_; }

    void initialise(int32_t today, int32_t clock);
    // The list walk and the sentinels; false for a damaged mailbox, which must not be used.
    bool check() const;
    // False when every item is in use.
    bool append(int32_t targetWindow, int32_t code, uint32_t sender, std::string_view text);
    // Takes the oldest item for the window out of the list.
    std::optional<MailItem> takeFirstFor(int32_t window);

  private:
    MSGQITEM& item(int n) { return msgq_.THEMSGQ[n - 1]; }
    const MSGQITEM& item(int n) const { return msgq_.THEMSGQ[n - 1]; }
    static void clearItem(MSGQITEM& it);
    int16_t lastInUse() const;

    MSGQ msgq_{};
};

}  // namespace qm::bridge
