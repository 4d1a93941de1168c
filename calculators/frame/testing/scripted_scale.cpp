#include "calculators/frame/testing/scripted_scale.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/profile/profile.hpp"

namespace qm::calculators::testing {

ScriptedScale::ScriptedScale() {
    clearScaleReading(reading_);
    reading_.SCALENO = 1;
    reading_.ISCONNECTEDSCALE = 1;
    reading_.SCALEMODELDESCR = "KN R358";
    reading_.SCALETITLE = "Front desk";
    reading_.SCALEPROPERTIES = 1;
    readingCode(1);
}

void ScriptedScale::weigh(double pounds, std::string shown) {
    if (shown.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", pounds);
        shown = text;
    }
    connected_ = true;
    reading_.ISCONNECTEDSCALE = 1;
    reading_.READINGCODE = 4;
    reading_.WEIGHTFORMATCODE = 1;
    reading_.POUNDSPARTREADING = shown;
    reading_.CONVERTEDDECIMALPOUNDS = pounds;
}

void ScriptedScale::readingCode(uint8_t code) {
    connected_ = true;
    reading_.ISCONNECTEDSCALE = 1;
    reading_.READINGCODE = code;
    reading_.CONVERTEDDECIMALPOUNDS = 0;
}

void ScriptedScale::noScale() {
    connected_ = false;
}

bool ScriptedScale::reading(common::BYTE n, SCALEREADING& out) {
    if (!running_ || !connected_ || n != 1) {
        clearScaleReading(out);
        return false;
    }
    out = reading_;
    return true;
}

void ScriptedScale::sendText(common::LONG programCode, std::string_view text) {
    texts.push_back(std::to_string(programCode) + ":" + std::string(text));
}

void ScriptedScale::signal(common::LONG programCode, common::LONG code) {
    sentSignals.push_back(std::to_string(programCode) + ":" + std::to_string(code));
}

SCA publishedScaleArea(const std::string& weight) {
    SCA a{};
    std::memset(static_cast<void*>(&a), 0, sizeof a);
    for (SCALEREADING& r : a.SCALEREADINGS) {
        clearScaleReading(r);
    }
    a.GSRM_SPARE6.clear();
    a.STEELYARDSHWND = weight == "none" ? 0 : 4711;
    SCALEREADING& r = a.SCALEREADINGS[0];
    r.SCALENO = 1;
    r.ISCONNECTEDSCALE = 1;
    r.SCALEMODELDESCR = "KN R358";
    r.SCALETITLE = "Front desk";
    r.SCALEPROPERTIES = 1;
    r.READINGCODE = 4;
    r.WEIGHTFORMATCODE = 1;
    r.POUNDSPARTREADING = weight == "none" ? "0" : weight;
    r.CONVERTEDDECIMALPOUNDS = std::atof(weight.c_str());
    a.NUMBEROFCONNECTEDSCALES = 1;
    return a;
}

namespace {

std::string settingsFolder(std::optional<testkit::TempEnv>& env, bool own) {
    if (own) {
        env.emplace();
    }
    const std::string folder = profile::QMINI_GETQMFOLDER();
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

CalculatorRun::CalculatorRun(bool ownFolders, std::vector<std::string> arguments)
    : context_("Calculator", settingsFolder(env_, ownFolders),
               rt::CommandLine("calculator", std::move(arguments))) {}

win::Level CalculatorRun::run(win::WindowManager& w) {
    return w.Run();
}

}  // namespace qm::calculators::testing
