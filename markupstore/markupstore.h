/* libMarkupStore.so: the XML document library. Documents are held in numbered slots and
 * loaded, searched, edited, wrapped and written as XML text, INI files and the compressed QMZ
 * form; the QMXFORM calls convert any bytes to and from the separate QMX form.
 *
 * String objects (CGString) are the suite's string class, passed by address; the caller
 * constructs and disposes them. Results: BYTE 1 success, 0 failure. */
#ifndef MARKUPSTORE_MARKUPSTORE_H
#define MARKUPSTORE_MARKUPSTORE_H

#include <stdint.h>

#include "platform/runtime/export.hpp"

#ifdef __cplusplus
namespace qm::common {
class cGString;
}
typedef qm::common::cGString CGString;
#else
typedef struct CGString CGString;
#endif

QM_EXTERN_C_BEGIN

/* target := the QMX form of the source's bytes; a source that already is a QMX form comes
 * back unchanged. On failure (an empty source) the target is left empty. */
QM_EXPORT uint8_t QMXFORM_COMPRESSSTRING(const CGString* source, CGString* target);
/* target := the bytes of the QMX form held by source; 0 with an empty target when the source
 * is no whole QMX form. */
QM_EXPORT uint8_t QMXFORM_DECOMPRESS(const CGString* source, CGString* target);
/* target := the QMX form of the file's bytes; 0 when the file is missing or empty. */
QM_EXPORT uint8_t QMXFORM_COMPRESSFILE(const char* path, CGString* target);

QM_EXTERN_C_END

#endif
