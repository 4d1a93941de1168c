// What a scale sends down its line or its USB reports, through every driver's parser: the
// KTP-9/R465 replies and status bytes, the Grisdale and Varnholt answers, the R358 frame and
// the R358 USB reports. A reading that comes out has a reading code of the table and a
// weight that is a number.

#include <cmath>
#include <string>

#include "fuzz/check.hpp"
#include "weighstation/drivers/ktp_drivers.hpp"
#include "weighstation/drivers/line_drivers.hpp"
#include "weighstation/drivers/r358_drivers.hpp"
#include "weighstation/drivers/usb_scale_hid.hpp"

namespace {

using qm::fuzz::require;

void checkReading(const std::optional<SCALEREADING>& r) {
    if (r) {
        require(r->READINGCODE <= 8, "a reading code of the table");
        require(std::isfinite(r->CONVERTEDDECIMALPOUNDS), "a weight that is a number");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace scale = qm::scale;
    const std::string_view in = qm::fuzz::textOf(data, size);

    const scale::ktp::Reply reply = scale::ktp::SplitReply(in);
    const scale::ktp::Status status = scale::ktp::ParseStatus(reply.statusPart);
    require(status.count >= 0, "a status byte count");
    for (const bool minus : {false, true}) {
        checkReading(scale::ktp::ParseWeight(reply.weightPart, status.flags, 105, minus));
        checkReading(scale::ktp::ParseWeight(in, 0, 105, minus));
    }
    scale::ktp::ParseStatus(in);

    checkReading(scale::ParseGrisdaleAnswer(in, 150).reading);
    checkReading(scale::ParseVarnholtAnswer(in, 150).reading);

    scale::ParseR358Frame(in);
    checkReading(scale::R358FrameToReading(in, 10.5));
    const std::string frame = scale::findUsbFrame(scale::joinReportData(in));
    require(frame.empty() || frame.size() == scale::kR358FrameSize, "a USB frame is whole");
    if (!frame.empty()) {
        checkReading(scale::R358FrameToReading(frame, 10.5));
    }
    return 0;
}
