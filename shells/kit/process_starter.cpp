#include "shells/kit/process_starter.hpp"

#include "platform/os/process.hpp"

namespace qm::shells {

namespace {

class SystemStarter final : public ProcessStarter {
  public:
    bool run(const std::vector<std::string>& argv) override {
        // The started program runs on by itself; the object only reaps it once it ends.
        return os::Process::start(argv).has_value();
    }
    bool open(const std::string& target) override { return os::openDocument(target); }
};

}  // namespace

std::shared_ptr<ProcessStarter> systemStarter() {
    return std::make_shared<SystemStarter>();
}

}  // namespace qm::shells
