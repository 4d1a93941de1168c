/*
 * Keeps a fixed pool of 100 message items as one linked list, with the items in use in front and
 * the free ones behind. initialise() builds the list, append() turns the first free item into the
 * newest message, and takeFirstFor() removes a window's oldest message and moves its item to the
 * free end. LASTUSEDITEM marks the border between the two parts and must agree with the links and
 * the count. check() proves that agreement, and the other methods follow links without full range
 * tests, so it must pass first on a mailbox copied in.
 */
#include "switchboard/src/mailbox.hpp"

#include <cstring>

namespace qm::bridge {

namespace {
constexpr uint8_t kSentinel1 = 23;
constexpr uint8_t kSentinel2 = 24;
constexpr uint8_t kSentinel3 = 25;
}  // namespace

Mailbox::Mailbox() {
    std::memset(static_cast<void*>(&msgq_), 0, sizeof msgq_);
}

void Mailbox::clearItem(MSGQITEM& it) {
    // The links and MYENTRYINDEX are left alone, so an item can be cleared while it stands in the
    // list.
    it.ITEMINUSE = 0;
    it.TARGETHWND = 0;
    it.SIGNALCODE = 0;
    it.SENDERBRIDGEHANDLE = 0;
    it.TEXTMESSAGE.clear();
}

void Mailbox::initialise(int32_t today, int32_t clock) {
    std::memset(static_cast<void*>(&msgq_), 0, sizeof msgq_);
    msgq_.VERSIONNO = 1;
    msgq_.GROUPSIZE = 0;
    msgq_.DATECREATED = today;
    msgq_.TIMECREATED = clock;
    msgq_.COUNTOFMESSAGES = 0;
    msgq_.LASTUSEDITEM = kHead;
    msgq_.VALIDATIONSENTINEL1 = kSentinel1;
    msgq_.VALIDATIONSENTINEL2 = kSentinel2;
    msgq_.VALIDATIONSENTINEL3 = kSentinel3;
    msgq_.TRAILINGBUFFERAREA.clear();
    for (int n = kHead; n <= kTail; ++n) {
        MSGQITEM& it = item(n);
        clearItem(it);
        it.BACKWARDSINX = static_cast<int16_t>(n - 1);
        // The chain starts as 1, 2, 3 up to 102, and 0 ends it on both sides.
        it.FORWARDSINX = static_cast<int16_t>(n == kTail ? 0 : n + 1);
        it.MYENTRYINDEX = static_cast<int16_t>(n == kHead || n == kTail ? 0 : n);
    }
}

bool Mailbox::check() const {
    if (msgq_.VALIDATIONSENTINEL1 != kSentinel1 || msgq_.VALIDATIONSENTINEL2 != kSentinel2 ||
        msgq_.VALIDATIONSENTINEL3 != kSentinel3) {
        return false;
    }
    int visited = 0;
    int inUse = 0;
    int16_t last = kHead;
    bool freeSeen = false;
    int16_t prev = kHead;
    int16_t n = item(kHead).FORWARDSINX;
    for (;;) {
        // The visit limit stops a chain that loops, and the range test comes before item(n) is
        // read, so a bad link is never used as an index.
        if (visited == kMessageItems || n < 2 || n > kTail - 1 || item(n).MYENTRYINDEX != n) {
            return false;
        }
        const MSGQITEM& it = item(n);
        if (it.BACKWARDSINX != prev || item(prev).FORWARDSINX != n) {
            return false;
        }
        const int16_t next = it.FORWARDSINX;
        if (next < 1 || next > kTail || item(next).BACKWARDSINX != n) {
            return false;
        }
        if (it.ITEMINUSE != 0) {
            // An item in use behind a free one breaks the order that append() and takeFirstFor()
            // rely on.
            if (freeSeen) {
                return false;
            }
            ++inUse;
            last = n;
        } else {
            freeSeen = true;
        }
        ++visited;
        if (next == kTail) {
            break;
        }
        prev = n;
        n = next;
    }
    return visited == kMessageItems && inUse == msgq_.COUNTOFMESSAGES && last == msgq_.LASTUSEDITEM;
}

bool Mailbox::append(int32_t targetWindow, int32_t code, uint32_t sender, std::string_view text) {
    // In an empty mailbox LASTUSEDITEM is the head, so this gives the first free item; reaching
    // the tail means that all 100 are taken.
    const int16_t n = item(msgq_.LASTUSEDITEM).FORWARDSINX;
    if (n == kTail || n < 2 || n > kTail) {
        return false;
    }
    MSGQITEM& it = item(n);
    it.ITEMINUSE = 1;
    it.TARGETHWND = targetWindow;
    // A code of 40000 is stored as -25536, and the cast to uint16_t in takeFirstFor() turns it
    // back into 40000.
    it.SIGNALCODE = static_cast<int16_t>(code & 0xFFFF);
    it.SENDERBRIDGEHANDLE = sender;
    it.TEXTMESSAGE = text;  // cut to 102 characters
    msgq_.LASTUSEDITEM = n;
    ++msgq_.COUNTOFMESSAGES;
    return true;
}

int16_t Mailbox::lastInUse() const {
    int16_t last = kHead;
    for (int16_t n = item(kHead).FORWARDSINX; n != kTail && item(n).ITEMINUSE != 0;
         n = item(n).FORWARDSINX) {
        last = n;
    }
    return last;
}

std::optional<MailItem> Mailbox::takeFirstFor(int32_t window) {
    int16_t n = item(kHead).FORWARDSINX;
    // Free items follow all those in use, so the first free one ends the search.
    while (n != kTail && item(n).ITEMINUSE != 0 && item(n).TARGETHWND != window) {
        n = item(n).FORWARDSINX;
    }
    if (n == kTail || item(n).ITEMINUSE == 0) {
        return std::nullopt;
    }
    MSGQITEM& it = item(n);
    MailItem out{static_cast<uint16_t>(it.SIGNALCODE), it.SENDERBRIDGEHANDLE, it.TEXTMESSAGE.str()};
    // Unlink, then link in again as the last free item.
    item(it.BACKWARDSINX).FORWARDSINX = it.FORWARDSINX;
    item(it.FORWARDSINX).BACKWARDSINX = it.BACKWARDSINX;
    --msgq_.COUNTOFMESSAGES;
    // Must follow the unlinking, so that the walk no longer meets the removed item, which is still
    // marked in use.
    msgq_.LASTUSEDITEM = lastInUse();
    MSGQITEM& tail = item(kTail);
    // With 2, 3 and 4 in use, taking 3 gives the order 2, 4, 5 up to 101, then 3, and LASTUSEDITEM
    // stays 4.
    it.BACKWARDSINX = tail.BACKWARDSINX;
    it.FORWARDSINX = kTail;
    item(tail.BACKWARDSINX).FORWARDSINX = n;
    tail.BACKWARDSINX = n;
    clearItem(it);
    return out;
}

}  // namespace qm::bridge
