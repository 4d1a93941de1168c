#pragma once
// cNoScale: the driver of an empty slot. It never opens a port and reads as "no reading".

#include "weighstation/drivers/scale_driver.hpp"

namespace qm::scale {

class cNoScale : public cScaleDriver {
  public:
    cNoScale() : cScaleDriver(classes::kNoScale) {}
    void TakeReading() override { clearScaleReading(M_GRP_WEIGHTREADING); }
};

}  // namespace qm::scale
