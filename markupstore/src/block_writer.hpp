#pragma once
// BlockWriter: the blocks of one output file written on a thread of its own, in the order
// they come, so that the next block is made while the last one goes to the file and the
// disk; the file's owner closes it only after finish(). At most kWaiting blocks wait: a
// writer that makes blocks faster than the disk takes them waits in put(). Where no thread
// can be started, put() writes the block itself.
//   BlockWriter out(file);
//   bool ok = out.put(std::move(block)) && ... && out.finish() && file.commit();

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/file_replace.hpp"

namespace qm::markup {

class BlockWriter {
  public:
    explicit BlockWriter(rt::FileReplacement& file);
    // Waits for the blocks already given (finish()).
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Hands a block over; false once a write has failed (the block is then dropped).
    bool put(std::string block);
    // A written block's buffer, emptied with its room kept, for the next block; an empty
    // string when none is free.
    std::string spare();
    // Waits until every block given is written; false when any write failed.
    bool finish();

    static constexpr size_t kWaiting = 2;

  private:
    void run();

    rt::FileReplacement& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    std::vector<std::string> spares_;
    bool closing_ = false;
    bool failed_ = false;
    std::thread thread_;
};

}  // namespace qm::markup
