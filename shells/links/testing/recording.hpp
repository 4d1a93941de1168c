#pragma once
// For tests of what the shells and launchers start and open: a process starter and a page
// viewer that record what they were asked for and start or show nothing.

#include <string>
#include <vector>

#include "shells/links/page_viewer.hpp"
#include "shells/links/process_starter.hpp"

namespace qm::shells::testing {

class RecordingStarter final : public ProcessStarter {
  public:
    bool start(const std::vector<std::string>& argv) override {
        runs.push_back(argv);
        return answer;
    }
    bool open(const std::string& target) override {
        opened.push_back(target);
        return answer;
    }

    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> opened;
    bool answer = true;  // what every call reports
};

class RecordingViewer final : public PageViewer {
  public:
    void show(const PageRequest& request) override { shown.push_back(request); }
    std::string unavailable() const override { return refusal; }
    std::vector<PageRequest> shown;
    std::string refusal;  // what unavailable() says
};

}  // namespace qm::shells::testing
