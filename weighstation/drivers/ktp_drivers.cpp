/*
 * Drives scales that answer one-letter commands with framed replies, and turns the replies into
 * readings and latched hardware errors. SplitReply cuts a reply into its weight and status parts,
 * ParseStatus maps the status bytes to flags, and ParseWeight joins the weight text with those
 * flags in one SCALEREADING. The driver methods hand the status to TakeStatus before any weight is
 * parsed, because identification and error latching rest on the status alone. IdentifyScale judges
 * replies exactly as one exchange delivers them, while ReadProtocol goes through the input buffer.
 * The two drivers run the same methods and differ in their KtpRules row.
 */
#include "weighstation/drivers/ktp_drivers.hpp"

#include <mutex>
#include <utility>

#include "platform/runtime/text.hpp"
#include "weighstation/drivers/scale_text.hpp"

namespace qm::scale {

namespace ktp {

namespace {

// One row per status byte: bit[n] is the flag for bit n of that byte, and a 0 entry means the bit
// is ignored.
struct ByteFlags {
    int32_t bit[4];
};
constexpr ByteFlags kStatusFlags[] = {
    {{status::kScaleState, status::kZero, status::kFirmwareError, status::kFirmwareError}},
    {{status::kUnderZero, status::kOverCapacity, status::kFirmwareError,
      status::kCalibrationError}},
    {{0, 0, 0, status::kInitialZeroError}},
};

// Bits 4 and 5 must both be set, as in '0' to '?' (0x30 to 0x3F). Bits 6 and 7 are not looked at,
// so a parity bit does not spoil the byte.
bool validStatusByte(char c) {
    return (static_cast<uint8_t>(c) & 0x30) == 0x30;
}

}  // namespace

Reply SplitReply(std::string_view m) {
    Reply r;
    const size_t n = m.size();
    if (n < 3 || m[0] != kLf || m[n - 1] != kEtx || m[n - 2] != kCr) {
        return r;
    }
    // Must come before the search below, which would take LF ? CR ETX for a status reply because
    // its LF is at index 0.
    if (n == 4 && m[1] == '?') {
        r.kind = ReplyKind::UnknownCommand;
        return r;
    }
    // The status part's LF lies 2 to 5 characters before the end (positions n-2 to n-5).
    size_t p = 0;
    // pos is the index just after the candidate LF. In LF "5LB" CR LF "00" CR ETX, n is 10 and the
    // search runs from 8 down to 5; it stops at 6, since the second LF is at index 5.
    for (size_t pos = n - 2; pos >= 1 && pos + 5 >= n; --pos) {
        if (m[pos - 1] == kLf) {
            p = pos;
            break;
        }
    }
    if (p == 0) {
        return r;
    }
    r.statusPart = std::string(m.substr(p - 1));
    // The LF found is the first character of the message, so no weight precedes the status.
    if (p == 1) {
        r.kind = ReplyKind::Status;
        return r;
    }
    // A weight part must close with its own CR right before the status LF. A reply without it is
    // returned as Invalid, with the status part emptied so that nobody uses half a reply.
    if (p < 3 || m[p - 2] != kCr) {
        r.statusPart.clear();
        return r;
    }
    r.kind = ReplyKind::Weight;
    r.weightPart = std::string(m.substr(0, p - 1));
    return r;
}

Status ParseStatus(std::string_view s) {
    Status out;
    if (s.empty() || s[0] != kLf) {
        return out;
    }
    int count = 0;
    // The place of CR and ETX decides the number of status bytes: two when CR is at index 3, three
    // when it is at index 4.
    if (s.size() >= 5 && s[3] == kCr && s[4] == kEtx) {
        count = 2;
    } else if (s.size() >= 6 && s[4] == kCr && s[5] == kEtx) {
        count = 3;
    } else {
        return out;
    }
    for (int i = 0; i < count; ++i) {
        const char b = s[static_cast<size_t>(i) + 1];
        // One bad byte voids the whole status: a fresh Status with count 0 is returned and flags
        // gathered from earlier bytes are dropped.
        if (!validStatusByte(b)) {
            return Status{};
        }
        for (int bit = 0; bit < 4; ++bit) {
            // Example: the bytes "12" (0x31, 0x32) give kScaleState from bit 0 of the first and
            // kOverCapacity from bit 1 of the second.
            if ((static_cast<uint8_t>(b) & (1u << bit)) != 0) {
                out.flags |= kStatusFlags[i].bit[bit];
            }
        }
    }
    out.count = count;
    return out;
}

std::optional<SCALEREADING> ParseWeight(std::string_view part, int32_t flags,
                                        double overweightLimit, bool minusIsUnderZero) {
    if (part.empty() || part[0] != kLf) {
        return std::nullopt;
    }
    size_t cr = std::string_view::npos;
    for (size_t i = 1; i < part.size(); ++i) {
        // The high bit is masked off so that a CR carrying a parity bit still ends the text.
        if ((static_cast<uint8_t>(part[i]) & 0x7F) == kCr) {
            cr = i;
            break;
        }
    }
    if (cr == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string text = rt::upper(part.substr(1, cr - 1));
    uint8_t fmt = 0;
    std::string pounds;
    std::string ounces;
    // "LB " with a blank after it means that ounces follow. In "2LB 3.4OZ" it is found at 1, so
    // pounds come from "2L" and ounces from "3.4OZ". "LB" at the very end means pounds alone;
    // other text leaves fmt at 0 and yields no weight.
    if (const size_t at = text.find("LB "); at != std::string::npos) {
        fmt = format::kPoundsOunces;
        pounds = text.substr(0, at + 1);
        ounces = text.substr(at + 3);
    } else if (text.ends_with("LB")) {
        fmt = format::kPounds;
        pounds = text;
    }
    pounds = genLib().NumericChars(pounds);
    ounces = genLib().NumericChars(ounces);
    const double converted = ReadingToPounds(fmt, pounds, ounces);

    SCALEREADING r;
    clearScaleReading(r);
    bool flagged = true;
    // The order sets the priority: hardware errors hide under zero, which hides over capacity. Any
    // of these keeps the weight out of the reading. The zero flag does not, so a readable weight
    // replaces kZeroFlagged with kWeight below.
    if ((flags &
         (status::kFirmwareError | status::kCalibrationError | status::kInitialZeroError)) != 0) {
        r.READINGCODE = reading::kHardwareError;
    } else if ((flags & status::kUnderZero) != 0) {
        r.READINGCODE = reading::kUnderZero;
    } else if ((flags & status::kOverCapacity) != 0) {
        r.READINGCODE = reading::kOverCapacity;
    } else {
        flagged = false;
        if ((flags & status::kZero) != 0) {
            r.READINGCODE = reading::kZeroFlagged;
        }
    }
    // flags is a local copy, so an under zero found from the minus sign reaches SCALESTATUS but
    // not the latching, which TakeStatus has done before from the status bytes.
    if (!flagged && minusIsUnderZero && text.find('-') != std::string::npos) {
        flags |= status::kUnderZero;
        r.READINGCODE = reading::kUnderZero;
        flagged = true;
    }
    // The limit itself is still accepted; only a weight above it counts as over capacity.
    if (!flagged && converted > overweightLimit) {
        flags |= status::kOverCapacity;
        r.READINGCODE = reading::kOverCapacity;
        flagged = true;
    }
    if (!flagged && fmt != 0) {
        putWeight(r, fmt, pounds, ounces, converted);
        r.READINGCODE = reading::kWeight;
    }
    r.SCALESTATUS = flags;
    return r;
}

}  // namespace ktp

namespace {

constexpr int32_t kLatchableAll =
    status::kInitialZeroError | status::kCalibrationError | status::kFirmwareError;

// The drivers keep a reference to their row, so both rows must outlive them; as namespace
// constants they do.
constexpr KtpRules kKtpRules{
    .pollPauseMs = 10,
    .pollChars = 220,
    .toleratesOneSilence = true,
    .underZeroLatches = true,
    .minusIsUnderZero = true,
    .identifiesByIdentityReply = false,
    .zeroLatches = kLatchableAll,
};
// Here kInitialZeroError is left out of zeroLatches, so a zeroing that reports it does not latch
// it, while polling and identification still can.
constexpr KtpRules kR465Rules{
    .pollPauseMs = 0,
    .pollChars = 110,
    .toleratesOneSilence = false,
    .underZeroLatches = false,
    .minusIsUnderZero = false,
    .identifiesByIdentityReply = true,
    .zeroLatches = status::kCalibrationError | status::kFirmwareError,
};

constexpr size_t kMessageChars = 60;
constexpr size_t kIdentifyChars = 110;
constexpr LONG kIdentifyPauseMs = 200;

struct Wizard {
    std::mutex lock;
    CalibrationWizard wizard;
};
// Built on first use, so a wizard can be installed during static initialization of another source
// file.
Wizard& wizard() {
    static Wizard w;
    return w;
}

}  // namespace

CalibrationWizard setCalibrationWizard(CalibrationWizard w) {
    std::lock_guard guard(wizard().lock);
    // Returns the wizard installed before, which lets a caller put it back later.
    return std::exchange(wizard().wizard, std::move(w));
}

cKestrelonKTPDriver::cKestrelonKTPDriver() : cKtpFrameDriver(classes::kKestrelonKtp, kKtpRules) {}

cKestrelonR465Driver::cKestrelonR465Driver()
    : cKtpFrameDriver(classes::kKestrelonR465, kR465Rules) {}

// Writes flags and the driver's state only when the status is valid; on false all of them are
// untouched. latchable limits which errors this call may latch.
bool cKtpFrameDriver::TakeStatus(const ktp::Reply& reply, int32_t latchable, int32_t& flags) {
    if (reply.kind != ktp::ReplyKind::Status && reply.kind != ktp::ReplyKind::Weight) {
        return false;
    }
    const ktp::Status s = ktp::ParseStatus(reply.statusPart);
    if (s.count == 0) {
        return false;
    }
    flags = s.flags;
    M_MODELIDENTIFIED = 2;
    M_GRP_WEIGHTREADING.READINGCODE = reading::kWeight;
    int32_t latch = flags;
    // Under zero adds the initial zero error to the latch only, not to the flags handed back, and
    // the latchable mask still applies to it.
    if (rules_.underZeroLatches && (flags & status::kUnderZero) != 0) {
        latch |= status::kInitialZeroError;
    }
    latchHardwareError(latch & latchable);
    return true;
}

void cKtpFrameDriver::WrongDevice() {
    M_MODELIDENTIFIED = 3;
    M_GRP_WEIGHTREADING.READINGCODE = reading::kIncorrectResponse;
}

void cKtpFrameDriver::ReadProtocol() {
    // A closed line reads as a read error through the exchange, never as the last weight.
    std::string got;
    const Answer a = Exchange(WeightCommand(), rules_.pollPauseMs, rules_.pollChars, got);
    if (a == Answer::NoAnswer && rules_.toleratesOneSilence) {
        // The first silence leaves the reading as it was. The count returns to 0 further down only
        // after a complete message, so a fragment between two silences does not reset it.
        if (++M_TIMEOUTCOUNT >= 2) {
            clearScaleReading(M_GRP_WEIGHTREADING);
            M_GRP_WEIGHTREADING.READINGCODE = reading::kNoResponse;
            M_GRP_WEIGHTREADING.SCALESTATUS = status::kNoAnswer;
        }
        return;
    }
    if (a != Answer::Received) {
        reportFailure(a);
        return;
    }
    AppendInput(got, static_cast<LONG>(got.size()));
    const std::string message = extractMessage(kLf, kEtx, kMessageChars);
    if (message.empty()) {
        return;
    }
    M_TIMEOUTCOUNT = 0;
    const ktp::Reply reply = ktp::SplitReply(message);
    int32_t flags = 0;
    // TakeStatus runs first so that a reply with status alone still identifies the scale and
    // latches its errors. ParseWeight then needs a Weight reply, whose part is sure to start with
    // LF and end with CR.
    if (!TakeStatus(reply, kLatchableAll, flags) || reply.kind != ktp::ReplyKind::Weight) {
        return;
    }
    if (auto r =
            ktp::ParseWeight(reply.weightPart, flags, M_OVERWEIGHTLIMIT, rules_.minusIsUnderZero)) {
        M_GRP_WEIGHTREADING = *r;
    }
}

bool cKtpFrameDriver::IdentifiedByIdentityReply() {
    std::string got;
    if (const Answer a = Exchange("S\r", kIdentifyPauseMs, kIdentifyChars, got);
        a != Answer::Received) {
        reportFailure(a);
        return false;
    }
    int32_t flags = 0;
    const ktp::Reply status = ktp::SplitReply(got);
    if (status.kind != ktp::ReplyKind::Status || !TakeStatus(status, kLatchableAll, flags)) {
        WrongDevice();
        return false;
    }
    if (const Answer a = Exchange("A\r", kIdentifyPauseMs, kIdentifyChars, got);
        a != Answer::Received) {
        reportFailure(a);
        return false;
    }
    // LF, "R465" ... LF "KG9T" and six more characters, CR, ETX.
    const size_t n = got.size();
    // The tail LF, "KG9T", six characters, CR, ETX is 13 long, hence the offsets n-13 and n-12.
    // With LF "R465" in front, the shortest reply that passes has 18 characters: the second LF is
    // at 5 and "KG9T" at 6 to 9.
    const bool framed = n >= 13 && got[0] == kLf && got[n - 1] == kEtx && got[n - 2] == kCr;
    if (!framed || got[n - 13] != kLf || rt::upper(got.substr(n - 12, 4)) != "KG9T" ||
        got.substr(1, 4) != "R465") {
        WrongDevice();
        return false;
    }
    // Replaces the 2 that TakeStatus set: the model is now known from its identity, not just from
    // a valid status.
    M_MODELIDENTIFIED = 1;
    M_GRP_WEIGHTREADING.READINGCODE = reading::kWeight;
    return true;
}

void cKtpFrameDriver::IdentifyScale() {
    clearScaleReading(M_GRP_WEIGHTREADING);
    M_MODELIDENTIFIED = 0;
    if (M_COMMIO.IsOpen() == 0) {
        return;
    }
    ClearInput();
    if (rules_.identifiesByIdentityReply) {
        if (!IdentifiedByIdentityReply()) {
            return;
        }
    } else {
        std::string got;
        if (const Answer a = Exchange(WeightCommand(), kIdentifyPauseMs, kIdentifyChars, got);
            a != Answer::Received) {
            reportFailure(a);
            return;
        }
        int32_t flags = 0;
        const ktp::Reply weight = ktp::SplitReply(got);
        if (weight.kind != ktp::ReplyKind::Weight || !TakeStatus(weight, kLatchableAll, flags)) {
            WrongDevice();
            return;
        }
        if (const Answer a = Exchange("A\r", kIdentifyPauseMs, kIdentifyChars, got);
            a != Answer::Received) {
            reportFailure(a);
            return;
        }
        // A scale of this family must reject "A\r" with the unknown-command reply. Any other reply
        // means a different device, even though its weight reply was valid.
        if (ktp::SplitReply(got).kind != ktp::ReplyKind::UnknownCommand) {
            WrongDevice();
            return;
        }
    }
    // A latched error keeps the signal flag as it was, so a scale that answers correctly but
    // reports a hardware fault does not clear it.
    if (!anyLatchedError()) {
        M_TIMERSIGNALINPROGRESS = 0;
    }
}

void cKtpFrameDriver::ZeroScale() {
    if (M_HASZEROCAPABILITY == 0) {
        return;
    }
    M_TIMERSIGNALINPROGRESS = 1;
    sendZeroCommand();
    std::string got;
    // Asks for the status after the zero command, so that errors raised by the zeroing are
    // latched, limited to those in zeroLatches. A reply of another kind is ignored.
    if (const Answer a = Exchange("S\r", 0, kIdentifyChars, got); a != Answer::Received) {
        reportFailure(a);
        return;
    }
    const ktp::Reply reply = ktp::SplitReply(got);
    int32_t flags = 0;
    if (reply.kind == ktp::ReplyKind::Status) {
        TakeStatus(reply, rules_.zeroLatches, flags);
    }
    M_COMMIO.Flush();
    if (!anyLatchedError()) {
        M_TIMERSIGNALINPROGRESS = 0;
    }
}

void cKtpFrameDriver::Calibrate() {
    if (M_HASCALIBRATECAPABILITY == 0) {
        return;
    }
    CalibrationWizard run;
    {
        // The wizard is copied under the lock and run after its release. It may therefore take
        // long or call setCalibrationWizard itself, which would deadlock if the mutex were still
        // held.
        std::lock_guard guard(wizard().lock);
        run = wizard().wizard;
    }
    M_CALIBRATIONINPROGRESS = 1;
    if (run) {
        run(*this);
    }
    M_CALIBRATIONINPROGRESS = 0;
}

}  // namespace qm::scale
