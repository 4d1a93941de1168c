#pragma once
// Parcel scales that answer a short command with one line: Grisdale (a CR, answered by an
// 18-character line ending in EOT) and Varnholt VQ-Series ("H\r" or "L\r", answered by
// STX ... CR). Both run the same exchange (send, collect in the input buffer, cut one message,
// parse it); they differ in command, framing and parser.

#include <optional>
#include <string>
#include <string_view>

#include "weighstation/drivers/scale_driver.hpp"

namespace qm::scale {

struct ParsedAnswer {
    int result = 0;
    std::optional<SCALEREADING> reading;
};

// Results: 1 pounds reading, 2 kilograms reading, 3 a condition (overload, negative, above
// the limit), 5 to 11 format errors.
ParsedAnswer ParseGrisdaleAnswer(std::string_view answer, double overweightLimit);
// Results: 0 empty or plain status, 1 pounds reading, 2 pounds and ounces reading, 3 a
// condition, 5 to 10 format errors.
ParsedAnswer ParseVarnholtAnswer(std::string_view answer, double overweightLimit);

class cLineDriver : public cScaleDriver {
  public:
    void IdentifyScale() override;
    void ReadProtocol() override;

  protected:
    using cScaleDriver::cScaleDriver;
    virtual std::string_view WeightCommand() const = 0;
    // The next whole message of the input buffer; empty when none is complete.
    virtual std::string NextMessage() = 0;
    virtual ParsedAnswer Parse(std::string_view message) const = 0;
    // The results that identify the model.
    virtual bool Identifies(int result) const = 0;

  private:
    // The message of one exchange; empty (the failure reported) when there is none.
    std::optional<std::string> ExchangeMessage(LONG pauseMs);
};

class cGrisdaleDriver : public cLineDriver {
  public:
    cGrisdaleDriver() : cLineDriver(classes::kGrisdale) {}

  protected:
    std::string_view WeightCommand() const override { return "\r"; }
    std::string NextMessage() override;
    ParsedAnswer Parse(std::string_view message) const override {
        return ParseGrisdaleAnswer(message, M_OVERWEIGHTLIMIT);
    }
    bool Identifies(int result) const override { return result >= 1 && result <= 3; }
};

class cVarnholtVQDriver : public cLineDriver {
  public:
    cVarnholtVQDriver() : cLineDriver(classes::kVarnholt) {}
    void ZeroScale() override;

  protected:
    std::string_view WeightCommand() const override { return precisionMode() ? "H\r" : "L\r"; }
    std::string NextMessage() override;
    ParsedAnswer Parse(std::string_view message) const override {
        return ParseVarnholtAnswer(message, M_OVERWEIGHTLIMIT);
    }
    bool Identifies(int result) const override { return result >= 0 && result <= 3; }
};

}  // namespace qm::scale
