#pragma once
// Control labels in tests. In every test program a label that names no control of its window
// fails the test that used it (a mistyped label would otherwise do nothing); a test of what
// the model does with an unknown label allows them for a while. And the check that every label
// a window procedure's sources name is a control of the window it built:
//
//   EXPECT_EQ(testkit::labelsNotIn(w, {"calculators/sectordesk/sectordesk_window.cpp"}),
//             std::vector<std::string>{});

#include <set>
#include <string>
#include <vector>

#include "platform/window/window.hpp"

namespace qm::testkit {

// Unknown labels are not failures for the object's life; it keeps the labels used.
class AllowUnknownLabels {
  public:
    AllowUnknownLabels();
    ~AllowUnknownLabels();
    AllowUnknownLabels(const AllowUnknownLabels&) = delete;
    AllowUnknownLabels& operator=(const AllowUnknownLabels&) = delete;

    const std::vector<std::string>& used() const { return used_; }

  private:
    win::UnknownLabelHook previous_;
    std::vector<std::string> used_;
};

// Every quoted label ("?NAME") in the files, relative to the source tree; a file that cannot be
// read is a test failure.
std::set<std::string> labelsInSources(const std::vector<std::string>& files);

// The labels of the files that name no control of the window, except those listed as another
// window's (a procedure that opens a window of its own in the same file).
std::vector<std::string> labelsNotIn(const win::Window& w, const std::vector<std::string>& files,
                                     const std::set<std::string>& otherWindows = {});

}  // namespace qm::testkit
