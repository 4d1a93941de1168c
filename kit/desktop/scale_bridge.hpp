#pragma once
// The scale client's bridge in a desktop program: libSwitchboard.so's scale calls, linked
// through the bridge's header, so that the compiler checks every call against it.
//
//   common::cScaleClient scale(desktop::switchboardScaleBridge());

#include <memory>

#include "common/scale_client.hpp"

namespace qm::desktop {

std::shared_ptr<common::ScaleBridge> switchboardScaleBridge();

}  // namespace qm::desktop
