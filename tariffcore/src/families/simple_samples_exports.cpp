// The exported Simple Samples calls: a thin C boundary over qm::tariff::simple_samples. Null
// groups and pointers are answered with the failure result and never dereferenced.

#include "tariffcore/src/families/simple_samples.hpp"
#include "tariffcore/tariffcore.h"

using namespace qm::tariff::simple_samples;

namespace {

size_t sizeOf(int32_t size) {
    return size > 0 ? static_cast<size_t>(size) : 0;
}

}  // namespace

extern "C" {

QM_EXPORT uint8_t TARIFF_COMPUTESIMPLESAMPLES(const TYPSIMPSAMPQUERY* query, int32_t querySize,
                                              TYPSIMPSAMPRESULT* result, int32_t resultSize) {
    if (query == nullptr || result == nullptr) {
        return 0;
    }
    return computeSimpleSamples(query, sizeOf(querySize), result, sizeOf(resultSize)) ? 1 : 0;
}

QM_EXPORT int32_t GET01SIMPSAMPPOSTAGE(int32_t date, const char* kind, const char* category,
                                       int16_t pieceSize, int16_t entryKey, int16_t preparation,
                                       int32_t band, double* handlingFee, double* postage) {
    const Lookup found =
        lookUpPostage(date, kind == nullptr ? "" : kind, category == nullptr ? "" : category,
                      pieceSize, entryKey, preparation, band);
    if (found.status == 0) {
        if (handlingFee != nullptr) {
            *handlingFee = found.handlingFee;
        }
        if (postage != nullptr) {
            *postage = found.postage;
        }
    }
    return found.status;
}

}  // extern "C"
