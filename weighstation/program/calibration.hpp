#pragma once
// The R465 calibration dialogue: the commands the wizard sends over the driver's open serial
// port and the answers it waits for, step by step (start and preparation, the scale declared
// clear, the calibration weight placed). Each step answers the page the wizard shows next.
//
// A check counts only the answers that arrived after the request it waits on: before each
// request the answers already waiting are taken in and set aside, so a late or repeated
// answer of an earlier step never passes for the answer to this one.
//
//   CalibrationDialogue d(driver);
//   if (d.start() == CalibrationPage::ScaleClear) ... d.scaleIsClear() ... d.weightPlaced();
//
// A step blocks for its waits and reads (seconds): run it off the window thread. The waits
// go through the drivers' pause hook.

#include <string>
#include <string_view>
#include <vector>

#include "weighstation/drivers/scale_driver.hpp"

namespace qm::station {

enum class CalibrationPage {
    Start = 1,
    Preparing = 2,
    ScaleClear = 3,
    PlaceWeight = 4,
    Success = 5,
    Failed = 6,
};

// The answers in a block of received bytes: each frame from a line feed to the end-of-text
// byte (parity bits ignored on both), without its carriage return, upper-cased, at most 20
// characters. A frame that is not complete in the block gives nothing.
std::vector<std::string> scanAnswers(std::string_view bytes);

class CalibrationDialogue {
  public:
    explicit CalibrationDialogue(scale::cScaleDriver& driver) : driver_(driver) {}

    // "R" until "CAL", "a" and "r" until "CLSFR.05", then "a" until "LOAD 0".
    CalibrationPage start();
    // "a" until "LOAD 5" (or another "LOAD" answer).
    CalibrationPage scaleIsClear();
    // "a" until "CAL", then "x".
    CalibrationPage weightPlaced();

    // Every answer received since the wizard opened, for diagnostics.
    const std::vector<std::string>& responses() const { return responses_; }

  private:
    void send(std::string_view command);
    void readAnswers();
    bool hasAnswer(std::string_view text, bool prefix);
    // Reads and checks until the answer is there, at most `checks` checks.
    bool awaitAnswer(std::string_view text, bool prefix, int checks);
    bool stepToReady();
    void wait(int milliseconds);
    void shortPause();
    void takeIn(std::string_view bytes);

    scale::cScaleDriver& driver_;
    std::vector<std::string> responses_;
    size_t counted_ = 0;  // answers before this index came before the latest request
};

}  // namespace qm::station
