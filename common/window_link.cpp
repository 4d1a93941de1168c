#include "common/window_link.hpp"

namespace qm::common {

WindowLink::WindowLink(win::Window& window)
    : port_(dynamic_cast<os::HeadlessWindows*>(&os::windowPort())) {
    if (port_ == nullptr) {
        return;
    }
    handle_ = port_->create({100, 100, 700, 560});
    // Runs on the posting thread; posting to the window is safe from any thread.
    port_->setPostedReceiver(handle_, [&window](const os::HeadlessWindows::Posted& p) {
        window.post(static_cast<win::EventCode>(p.message));
    });
    port_->setFrontReceiver(handle_, [&window] { window.post(win::events::BringToFront); });
}

WindowLink::~WindowLink() {
    if (port_ != nullptr && handle_ != 0) {
        port_->setPostedReceiver(handle_, {});
        port_->setFrontReceiver(handle_, {});
        port_->destroy(handle_);
    }
}

}  // namespace qm::common
