/*
 * Polls and identifies parcel scales that answer with one line, and parses their two line formats.
 * ExchangeMessage sends the weight command, adds the answer to the input buffer and lets
 * NextMessage cut one message from it. Parse turns that message into a result number and, for some
 * results, a reading. ReadProtocol stores readings of results 1 to 3 only, while IdentifyScale
 * lets the driver's Identifies decide which results prove the model.
 */
#include "weighstation/drivers/line_drivers.hpp"

#include "platform/runtime/text.hpp"
#include "weighstation/drivers/scale_text.hpp"

namespace qm::scale {

namespace {

constexpr size_t kReadChars = 110;
constexpr size_t kVarnholtMessageChars = 60;
constexpr size_t kGrisdaleLine = 18;
constexpr LONG kPollPauseMs = 10;
constexpr LONG kIdentifyPauseMs = 200;

// Compares the low seven bits only, so 0x8D matches CR (0x0D) whatever the parity bit.
bool isNoParity(char c, char code) {
    return (static_cast<uint8_t>(c) & 0x7F) == (static_cast<uint8_t>(code) & 0x7F);
}

// A reading without a weight: cleared, then given only its flags and code.
SCALEREADING condition(int32_t flags, uint8_t code) {
    SCALEREADING r;
    clearScaleReading(r);
    r.SCALESTATUS = flags;
    r.READINGCODE = code;
    return r;
}

// Pounds text through the "L" of "LB", ounces text after "LB"; the whole text in pounds
// without it.
struct SplitWeight {
    uint8_t format;
    std::string pounds;
    std::string ounces;
};
SplitWeight splitVarnholtWeight(const std::string& text) {
    // "2LB 3.4OZ" has "LB" at 1: pounds come from "2L", ounces from " 3.4OZ".
    const size_t at = text.find("LB");
    if (at == std::string::npos) {
        return {format::kPounds, genLib().NumericChars(text), ""};
    }
    return {format::kPoundsOunces, genLib().NumericChars(text.substr(0, at + 1)),
            genLib().NumericChars(text.substr(at + 2))};
}

}  // namespace

// Columns counted from 1: weight 1 to 7, unit 9 and 10, marker 11 to 13, blanks 14 and 15, then
// CR, LF, EOT. "  12.50 LB GR  " with its three control characters gives result 1.
ParsedAnswer ParseGrisdaleAnswer(std::string_view answer, double limit) {
    const std::string up = rt::upper(answer);
    if (up.starts_with("OVERLOAD")) {
        return {3, condition(status::kOverCapacity, reading::kOverCapacity)};
    }
    const auto at = [&](size_t pos) { return pos <= answer.size() ? answer[pos - 1] : '\0'; };
    // Has to be the first column check: at() yields 0 past the end, so an EOT here proves at least
    // 18 characters. The substr calls below would throw on a shorter line.
    if (!isNoParity(at(18), kEot)) {
        return {5, {}};
    }
    if (at(17) != kLf) {
        return {6, {}};
    }
    if (at(16) != kCr) {
        return {7, {}};
    }
    if (answer.substr(13, 2) != "  ") {
        return {8, {}};
    }
    const std::string_view marker = answer.substr(10, 3);
    if (up.substr(10, 3) != " GR") {
        return {9, {}};
    }
    int32_t flags = 0;
    // The letter case carries information: " gr" sets kScaleState, " GR" does not, and a mix such
    // as " Gr" is a format error.
    if (marker == " gr") {
        flags |= status::kScaleState;
    } else if (marker != " GR") {
        return {10, {}};
    }
    // Tested before the unit, so a negative line gives result 3 even when its unit is unknown.
    if (up.find('-') != std::string::npos) {
        return {3, condition(flags | status::kUnderZero, reading::kUnderZero)};
    }
    const std::string unit = up.substr(8, 2);
    uint8_t fmt = 0;
    int result = 0;
    if (unit == "LB") {
        fmt = format::kPounds;
        result = 1;
    } else if (unit == "KG") {
        fmt = format::kKilograms;
        result = 2;
    } else {
        return {11, {}};
    }
    const std::string weight = genLib().NumericChars(answer.substr(0, 7));
    if (rt::toNumber(weight) == 0 && marker == " GR") {
        flags |= status::kZero;
    }
    // The limit is compared in pounds for both units, while the reading keeps the unit that the
    // scale sent.
    const double pounds = ReadingToPounds(fmt, weight, "");
    if (pounds > limit) {
        return {3, condition(flags | status::kOverCapacity, reading::kOverCapacity)};
    }
    SCALEREADING r = condition(flags, reading::kWeight);
    putWeight(r, fmt, weight, "", pounds);
    return {result, r};
}

ParsedAnswer ParseVarnholtAnswer(std::string_view answer, double limit) {
    if (answer.empty() || answer[0] != kStx) {
        return {5, {}};
    }
    size_t cr = std::string_view::npos;
    for (size_t i = 1; i < answer.size(); ++i) {
        if (isNoParity(answer[i], kCr)) {
            cr = i;
            break;
        }
    }
    if (cr == std::string_view::npos) {
        return {6, {}};
    }
    // The first CR must also be the last character; anything after it makes the message invalid.
    if (cr + 1 != answer.size()) {
        return {7, {}};
    }
    if (answer.size() == 2) {
        return {0, {}};
    }
    // Status form: STX, '?', one status byte, CR. Bits 6 and 5 of the byte must be set; bits 0 to
    // 4 are the conditions.
    if (answer[1] == '?') {
        if (answer.size() != 4) {
            return {8, {}};
        }
        const auto b = static_cast<uint8_t>(answer[2]);
        if ((b & 0x40) == 0) {
            return {9, {}};
        }
        if ((b & 0x20) == 0) {
            return {10, {}};
        }
        // Later rows win the reading code.
        const struct {
            uint8_t bit;
            int32_t flag;
            uint8_t code;
        } rows[] = {
            {0x01, status::kScaleState, reading::kWeight},
            {0x02, status::kOverCapacity, reading::kOverCapacity},
            {0x04, status::kUnderZero, reading::kUnderZero},
            {0x08, status::kInitialZeroError, reading::kHardwareError},
            {0x10, status::kZero, reading::kZeroFlagged},
        };
        // Flags add up while the code is overwritten. Byte 0x6A has bits 1 and 3 set: both flags
        // are stored, and the code ends as kHardwareError.
        SCALEREADING r = condition(0, reading::kNone);
        for (const auto& row : rows) {
            if ((b & row.bit) != 0) {
                r.SCALESTATUS |= row.flag;
                r.READINGCODE = row.code;
            }
        }
        // With bit 0 set the result is 0, which ReadProtocol passes over, keeping the last
        // reading; IdentifyScale accepts it.
        return {(b & 0x01) != 0 ? 0 : 3, r};
    }
    const SplitWeight w = splitVarnholtWeight(rt::upper(answer.substr(1, cr - 1)));
    const double pounds = ReadingToPounds(w.format, w.pounds, w.ounces);
    if (pounds > limit) {
        return {3, condition(status::kOverCapacity, reading::kOverCapacity)};
    }
    SCALEREADING r = condition(0, reading::kWeight);
    putWeight(r, w.format, w.pounds, w.ounces, pounds);
    return {w.format == format::kPounds ? 1 : 2, r};
}

std::optional<std::string> cLineDriver::ExchangeMessage(LONG pauseMs) {
    std::string got;
    if (const Answer a = Exchange(WeightCommand(), pauseMs, kReadChars, got);
        a != Answer::Received) {
        reportFailure(a);
        return std::nullopt;
    }
    // The answer joins what earlier exchanges left in the buffer. When no message is complete yet,
    // nothing is returned and no failure is reported here.
    AppendInput(got, static_cast<LONG>(got.size()));
    std::string message = NextMessage();
    if (message.empty()) {
        return std::nullopt;
    }
    return message;
}

void cLineDriver::ReadProtocol() {
    // A closed line reads as a read error through the exchange, never as the last weight.
    const auto message = ExchangeMessage(kPollPauseMs);
    if (!message) {
        return;
    }
    const ParsedAnswer parsed = Parse(*message);
    // An empty answer, a plain status or a format error leaves the last reading in place.
    if (parsed.result >= 1 && parsed.result <= 3 && parsed.reading) {
        M_GRP_WEIGHTREADING = *parsed.reading;
    }
}

void cLineDriver::IdentifyScale() {
    clearScaleReading(M_GRP_WEIGHTREADING);
    M_MODELIDENTIFIED = 0;
    if (M_COMMIO.IsOpen() == 0) {
        return;
    }
    ClearInput();
    const auto message = ExchangeMessage(kIdentifyPauseMs);
    if (!message) {
        return;
    }
    const ParsedAnswer parsed = Parse(*message);
    // An answer that does not fit gives 3. It differs from 0, which is set above before anything
    // has been received.
    if (!Identifies(parsed.result)) {
        clearScaleReading(M_GRP_WEIGHTREADING);
        M_MODELIDENTIFIED = 3;
        M_GRP_WEIGHTREADING.READINGCODE = reading::kIncorrectResponse;
        return;
    }
    if (parsed.reading) {
        M_GRP_WEIGHTREADING = *parsed.reading;
    }
    M_MODELIDENTIFIED = 1;
    // The code becomes kWeight even if the answer was a condition such as an overload; the flags
    // stored with that reading stay.
    M_GRP_WEIGHTREADING.READINGCODE = reading::kWeight;
    M_TIMERSIGNALINPROGRESS = 0;
}

std::string cGrisdaleDriver::NextMessage() {
    const std::string_view in = Input();
    size_t eot = std::string_view::npos;
    for (size_t i = 0; i < in.size(); ++i) {
        if (isNoParity(in[i], kEot)) {
            eot = i;
            break;
        }
    }
    if (eot == std::string_view::npos) {
        return {};
    }
    std::string message;
    // A lone EOT is how an overload arrives. The word stands in for a line, and
    // ParseGrisdaleAnswer tests for it first.
    if (eot == 0) {
        message = "OVERLOAD";
    } else if (eot + 1 >= kGrisdaleLine) {
        // Takes the 18 characters that end at EOT and drops what precedes them: with EOT at index
        // 20 the line starts at 3. A shorter line gives no message but is still discarded below.
        // The text is copied because in is only a view of the buffer.
        message = std::string(in.substr(eot + 1 - kGrisdaleLine, kGrisdaleLine));
    }
    DiscardInputThrough(static_cast<LONG>(eot + 2));
    return message;
}

std::string cVarnholtVQDriver::NextMessage() {
    return extractMessage(kStx, kCr, kVarnholtMessageChars);
}

void cVarnholtVQDriver::ZeroScale() {
    if (M_HASZEROCAPABILITY == 0) {
        return;
    }
    // The signal flag is up only while the command is sent; no reply is read here.
    M_TIMERSIGNALINPROGRESS = 1;
    sendZeroCommand();
    M_TIMERSIGNALINPROGRESS = 0;
}

}  // namespace qm::scale
