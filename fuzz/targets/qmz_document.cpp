// A document in its compressed QMZ form, as a version download or a caller hands it in.

#include <climits>

#include "fuzz/markup_round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT32_MAX) {
        return 0;
    }
    qm::markup::cXmlTool& tool = qm::fuzz::reusedTool();
    if (tool.LoadQmzCString(data, static_cast<int32_t>(size))) {
        qm::fuzz::requireXmlRoundTrip(tool);
        const auto qmz = tool.GetQmzForm();
        qm::fuzz::require(qmz.has_value(), "a loaded document has a QMZ form");
    }
    return 0;
}
