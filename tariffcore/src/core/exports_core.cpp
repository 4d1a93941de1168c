// The exported calls of the engine core: a thin C boundary over qm::tariff. Null pointers are
// answered with the neutral result and never dereferenced.

#include "platform/runtime/fixed_text.hpp"
#include "tariffcore/src/core/dispatcher.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/tariffcore.h"

using namespace qm::tariff;

namespace {

// The field has a fixed width of seven, so a caller's buffer needs room for seven characters; a
// null one is left alone.
void putSeven(char* out, const qm::rt::FixedText<7>& text) {
    if (out != nullptr) {
        qm::rt::putPadded(out, 7, text.raw());
    }
}

}  // namespace

extern "C" {

QM_EXPORT void TARIFFCORE_INIT(void* errorObject, void* settingsObject) {
    Engine::instance().hostInit(errorObject, settingsObject);
}

QM_EXPORT void TARIFFCORE_KILL(void) {
    Engine::instance().hostKill();
}

QM_EXPORT void TARIFF_INITIALIZE(void) {
    Engine::instance().initialize();
}

QM_EXPORT void TARIFF_EPILOGUE(void) {
    Engine::instance().epilogue();
}

// The engine's bool crosses the C boundary as exactly 1 or 0.
QM_EXPORT uint8_t SETCURRRATECASE(int32_t date) {
    return SetCurrRateCase(date) ? 1 : 0;
}

QM_EXPORT void GETCURRRATECASE(char* out) {
    putSeven(out, GetCurrRateCase());
}

QM_EXPORT void TARIFF_RATECASEFORDATE(char* out, int32_t date) {
    putSeven(out, RateCaseForDate(date));
}

// A null id is looked up as empty text, because a string built from a null pointer is undefined
// behaviour.
QM_EXPORT int32_t TARIFF_EFFECTIVEDATEOFRATECASE(const char* id) {
    return EffectiveDateOfRateCase(id == nullptr ? "" : id);
}

QM_EXPORT int32_t TARIFF_LATESTSUPPORTEDRATECASEDATE(void) {
    return LatestSupportedRateCaseDate();
}

QM_EXPORT uint8_t TARIFF_CHECKRATECASE(RATECASECHECK* check) {
    // The && binds tighter than the ?:, so a null check gives 0 before anything is dereferenced.
    return check != nullptr && CheckRateCase(*check) ? 1 : 0;
}

QM_EXPORT uint8_t TARIFF_COMPUTERATE(TYPRTQUERYDATA* query, uint8_t computeExtras) {
    // A call without a query still has an effect: it hands on the extras flag, then returns 0.
    if (query == nullptr) {
        SetExtrasFlag(computeExtras);
        return 0;
    }
    // The result is passed on as it comes, not reduced to 0 or 1.
    return ComputeRateEntry(*query, computeExtras);
}

}  // extern "C"
