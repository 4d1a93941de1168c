#pragma once
// Simple Samples: mailings of product samples priced per piece by volume band, piece size,
// category and kind, with a handling fee by container and entry and, for EveryDoor mailings, a
// DAL/DML fee. They are priced through calls of their own (TARIFF:COMPUTESIMPLESAMPLES and
// GET01SIMPSAMPPOSTAGE), not through the rate query. Every call selects the rate case of its
// date as the calling thread's current rate case.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tariffcore/rate_groups.h"

namespace qm::tariff::simple_samples {

// Status codes of a pricing besides the file error codes of the postage read.
inline constexpr int16_t kPriced = 0;
inline constexpr int16_t kBadVolume = 1;
inline constexpr int16_t kBadRateType = 2;
inline constexpr int16_t kBadPieceSize = 4;
inline constexpr int16_t kBadPreparation = 8;
inline constexpr int16_t kBadEntry = 16;
inline constexpr int16_t kNoRateCase = 10;

// What the lookup found: 0 and both amounts, or a status and neither.
struct Lookup {
    int32_t status = kNoRateCase;
    double handlingFee = 0.0;
    double postage = 0.0;
};

// GET01SIMPSAMPPOSTAGE: the postage of `band` in the column of category, kind and piece size,
// and the handling fee of the entry key in the column of piece size and preparation. A status
// other than 0 is 10 (no rate case for the date) or the file error of a read; a fee row that is
// not there is a fee of 0.
Lookup lookUpPostage(int32_t date, std::string_view kind, std::string_view category,
                     int16_t pieceSize, int16_t entryKey, int16_t preparation, int32_t band);

// cSimpleSamples0nn.RateSimpleSamples: checks and describes the mailing and fills the result;
// true when priced. The rate case of the date must be selectable (else status 10, false).
bool rateSimpleSamples(const TYPSIMPSAMPQUERY& query, TYPSIMPSAMPRESULT& result);

// TARIFF:COMPUTESIMPLESAMPLES over caller groups of the given sizes (see tariffcore.h).
bool computeSimpleSamples(const void* query, size_t querySize, void* result, size_t resultSize);

}  // namespace qm::tariff::simple_samples
