// An XML document as it comes from a file, a download or a caller's text.

#include "fuzz/markup_round_trip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::markup::cXmlTool& tool = qm::fuzz::reusedTool();
    if (tool.LoadXmlCString(qm::fuzz::textOf(data, size))) {
        qm::fuzz::requireXmlRoundTrip(tool);
    }
    return 0;
}
