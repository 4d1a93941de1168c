/*
 * Adapts the switchboard's C calls to the ScaleBridge interface: an override makes one call and
 * turns its number or out-parameter into the interface's result. The object keeps no state between
 * calls.
 */
#include "kit/desktop/scale_bridge.hpp"

#include <string>

#include "switchboard/switchboard.h"

namespace qm::desktop {

namespace {

class SwitchboardScaleBridge : public common::ScaleBridge {
  public:
    bool download() override {
        char out[100];
        uint8_t present = 0;
        // The text put into out is dropped: the answer rests on the flag alone, which starts at 0.
        BRIDGE_USER_DOWNLOADSCALEREADING(out, &present);
        return present != 0;
    }
    bool reading(common::BYTE n, SCALEREADING& out) override {
        return BRIDGE_USER_GETSPECIFICSCALEREADING(n, &out) != 0;
    }
    common::BYTE firstScale() override {
        char name[40];
        double maximum = 0;
        return BRIDGE_USER_GETFIRSTAVAILABLESCALE(name, sizeof name, &maximum);
    }
    bool sendText(common::LONG programCode, std::string_view text) override {
        // A string_view need not end in a zero byte; the temporary string adds one and lives until
        // the call returns.
        return BRIDGE_SENDTEXTTOAPPLICATION(programCode, std::string(text).c_str()) != 0;
    }
    bool signal(common::LONG programCode, common::LONG code) override {
        return BRIDGE_SIGNALTOAPPLICATION(programCode, code) != 0;
    }
};

}  // namespace

std::shared_ptr<common::ScaleBridge> switchboardScaleBridge() {
    return std::make_shared<SwitchboardScaleBridge>();
}

}  // namespace qm::desktop
