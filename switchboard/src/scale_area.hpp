#pragma once
// The scale area as one process sees it: the segment, the process's copy of SCA as last
// downloaded or uploaded, and the scan position of the available-scale calls. Whole-area
// copies between the two happen under the scale lock, so a reader never sees half a
// publication; the reading calls use the copy only.

#include <cstdint>
#include <string>

#include "switchboard/src/layout.hpp"
#include "switchboard/src/shared_objects.hpp"

namespace qm::bridge {

class ScaleArea {
  public:
    static constexpr size_t kDescriptionOfFirst = 40;

    ScaleArea();

    // Maps the segment once per process under the scale lock; a new area is written cleared.
    // A failure leaves it unmapped (copies then do nothing).
    void mapOnce();
    bool mapped() const { return segment_.mapped(); }
    // Lets go of the segment (the program signed off); the copy is cleared.
    void unmap();

    void upload(const SCA& area);
    // True when a scale service publishes; the copy is kept when the lock is not obtained. A
    // publisher whose window is no longer there publishes nothing.
    bool download();

    // Slot n's reading when it holds a scale; else the reading cleared.
    bool reading(int n, SCALEREADING& out) const;

    struct Found {
        uint8_t slot = 0;  // 0: none
        std::string description;
        double maximum = 0.0;
    };
    Found first();
    Found next();

    const SCA& copy() const { return copy_; }
    static void clearArea(SCA& a);

  private:
    bool connected(int n) const;

    Segment segment_;
    SCA copy_{};
    int scan_ = 0;
};

}  // namespace qm::bridge
