#pragma once
// The R358 weight frame (STX, status byte, two bytes, five weight characters, CR) and the
// serial drivers of the scales that stream it: Kestrelon R358 and Ombrevale R358OV, which
// differ only in their class row. The USB scale sends the same frame (usb_driver.hpp).

#include <optional>
#include <string>
#include <string_view>

#include "weighstation/drivers/scale_driver.hpp"

namespace qm::scale {

struct R358Frame {
    bool valid = false;
    int32_t flags = 0;
    uint8_t format = 0;
    std::string weight;
    std::string ounces;
};
inline constexpr size_t kR358FrameSize = 10;

R358Frame ParseR358Frame(std::string_view frame);
// The reading of a whole frame; nothing for a frame that is not one.
std::optional<SCALEREADING> R358FrameToReading(std::string_view frame, double overweightLimit);

class cR358FrameDriver : public cScaleDriver {
  public:
    void IdentifyScale() override;
    void ReadProtocol() override;
    BYTE UsesFrameProtocol() override { return 1; }

  protected:
    using cScaleDriver::cScaleDriver;

  private:
    // Takes a settled frame's reading (latching its hardware error); false for any other.
    bool TakeFrame(std::string_view frame);
};

class cKestrelonR358Driver : public cR358FrameDriver {
  public:
    cKestrelonR358Driver() : cR358FrameDriver(classes::kKestrelonR358) {}
};

class cOmbrevaleR358Driver : public cR358FrameDriver {
  public:
    cOmbrevaleR358Driver() : cR358FrameDriver(classes::kOmbrevaleR358) {}
};

}  // namespace qm::scale
