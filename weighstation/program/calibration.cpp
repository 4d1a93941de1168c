/*
 * Leads a serial scale through calibration by sending one-letter commands and comparing its
 * answers. The steps go in the order start, scaleIsClear, weightPlaced, and each returns the next
 * page or Failed. send marks in counted_ where new answers begin, readAnswers appends what
 * scanAnswers finds to responses_, and hasAnswer looks only from that mark on. An answer taken in
 * before a command therefore cannot satisfy the checks after it.
 */
#include "weighstation/program/calibration.hpp"

#include <algorithm>
#include <cstddef>

#include "platform/runtime/text.hpp"

namespace qm::station {

using scale::LONG;

namespace {

constexpr char kLf = 0x0A;
constexpr char kEtx = 0x03;
constexpr size_t kAnswerChars = 20;
constexpr size_t kReadChars = 110;
constexpr int kChecks = 5;
// The stepping with "r" ends on page 6 when the scale has not reached "CLSFR.05" after this
// many steps: a scale that keeps answering another value would otherwise hold the wizard
// for ever.
constexpr int kMaxSteps = 10;

// The top bit is ignored, as it may carry parity: 0x8A is found as a line feed just as 0x0A is.
size_t findNoParity(std::string_view bytes, char code, size_t from) {
    for (size_t i = from; i < bytes.size(); ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0x7F) == code) {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::vector<std::string> scanAnswers(std::string_view bytes) {
    std::vector<std::string> answers;
    size_t pos = findNoParity(bytes, kLf, 0);
    while (pos != std::string_view::npos) {
        const size_t end = findNoParity(bytes, kEtx, pos + 1);
        if (end == std::string_view::npos) {
            break;
        }
        // The byte before the end-of-text is the frame's carriage return.
        const size_t length = end > pos + 1 ? end - pos - 2 : 0;
        // For line feed, CAL, carriage return, end-of-text, pos is 0 and end is 5, so length is 3
        // and the answer is CAL. The upper case matches that of the wanted text in hasAnswer.
        answers.push_back(rt::upper(bytes.substr(pos + 1, length)).substr(0, kAnswerChars));
        pos = findNoParity(bytes, kLf, end + 1);
    }
    return answers;
}

void CalibrationDialogue::wait(int milliseconds) {
    driver_.Pause(std::max(milliseconds, 10));
}

void CalibrationDialogue::shortPause() {
    wait(30);
}

void CalibrationDialogue::takeIn(std::string_view bytes) {
    for (std::string& a : scanAnswers(bytes)) {
        responses_.push_back(std::move(a));
    }
}

void CalibrationDialogue::send(std::string_view command) {
    scale::cSerialPort& port = driver_.M_COMMIO;
    // What the scale sent before this request is set aside unread by the checks.
    char waiting[kReadChars];
    LONG received = 0;
    port.SetTimeouts(1);
    if (port.Read(waiting, sizeof waiting, received) == serial::kOk) {
        takeIn({waiting, std::min<size_t>(received, sizeof waiting)});
    }
    port.SetTimeouts(0);
    // The mark is set after the waiting answers are taken in and before the command goes out, so
    // only answers read later count.
    counted_ = responses_.size();
    const std::string text = std::string(command) + "\r";
    LONG sent = 0;
    port.Write(text, static_cast<LONG>(text.size()), sent);
}

void CalibrationDialogue::readAnswers() {
    wait(50);
    char got[kReadChars];
    LONG received = 0;
    if (driver_.M_COMMIO.Read(got, sizeof got, received) == serial::kOk) {
        takeIn({got, std::min<size_t>(received, sizeof got)});
    }
}

// Does not read the port: it pauses and then looks at what has already been taken in.
bool CalibrationDialogue::hasAnswer(std::string_view text, bool prefix) {
    wait(50);
    const std::string wanted = rt::upper(text);
    return std::any_of(
        responses_.begin() + static_cast<std::ptrdiff_t>(counted_), responses_.end(),
        [&](const std::string& a) { return prefix ? a.starts_with(wanted) : a == wanted; });
}

bool CalibrationDialogue::awaitAnswer(std::string_view text, bool prefix, int checks) {
    for (int i = 1; i <= checks; ++i) {
        if (hasAnswer(text, prefix)) {
            return true;
        }
        // There is no read after the last check, since nothing would look at it. Five checks make
        // four reads, so a silent scale costs at least 450 ms in pauses.
        if (i < checks) {
            readAnswers();
        }
    }
    return false;
}

// The scale counts up its "CLSFR." value one "r" at a time until it reports "CLSFR.05".
bool CalibrationDialogue::stepToReady() {
    bool found = hasAnswer("CLSFR.", true);
    int steps = 0;
    for (int counter = 1; counter <= 4;) {
        if (!found) {
            readAnswers();
            found = hasAnswer("CLSFR.", true);
            ++counter;
        } else if (hasAnswer("CLSFR.05", false)) {
            return true;
        } else if (++steps > kMaxSteps) {
            return false;
        } else {
            send("r");
            shortPause();
            readAnswers();
            found = false;
            // Starting again at 2 leaves up to three more reads for the answer to this step, after
            // the one just made.
            counter = 2;
        }
    }
    return found;
}

CalibrationPage CalibrationDialogue::start() {
    driver_.M_COMMIO.Flush();
    shortPause();
    send("R");
    shortPause();
    readAnswers();
    if (!awaitAnswer("CAL", false, kChecks)) {
        return CalibrationPage::Failed;
    }
    shortPause();
    send("a");
    shortPause();
    readAnswers();
    if (!stepToReady()) {
        return CalibrationPage::Failed;
    }
    send("a");
    shortPause();
    for (int i = 0; i < kChecks; ++i) {
        readAnswers();
        if (hasAnswer("LOAD 0", false)) {
            return CalibrationPage::ScaleClear;
        }
    }
    return CalibrationPage::Failed;
}

CalibrationPage CalibrationDialogue::scaleIsClear() {
    send("a");
    shortPause();
    wait(500);
    readAnswers();
    bool found = hasAnswer("LOAD 5", false);
    // The exact LOAD 5 is looked for once; after that any answer starting with LOAD will do, such
    // as LOAD 10, over up to four more reads.
    for (int i = 0; i < 4 && !found; ++i) {
        readAnswers();
        found = hasAnswer("LOAD", true);
    }
    return found ? CalibrationPage::PlaceWeight : CalibrationPage::Failed;
}

CalibrationPage CalibrationDialogue::weightPlaced() {
    send("a");
    shortPause();
    wait(2000);
    readAnswers();
    if (!awaitAnswer("CAL", false, kChecks)) {
        return CalibrationPage::Failed;
    }
    // The CAL just seen is what success rests on; no answer to x is read.
    send("x");
    shortPause();
    wait(100);
    return CalibrationPage::Success;
}

}  // namespace qm::station
