/*
 * Turns a reading and the driver's answers into finished texts and colours. readingView and
 * titleView work from the reading alone, while diagnosticText and propertyLines also question the
 * driver. infoPane sorts the reading code and so tells which of those two belongs in the
 * information pane. Nothing is remembered between calls, so a change in the reading shows only
 * when the functions are called again.
 */
#include "weighstation/program/display.hpp"

#include "common/scale_client.hpp"
#include "platform/runtime/picture.hpp"

namespace qm::station {

namespace {

using namespace colours;
namespace reading = scale::reading;
constexpr const char* kCrLf = "\r\n";

// The picture can pad the number with blanks on the left, which would leave a gap inside a
// sentence. With "   5.00" the first other character is at 3, so three characters go and "5.00"
// remains. A text of blanks only becomes empty, since the search then returns npos and erase takes
// everything.
std::string number(double v, const char* picture) {
    std::string t = rt::format(v, picture);
    t.erase(0, t.find_first_not_of(' '));
    return t;
}

std::string weightText(const SCALEREADING& r) {
    return common::cScaleClient::FormatWeight(r.POUNDSPARTREADING.view(),
                                              r.OUNCESPARTREADING.view(), r.WEIGHTFORMATCODE);
}

// The whole description, its trailing blanks dropped: only the reading's model line is held
// to 20 characters.
std::string modelName(scale::cScaleDriver& d) {
    return d.ModelDescription(d.GetAssumedCode(), 1).str();
}

std::string hardwareProblem(scale::cScaleDriver& d, int32_t status) {
    struct Bit {
        int32_t bit;
        const char* text;
    };
    // The order is the priority. The status is a bit mask and may carry several problems, but only
    // the first match in this table is reported: with kCalibrationError and kReadError both set,
    // the text is "Faulty calibration." and the driver's error text is not added.
    static constexpr Bit kBits[] = {{scale::status::kFirmwareError, "Firmware error."},
                                    {scale::status::kCalibrationError, "Faulty calibration."},
                                    {scale::status::kInitialZeroError, "Initial zero error."},
                                    {scale::status::kOtherHardware, "Unspecified hardware error."},
                                    {scale::status::kReadError, "Comm Port I/O read error."},
                                    {scale::status::kNoAnswer, "Comm Port timeout error."}};
    for (const Bit& b : kBits) {
        if ((status & b.bit) != 0) {
            std::string t = b.text;
            if (b.bit == scale::status::kReadError) {
                t += kCrLf + d.LastCommErrorText().str();
            }
            return t;
        }
    }
    // Reached when the status holds none of the bits above, for example 0, so the sentence built
    // in diagnosticText always has an ending.
    return "Unspecified hardware error.";
}

}  // namespace

std::optional<ReadingView> readingView(const SCALEREADING& r) {
    // Fills both error fields. Without a third argument they carry the same text; kNoResponse and
    // kHardwareError pass a longer wording for singleError.
    auto failure = [](const char* display, const char* error, const char* single = nullptr) {
        return ReadingView{display, kSilver, kRed, error, single != nullptr ? single : error};
    };
    // Must come before the switch: an away scale still carries a reading code, and diagnosticText
    // looks for it under kHardwareError, so the switch could show "Hardware Error" where "No
    // Response" is meant.
    if (scale::isAway(r)) {
        const std::string away = common::cScaleClient::AwayText(r);
        return ReadingView{"No Response", kSilver, kRed, away, away};
    }
    switch (r.READINGCODE) {
        case reading::kNone:
            return ReadingView{"Unconnected", kSilver, kGrey, "", ""};
        case reading::kNoResponse:
            return failure("No Response", "Cannot read the scale.",
                           "Cannot read the scale. Check power/cable.");
        case reading::kIncorrectResponse:
            return failure("Incorrect Response", "Does not respond as expected.");
        // A flagged zero is displayed exactly like any other weight.
        case reading::kZeroFlagged:
        case reading::kWeight:
            return ReadingView{weightText(r), kBlack, kBrightGreen, "", ""};
        case reading::kUnderZero:
            return failure("Under Wt", "Negative scale reading. Zero the scale.");
        case reading::kOverCapacity:
            return failure("Over Wt", "Weight too heavy for this scale.");
        case reading::kHardwareError:
            return failure("Hardware Error", "Scale reports hardware problem.",
                           "Scale reports a hardware problem.");
        case reading::kPowerOff:
            return ReadingView{"Power OFF", kSilver, kGrey, "", ""};
        // An empty optional, not a blank view, lets the caller tell an unknown code from one that
        // has something to show.
        default:
            return std::nullopt;
    }
}

TitleView titleView(const SCALEREADING& r) {
    // A description shorter than 20 characters is taken whole, as substr limits the count to what
    // is there.
    const std::string model(r.SCALEMODELDESCR.view().substr(0, 20));
    // Only identifications 1 and 2 get the capacity and the user's title; any other value gets the
    // bare model in grey and an empty user name.
    if (r.SCALEIDENTIFICATION == 1 || r.SCALEIDENTIFICATION == 2) {
        return {model + " - MaxWt " + number(r.MAXWEIGHT, "N16.2") + "lb", kBlue,
                r.SCALETITLE.str(), kGreen};
    }
    return {model, kGrey, "", kGreen};
}

// The codes handled here are the ones infoPane maps to Diagnostic, and any other yields an empty
// text. A code added to one switch needs its case in the other, or the pane would be chosen with
// nothing to put in it.
std::string diagnosticText(scale::cScaleDriver& d, const SCALEREADING& r) {
    const std::string port = d.PortDescription().str();
    switch (r.READINGCODE) {
        case reading::kNoResponse:
            return "The device at " + port + ", does not respond.";
        case reading::kIncorrectResponse:
            return "The device at " + port + ", does not respond as is expected of a " +
                   modelName(d) + "." + kCrLf + kCrLf +
                   "Try connecting with different baud rate, etc.";
        case reading::kUnderZero:
            return std::string("Remove everything from the scale. Zero the scale.") + kCrLf +
                   kCrLf +
                   "If the Zero operation fails, make sure there's nothing on the scale; unplug "
                   "the scale's power, wait a moment, then power up again.";
        case reading::kOverCapacity: {
            // GetMaxWeight reports through this argument whether the user gave the capacity. The
            // message does not need to know; propertyLines does.
            scale::BYTE user = 0;
            return "Remove everything from the scale. The item you try to weigh exceeds the "
                   "scale's capacity of " +
                   number(d.GetMaxWeight(user), "N16.2") + " lb";
        }
        case reading::kHardwareError:
            // Checked before the status bits, because an absent scale needs advice on power and
            // connection, not the name of a hardware fault.
            if (scale::isAway(r)) {
                return common::cScaleClient::AwayText(r) + kCrLf + kCrLf +
                       "The scale was unplugged or switched off, or its port was closed. "
                       "WeighStation tries it again at every reading and takes it up again "
                       "as soon as it answers; Reset tries at once.";
            }
            return port +
                   ", reports the following hardware problem: " + hardwareProblem(d, r.SCALESTATUS);
        default:
            return {};
    }
}

PropertyLines propertyLines(scale::cScaleDriver& d) {
    PropertyLines p;
    p.text[0] = "Device:  " + modelName(d);
    scale::BYTE userModel = 0;
    // This call sets userModel, so it has to run before the test below. The model is called a
    // guess only if the driver has not confirmed it and the user did not name it either.
    const std::string name = d.ModelName(userModel, 0).str();
    if (d.IsModelUnconfirmed() != 0 && userModel == 0) {
        p.text[0] = "Device:  " + name + " (program's best guess).";
        p.colour[0] = kMagenta;
    }
    p.text[1] =
        d.IsUsbDevice() != 0 ? "USB scale" : "Comm Port: " + d.PortDescription().str() + ".";
    scale::BYTE userMax = 0;
    p.text[2] = "Load Capacity: Max load is " + number(d.GetMaxWeight(userMax), "N7.2") + " lb";
    // A confirmed capacity ends in a plain full stop even if the user gave it; userMax, set by the
    // GetMaxWeight call above, matters only for an unconfirmed one.
    if (d.IsMaxWeightUnconfirmed() == 0) {
        p.text[2] += ".";
    } else if (userMax != 0) {
        // The user gave the capacity: it is no guess, whoever named the model.
        p.text[2] += " (as specified by user).";
    } else {
        p.text[2] += " (program's best guess).";
        p.colour[2] = kMagenta;
    }
    return p;
}

InfoPane infoPane(uint8_t readingCode) {
    switch (readingCode) {
        case reading::kNone:
            return InfoPane::Unconnected;
        case reading::kZeroFlagged:
        case reading::kWeight:
            return InfoPane::Properties;
        case reading::kNoResponse:
        case reading::kIncorrectResponse:
        case reading::kUnderZero:
        case reading::kOverCapacity:
        case reading::kHardwareError:
            return InfoPane::Diagnostic;
        // kPowerOff also ends here: the display changes to "Power OFF" while the pane keeps what
        // it last showed.
        default:
            return InfoPane::Unchanged;
    }
}

}  // namespace qm::station
