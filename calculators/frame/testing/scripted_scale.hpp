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

#include "common/scale_client.hpp"
#include "kit/program/program.hpp"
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
    // The scale went away from the scale service (unplugged), which names its device.
    void goesAway(const std::string& device);
    void properties(int32_t bits) { reading_.SCALEPROPERTIES = bits; }
    // The title the scale was given when it was set up ("Front desk"; "" for none).
    void title(const std::string& text) { reading_.SCALETITLE = text; }
    void noScale();
    void service(bool running) { running_ = running; }

    std::vector<std::string> texts;        // "20:ZeroScale 1"
    std::vector<std::string> sentSignals;  // "20:204"

    bool download() override { return running_; }
    bool reading(common::BYTE n, SCALEREADING& out) override;
    common::BYTE firstScale() override { return running_ && connected_ ? 1 : 0; }
    bool sendText(common::LONG programCode, std::string_view text) override;
    bool signal(common::LONG programCode, common::LONG code) override;

  private:
    bool running_ = true;
    bool connected_ = true;
    SCALEREADING reading_{};
};

// The scale area as a scale service publishes it from its window: slot 1 a connected
// "KN R358" titled "Front desk" that can be zeroed, weighing `weight` decimal pounds ("2.35");
// "none" publishes no scale service at all.
SCA publishedScaleArea(const std::string& weight, int32_t serviceWindow);

// A scale service in a process of its own: this test program again, running one disabled test
// that signs on, publishes and then calls stayWhilePublished, so that its window, and with it
// the readings, stay for as long as the object lives (a reading whose service has gone is no
// reading).
class PublisherProcess {
  public:
    PublisherProcess(const std::string& test, const std::vector<std::string>& env);
    ~PublisherProcess();
    PublisherProcess(const PublisherProcess&) = delete;
    PublisherProcess& operator=(const PublisherProcess&) = delete;
    // Waits until the area is published; false when the process ended or took too long.
    bool published();

  private:
    testkit::TempFolder folder_;
    int pid_ = -1;
};

// In the publishing test: tells a waiting PublisherProcess that the area is up and keeps the
// process running until it is ended. Returns at once in a process that no PublisherProcess
// started.
void stayWhilePublished();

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
