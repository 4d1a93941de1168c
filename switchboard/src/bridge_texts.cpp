// Texts through the mailbox: sending, and fetching the program's own into its received-signal
// queue.

#include <thread>

#include "switchboard/src/bridge.hpp"

namespace qm::bridge {

namespace {
constexpr int kSendAttempts = 10;
}  // namespace

bool Bridge::mailboxInAndChecked() {
    mailboxSegment_.copyIn(&mailbox_.group(), sizeof(MSGQ));
    return mailboxSegment_.mapped() && mailbox_.check();
}

bool Bridge::takeOwnTextsLocked() {
    bool took = false;
    while (auto item = mailbox_.takeFirstFor(ownWindow_)) {
        std::lock_guard q(receivedMutex_);
        received_.push_back({item->code, item->sender, std::move(item->text)});
        took = true;
    }
    return took;
}

void Bridge::fetchOwnTexts() {
    if (!mailboxSegment_.mapped()) {
        return;  // off the bridge no text comes, and a look would make the table's lock
    }
    NamedLock lock(kTableLockName);
    // Every text is put into the mailbox under the lock with a change of its count.
    if (lock.changes() == textsSeen_) {
        return;
    }
    if (!lock.take(kTableLockWait)) {
        return;
    }
    const uint64_t seen = lock.changes();
    if (mailboxInAndChecked() && takeOwnTextsLocked()) {
        mailboxSegment_.copyOut(&mailbox_.group(), sizeof(MSGQ));
    }
    if (mailboxSegment_.mapped()) {
        textsSeen_ = seen;
    }
    lock.release();
}

bool Bridge::sendText(const RowFinder& find, std::string_view text) {
    for (int attempt = 1;; ++attempt) {
        NamedLock lock(kTableLockName);
        if (!readTableForQuery(lock)) {
            return false;
        }
        if (!mailboxInAndChecked()) {
            lastError_ = error::kMailboxDamaged;
            return false;
        }
        const int row = find(table_);
        if (row == 0) {
            return false;
        }
        const int32_t target = table_.row(row).MAINWINDOWHANDLE;
        if (mailbox_.append(target, signal::kTextWaiting, ownHandle_, text)) {
            mailboxSegment_.copyOut(&mailbox_.group(), sizeof(MSGQ));
            lock.noteChange();
            lock.release();
            // Delivered once it is in the mailbox: a receiver that misses the wake-up finds
            // the text at its next fetch.
            if (const uint32_t message = bridgeMessage(); message != 0) {
                os::postWindowMessage(target, message, signal::kTextWaiting, ownHandle_);
            }
            return true;
        }
        lock.release();
        if (attempt == kSendAttempts) {
            return false;
        }
        std::this_thread::yield();
        fetchOwnTexts();
    }
}

}  // namespace qm::bridge
