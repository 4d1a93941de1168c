/*
 * Decodes the ten-character R358 weight frame and drives the serial scales that stream it. A frame
 * is parsed into flags, format and digit strings, turned into a reading record with one reading
 * code, and stored in M_GRP_WEIGHTREADING once it is settled. Polling adds what arrived to the
 * base class's input buffer and cuts whole frames out of it, so the newest settled frame wins.
 * Identification has to come first: it clears M_TIMERSIGNALINPROGRESS, which lets ReadScale take
 * readings.
 */
#include "weighstation/drivers/r358_drivers.hpp"

#include "weighstation/drivers/scale_text.hpp"

namespace qm::scale {

namespace {

constexpr size_t kStreamChars = 1000;
// Thirty whole frames; a read longer than this is dropped rather than parsed.
constexpr size_t kBacklogChars = 300;
constexpr size_t kIdentifyChars = 110;
constexpr LONG kIdentifyPauseMs = 200;
constexpr LONG kIdentifyBufferChars = 30;
constexpr size_t kMessageChars = 40;

// Status flags by the state in the low four bits; nothing for an invalid state.
std::optional<int32_t> stateFlags(uint8_t state) {
    // States 1, 2, 4, 13, 14 and 15 have no case of their own and end in default as a hardware
    // error, whereas 8 to 11 make the whole frame invalid.
    switch (state) {
        case 0:
            return status::kFrameWeight;
        case 3:
        case 12:
            return status::kUnsettled;
        case 5:
            return status::kOverCapacity;
        case 6:
            return status::kInitialZeroError;
        case 7:
            return status::kUnderZero;
        case 8:
        case 9:
        case 10:
        case 11:
            return std::nullopt;
        default:
            return status::kOtherHardware;
    }
}

std::string quarterOunces(char c) {
    switch (c) {
        case '1':
            return ".25";
        case '2':
            return ".50";
        case '3':
            return ".75";
        default:
            return ".00";
    }
}

}  // namespace

R358Frame ParseR358Frame(std::string_view frame) {
    R358Frame f;
    if (frame.size() < kR358FrameSize) {
        return f;
    }
    // The low four bits are the state and the next three the format; the top bit is masked off.
    // 0x20 is state 0 in kilograms, while 0x23 is state 3, unsettled, and its format is not looked
    // at.
    const auto statusByte = static_cast<uint8_t>(frame[1]);
    const auto flags = stateFlags(statusByte & 0x0F);
    if (!flags) {
        return f;
    }
    f.flags = *flags;
    // Weight characters are read in state 0 alone. Other accepted states still give a valid frame,
    // with format 0 and empty number strings.
    if ((statusByte & 0x0F) == 0) {
        const std::string_view chars = frame.substr(4, 5);
        switch ((statusByte >> 4) & 0x07) {
            case 2:
                f.format = format::kKilograms;
                f.weight = chars;
                break;
            case 3:
                f.format = format::kPoundsOunces;
                // A new string moved in: assigning the view into the empty string makes
                // GCC 12 at -O3 report a read of its unset buffer that cannot happen.
                f.weight = std::string(chars.substr(0, 2));
                // The last character is tenths of an ounce: "02054" gives 2 pounds and 05.4
                // ounces.
                f.ounces = std::string(chars.substr(2, 2)) + "." + chars[4];
                break;
            case 4:
                f.format = format::kGrams;
                f.weight = chars;
                break;
            case 5:
                f.format = format::kPoundsOunces;
                f.weight = std::string(chars.substr(0, 2));
                // Here the last character counts quarter ounces: "02052" gives 2 pounds and 05.50
                // ounces.
                f.ounces = std::string(chars.substr(2, 2)) + quarterOunces(chars[4]);
                break;
            default:
                // A fresh frame also drops the flags already set above.
                return R358Frame{};
        }
    }
    f.weight = genLib().CleanNumber(f.weight);
    f.ounces = genLib().CleanNumber(f.ounces);
    f.valid = true;
    return f;
}

std::optional<SCALEREADING> R358FrameToReading(std::string_view frame, double limit) {
    if (frame.size() != kR358FrameSize || frame[0] != kStx || frame[9] != kCr) {
        return std::nullopt;
    }
    const R358Frame f = ParseR358Frame(frame);
    if (!f.valid) {
        return std::nullopt;
    }
    const double pounds = ReadingToPounds(f.format, f.weight, f.ounces);
    SCALEREADING r;
    clearScaleReading(r);
    int32_t flags = f.flags;
    // The order is the precedence: a frame with several flags gets the code of the first match.
    // putWeight runs in the last branch alone, so the other codes leave the weight fields cleared.
    if ((flags & status::kHardwareErrors) != 0) {
        r.READINGCODE = reading::kHardwareError;
    } else if ((flags & status::kUnderZero) != 0) {
        r.READINGCODE = reading::kUnderZero;
    } else if ((flags & status::kOverCapacity) != 0) {
        r.READINGCODE = reading::kOverCapacity;
    } else if ((flags & status::kZero) != 0) {
        r.READINGCODE = reading::kZeroFlagged;
    } else if (pounds > limit) {
        // The scale itself reported no overload, so the flag is added to agree with the code. A
        // weight exactly at the limit still counts as a weight.
        flags |= status::kOverCapacity;
        r.READINGCODE = reading::kOverCapacity;
    } else {
        putWeight(r, f.format, f.weight, f.ounces, pounds);
        r.READINGCODE = reading::kWeight;
    }
    r.SCALESTATUS = flags;
    return r;
}

bool cR358FrameDriver::TakeFrame(std::string_view frame) {
    const auto r = R358FrameToReading(frame, M_OVERWEIGHTLIMIT);
    // Returning before the record is touched keeps the previous reading in place while the load
    // settles.
    if (!r || (r->SCALESTATUS & status::kUnsettled) != 0) {
        return false;
    }
    latchHardwareError(r->SCALESTATUS);
    M_GRP_WEIGHTREADING = *r;
    return true;
}

void cR358FrameDriver::ReadProtocol() {
    // A closed line reads as a read error through the exchange, never as the last weight.
    std::string got;
    // The scale streams unasked, so no command is sent and no pause is needed.
    const Answer a = Exchange("", 0, kStreamChars, got);
    if (a != Answer::Received) {
        reportFailure(a);
        return;
    }
    if (got.size() > kBacklogChars) {
        ClearInput();  // a backlog says nothing about the weight now
        return;
    }
    AppendInput(got, static_cast<LONG>(got.size()));
    // A whole frame has ten characters; a shorter rest waits in the buffer for the next poll.
    while (M_INPBUFFCHARCOUNT > 9) {
        const std::string message = extractMessage(kStx, kCr, kMessageChars);
        if (message.empty()) {
            break;
        }
        if (message.size() == kR358FrameSize) {
            TakeFrame(message);
        }
    }
}

void cR358FrameDriver::IdentifyScale() {
    clearScaleReading(M_GRP_WEIGHTREADING);
    M_MODELIDENTIFIED = 0;
    if (M_COMMIO.IsOpen() == 0) {
        return;
    }
    ClearInput();
    // Collects until more than 30 characters are buffered. Even if the stream was joined in
    // mid-frame, that much holds a complete frame. Silence or a read error ends the loop through
    // reportFailure.
    for (;;) {
        std::string got;
        const Answer a = Exchange("H\rH\rH\r", 0, kIdentifyChars, got);
        if (a != Answer::Received) {
            reportFailure(a);
            return;
        }
        AppendInput(got, static_cast<LONG>(got.size()));
        if (M_INPBUFFCHARCOUNT > kIdentifyBufferChars) {
            break;
        }
        Pause(kIdentifyPauseMs);
    }
    const std::string message = extractMessage(kStx, kCr, kMessageChars);
    if (message.size() != kR358FrameSize) {
        // 3 makes ReadScale report an incorrect response, as M_TIMERSIGNALINPROGRESS is still 1.
        M_MODELIDENTIFIED = 3;
        return;
    }
    if (TakeFrame(message)) {
        M_MODELIDENTIFIED = 1;
    }
    // An unsettled frame leaves the model unidentified but still starts normal polling. A latched
    // error keeps the flag at 1, so ReadScale repeats the error instead of taking readings.
    if (!anyLatchedError()) {
        M_TIMERSIGNALINPROGRESS = 0;
    }
}

}  // namespace qm::scale
