/*
 * Swaps the unknown-label hook for one that records, and compares the labels quoted in source
 * files with the controls of a window. The comparison gathers labels by regular expression, then
 * drops those the window knows and those listed for other windows.
 */
#include "testkit/labels.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "platform/runtime/text.hpp"

namespace qm::testkit {

AllowUnknownLabels::AllowUnknownLabels()
    : previous_(win::setUnknownLabelHook(
          [this](const std::string&, const std::string& label) { used_.push_back(label); })) {}

AllowUnknownLabels::~AllowUnknownLabels() {
    // Puts back the hook found at construction, so nested objects must end in the reverse order of
    // their making.
    win::setUnknownLabelHook(std::move(previous_));
}

std::set<std::string> labelsInSources(const std::vector<std::string>& files) {
    // The group leaves out the quotes: "?OK" in a source gives ?OK.
    static const std::regex quoted(R"re("(\?[A-Za-z0-9_:]+)")re");
    std::set<std::string> labels;
    for (const std::string& f : files) {
        std::ifstream in(std::string(QM_SOURCE_DIR) + "/" + f);
        if (!in) {
            ADD_FAILURE() << "cannot read " << f;
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (auto it = std::sregex_iterator(s.begin(), s.end(), quoted);
             it != std::sregex_iterator(); ++it) {
            labels.insert((*it)[1].str());
        }
    }
    return labels;
}

std::vector<std::string> labelsNotIn(const win::Window& w, const std::vector<std::string>& files,
                                     const std::set<std::string>& otherWindows) {
    std::set<std::string> others;
    for (const std::string& o : otherWindows) {
        others.insert(rt::upper(o));
    }
    std::vector<std::string> missing;
    for (const std::string& label : labelsInSources(files)) {
        // Upper case on both sides lets ?Ok in a source match ?OK in otherWindows.
        if (!w.exists(label) && others.count(rt::upper(label)) == 0) {
            missing.push_back(label);
        }
    }
    return missing;
}

}  // namespace qm::testkit
