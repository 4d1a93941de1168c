// Any bytes taken as a QMX form: what decompresses compresses again into a form that gives
// the same bytes back.

#include <climits>
#include <string_view>

#include "common/gstring.hpp"
#include "fuzz/check.hpp"
#include "markupstore/src/qmx_form.hpp"

// Takes the input through Decompress, CompressString and Decompress again, then compares the plain
// bytes of the first and last step. The two compressed forms are not compared, so a different
// packing of the same bytes passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qm::fuzz::require;
    if (size > INT32_MAX) {
        return 0;
    }
    qm::common::cGString source;
    source.LoadMemory(data, static_cast<int32_t>(size));
    qm::common::cGString plain;
    if (!qm::markup::cQmxForm::Decompress(source, plain)) {
        return 0;
    }
    // The view owns no bytes, so plain must stay unaltered until the comparison below. A null
    // StringPtr is swapped for an empty literal.
    const std::string_view bytes(plain.StringPtr() == nullptr ? "" : plain.StringPtr(),
                                 static_cast<size_t>(plain.StringSize()));
    qm::common::cGString packed;
    require(qm::markup::cQmxForm::CompressString(plain, packed), "what decompresses compresses");
    qm::common::cGString back;
    require(qm::markup::cQmxForm::Decompress(packed, back), "a new form decompresses");
    require(std::string_view(back.StringPtr() == nullptr ? "" : back.StringPtr(),
                             static_cast<size_t>(back.StringSize())) == bytes,
            "and gives the same bytes");
    return 0;
}
