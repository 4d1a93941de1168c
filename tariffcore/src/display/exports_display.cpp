// The exported calls of the rate-table display: a thin C boundary over qm::tariff::display.
// A queue reference that names no queue is reported and answered with the failure result; it
// never ends the host.

#include <string>

#include "platform/runtime/hooks.hpp"
#include "tariffcore/src/display/rate_table.hpp"
#include "tariffcore/tariffcore.h"

using namespace qm::tariff::display;

namespace {

const RateTableQueue* queueOf(uint32_t queueRef, const char* call) {
    const RateTableQueue* q =
        qm::rt::lookupQueue<RateTableQueue>(static_cast<qm::rt::QueueHandle>(queueRef));
    if (q == nullptr) {
        qm::rt::message(std::string(call) + ": NULL QUEUE", "Rate Table",
                        static_cast<qm::rt::Buttons>(qm::rt::Button::Ok), qm::rt::Icon::Stop);
    }
    return q;
}

std::string_view textOf(const char* title) {
    return title == nullptr ? std::string_view() : std::string_view(title);
}

}  // namespace

extern "C" {

QM_EXPORT uint8_t TARIFF_MAKERTTBLQUEUE(TYPRTQUERYDATA* query) {
    return query != nullptr && makeRateTableQueue(*query) ? 1 : 0;
}

QM_EXPORT uint8_t TARIFF_SHOWRATETABLE(uint32_t queueRef, int32_t kind, const char* title) {
    if (const RateTableQueue* q = queueOf(queueRef, "Tariff:ShowRateTable")) {
        ShowRateTable(*q, kind, textOf(title));
    }
    return 0;
}

QM_EXPORT uint8_t TARIFF_PRINTRATETABLE(uint32_t queueRef, int32_t kind, const char* title) {
    const RateTableQueue* q = queueOf(queueRef, "Tariff:PrintRateTable");
    if (q == nullptr) {
        return 0;
    }
    PrintRateTable(*q, kind, textOf(title));
    return 1;
}

}  // extern "C"
