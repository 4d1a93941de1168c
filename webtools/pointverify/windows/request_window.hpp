#pragma once
// The request about to be sent, in a modal window ("XML Request"): the user may copy it to
// the clipboard or change it; a changed text replaces the request (cut at its capacity).

#include <string>

#include "platform/window/manager.hpp"

namespace qm::webtools::pointverify {

class RequestWindow final : public win::WindowManager {
  public:
    RequestWindow(std::string& request, size_t capacity) : request_(request), capacity_(capacity) {}

    win::Level Init() override;
    win::Level TakeAccepted() override;

  private:
    std::string& request_;
    size_t capacity_;
};

}  // namespace qm::webtools::pointverify
