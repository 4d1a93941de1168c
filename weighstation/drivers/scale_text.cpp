/*
 * Gives the drivers one shared text helper and a single way to fill a reading's weight fields.
 */
#include "weighstation/drivers/scale_text.hpp"

#include "common/scale_reading.h"

namespace qm::scale {

const common::cGenLib& genLib() {
    static const common::cGenLib lib;
    return lib;
}

void putWeight(SCALEREADING& r, uint8_t formatCode, std::string_view pounds,
               std::string_view ounces, double converted) {
    r.WEIGHTFORMATCODE = formatCode;
    r.POUNDSPARTREADING = genLib().CleanNumber(pounds);
    r.OUNCESPARTREADING = genLib().CleanNumber(ounces);
    // Stored as passed in; it is not checked against the two texts.
    r.CONVERTEDDECIMALPOUNDS = converted;
}

}  // namespace qm::scale
