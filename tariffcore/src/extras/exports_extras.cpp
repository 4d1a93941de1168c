// The exported call of the special-service fees: a thin C boundary over qm::tariff::specsvc.

#include "tariffcore/src/extras/special_service.hpp"
#include "tariffcore/tariffcore.h"

extern "C" {

QM_EXPORT uint8_t TARIFF_SPECSVCRATE(SPECSVCRATETYP* service) {
    return service == nullptr ? 0 : qm::tariff::specsvc::SpecSvcRate(*service);
}

}  // extern "C"
