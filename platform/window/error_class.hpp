#pragma once
// The program's error object as window procedures use it: each procedure enters its name when
// it starts and leaves it when it ends, so that a report names the procedure in hand.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qm::win {

class ErrorClass {
  public:
    // Enters a procedure.
    void SetProcedureName(std::string_view name) {
        std::lock_guard<std::mutex> lock(mutex_);
        names_.emplace_back(name);
    }
    // Leaves the procedure in hand: the one before it is current again.
    void SetProcedureName() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!names_.empty()) {
            names_.pop_back();
        }
    }
    // The procedure in hand, or an empty text.
    std::string procedureName() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return names_.empty() ? std::string() : names_.back();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
};

}  // namespace qm::win
