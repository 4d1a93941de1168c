#pragma once
// The R465 calibration wizard ("  Calibrate Kestrelon Model R465"): six pages on one sheet
// that move forward only, as the dialogue with the scale goes (calibration.hpp). Each step of
// the dialogue runs on a worker thread, so the windows stay responsive while the wizard waits
// for the scale; the wizard closes only through "Done" or "Terminate this calibration".

#include <memory>

#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "platform/window/worker.hpp"
#include "weighstation/program/calibration.hpp"

namespace qm::station {

inline constexpr const char* kCalibrationCaption = "  Calibrate Kestrelon Model R465";

class CalibrationWindow final : public win::WindowManager {
  public:
    CalibrationWindow(scale::cScaleDriver& driver, const win::WindowSettings& places);

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeAccepted() override;
    win::Level TakeNewSelection() override;
    win::Level TakeWindowEvent() override;

    CalibrationPage page() const { return page_; }

  private:
    using Step = CalibrationPage (CalibrationDialogue::*)();
    void run(Step step);
    void show(CalibrationPage page);

    CalibrationDialogue dialogue_;
    const win::WindowSettings& places_;
    CalibrationPage page_ = CalibrationPage::Start;
    bool notFinished_ = true;
    win::WorkerJobs<CalibrationPage> steps_;
};

// Runs the wizard for the R465 driver until it ends; always 0.
scale::BYTE CalibrateR465(scale::cScaleDriver& driver, const win::WindowSettings& places);

}  // namespace qm::station
