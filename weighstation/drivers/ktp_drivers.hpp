#pragma once
// The KTP-9 command protocol of Kestrelon scales: the scale stays silent until it gets a
// one-letter command ("W\r" weight, "H\r" high-resolution weight, "S\r" status, "Z\r" zero,
// "A\r" identity) and answers with one reply framed by LF ... CR ETX. cKestrelonKTPDriver
// (R461, R400-Series, R500-Series) and cKestrelonR465Driver share the frame; how they differ
// is a row of KtpRules.

#include <functional>
#include <string>
#include <string_view>

#include "weighstation/drivers/scale_driver.hpp"

namespace qm::scale {

namespace ktp {

enum class ReplyKind { Invalid, UnknownCommand, Status, Weight };

struct Reply {
    ReplyKind kind = ReplyKind::Invalid;
    std::string weightPart;  // LF, weight text, CR (weight replies)
    std::string statusPart;  // LF, the status bytes, CR, ETX
};

// Tells a reply's kind and cuts it into its parts.
Reply SplitReply(std::string_view message);

struct Status {
    int count = 0;  // status bytes, 0 when the status part is invalid
    int32_t flags = 0;
};
Status ParseStatus(std::string_view statusPart);

// The reading of a weight part with the flags of its status; nothing when the part has no
// weight text. minusIsUnderZero: a "-" in the text makes the reading "under zero".
std::optional<SCALEREADING> ParseWeight(std::string_view weightPart, int32_t flags,
                                        double overweightLimit, bool minusIsUnderZero);

}  // namespace ktp

struct KtpRules {
    LONG pollPauseMs;
    size_t pollChars;
    // A single poll without an answer keeps the last reading; only the second in a row reports
    // it (and without the read-error flag).
    bool toleratesOneSilence;
    // Status flag 4 (under zero) latches the initial zero error.
    bool underZeroLatches;
    bool minusIsUnderZero;
    // Identification by the unknown-command reply to "A\r" after a weight, or by the R465's
    // identity reply after a status.
    bool identifiesByIdentityReply;
    // The hardware errors a zeroing may latch.
    int32_t zeroLatches;
};

// The calibration wizard that Calibrate runs with the driver (the program installs it).
using CalibrationWizard = std::function<void(cScaleDriver& driver)>;
CalibrationWizard setCalibrationWizard(CalibrationWizard wizard);

class cKtpFrameDriver : public cScaleDriver {
  public:
    void IdentifyScale() override;
    void ReadProtocol() override;
    void ZeroScale() override;
    void Calibrate() override;

  protected:
    cKtpFrameDriver(const DriverClass& row, const KtpRules& rules)
        : cScaleDriver(row), rules_(rules) {}

  private:
    std::string_view WeightCommand() const { return precisionMode() ? "H\r" : "W\r"; }
    // A valid status: identified by status, reading code 4, errors latched; false otherwise.
    bool TakeStatus(const ktp::Reply& reply, int32_t latchable, int32_t& flags);
    bool IdentifiedByIdentityReply();
    void WrongDevice();
    const KtpRules& rules_;
};

class cKestrelonKTPDriver : public cKtpFrameDriver {
  public:
    cKestrelonKTPDriver();
};

class cKestrelonR465Driver : public cKtpFrameDriver {
  public:
    cKestrelonR465Driver();
};

}  // namespace qm::scale
