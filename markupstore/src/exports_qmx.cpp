// The QMXFORM calls: one codec operation each.
#include "common/gstring.hpp"
#include "markupstore/markupstore.h"
#include "markupstore/src/qmx_form.hpp"

using qm::markup::cQmxForm;

QM_EXTERN_C_BEGIN

uint8_t QMXFORM_COMPRESSSTRING(const CGString* source, CGString* target) {
    // The null tests come first, so a missing source or target gives 0 without the codec being
    // called; 1 means the codec reported success and the target holds its result.
    return source && target && cQmxForm::CompressString(*source, *target) ? 1 : 0;
}

uint8_t QMXFORM_DECOMPRESS(const CGString* source, CGString* target) {
    return source && target && cQmxForm::Decompress(*source, *target) ? 1 : 0;
}

uint8_t QMXFORM_COMPRESSFILE(const char* path, CGString* target) {
    return path && target && cQmxForm::CompressFile(path, *target) ? 1 : 0;
}

QM_EXTERN_C_END
