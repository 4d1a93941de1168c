#pragma once
// For the calculators' tests: a scale service as the scale client meets it, whose reading a
// test sets (a weight, another reading code, no scale, no scale service) and which records
// the texts and signals sent to it; and a calculator window driven headless.
//
//   auto scale = std::make_shared<ScriptedScale>();
//   CalculatorRun run;                         // settings and runtime folders of its own
//   UnitSwapWindow w(run.context(), scale);
//   run.steps([&](win::Window&) { scale->weigh(1.5); w.refresh(); ... });
//   run.run(w);

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/program/program.hpp"
#include "common/scale_client.hpp"
#include "platform/window/headless.hpp"
#include "switchboard/switchboard.h"
#include "testkit/temp_folder.hpp"

namespace qm::calculators::testing {

class ScriptedScale final : public common::ScaleBridge {
  public:
    ScriptedScale();

    // A reading code 4 weight in decimal pounds (the display text in the scale's own unit).
    void weigh(double pounds, std::string shown = {});
    // A reading of another code (1 no response, 5 under weight, ...), the scale connected.
    void readingCode(uint8_t code);
    void properties(int32_t bits) { reading_.SCALEPROPERTIES = bits; }
    void noScale();
    void service(bool running) { running_ = running; }

    std::vector<std::string> texts;        // "20:ZeroScale 1"
    std::vector<std::string> sentSignals;  // "20:204"

    bool download() override { return running_; }
    bool reading(common::BYTE n, SCALEREADING& out) override;
    common::BYTE firstScale() override { return running_ && connected_ ? 1 : 0; }
    void sendText(common::LONG programCode, std::string_view text) override;
    void signal(common::LONG programCode, common::LONG code) override;

  private:
    bool running_ = true;
    bool connected_ = true;
    SCALEREADING reading_{};
};

// The scale area as a scale service publishes it: slot 1 a connected "KN R358" titled "Front
// desk" that can be zeroed, weighing `weight` decimal pounds ("2.35"); "none" publishes no
// scale service at all.
SCA publishedScaleArea(const std::string& weight);

// A headless run of one window with settings and runtime folders of its own, or (ownFolders
// false) in those of the process's environment; the program's arguments as given.
class CalculatorRun {
  public:
    explicit CalculatorRun(bool ownFolders = true, std::vector<std::string> arguments = {});

    program::Context& context() { return context_; }
    win::HeadlessUi& ui() { return ui_; }
    void step(win::HeadlessUi::Step s) { ui_.then(std::move(s)); }
    // Runs the window until the script ends; its Run() level.
    win::Level run(win::WindowManager& w);

  private:
    std::optional<testkit::TempEnv> env_;
    program::Context context_;
    win::HeadlessUi ui_;
};

}  // namespace qm::calculators::testing
