/*
 * Writes one file's blocks on a second thread: put() fills the waiting_ queue and run() empties
 * it. While that thread lives, mutex_ guards the queue, the spare buffers and both flags, and one
 * condition variable carries news both ways. A failed write sets failed_ for good; from then on
 * put() returns false, and so does finish().
 */
#include "markupstore/src/block_writer.hpp"

#include <system_error>
#include <utility>

namespace qm::markup {

BlockWriter::BlockWriter(rt::FileReplacement& file) : file_(file) {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: put() writes on the caller's thread.
    }
}

BlockWriter::~BlockWriter() {
    finish();
}

bool BlockWriter::put(std::string block) {
    if (!thread_.joinable()) {
        failed_ = failed_ || !file_.write(block);
        return !failed_;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return failed_ || waiting_.size() < kWaiting; });
    if (failed_) {
        return false;
    }
    waiting_.push_back(std::move(block));
    changed_.notify_all();
    return true;
}

std::string BlockWriter::spare() {
    const std::lock_guard lock(mutex_);
    if (spares_.empty()) {
        return {};
    }
    std::string s = std::move(spares_.back());
    spares_.pop_back();
    return s;
}

bool BlockWriter::finish() {
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            closing_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    return !failed_;
}

void BlockWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        // An empty queue here means closing_ is set, so blocks queued before finish() are still
        // written first.
        if (waiting_.empty()) {
            return;
        }
        std::string block = std::move(waiting_.front());
        waiting_.pop_front();
        // The write runs unlocked, so put() can go on meanwhile: with kWaiting at 2, one block is
        // being written while two wait.
        lock.unlock();
        const bool ok = file_.write(block);
        if (ok) {
            file_.startWriteback();
        }
        block.clear();
        lock.lock();
        failed_ = failed_ || !ok;
        if (failed_) {
            waiting_.clear();
        } else {
            spares_.push_back(std::move(block));
        }
        changed_.notify_all();
    }
}

}  // namespace qm::markup
