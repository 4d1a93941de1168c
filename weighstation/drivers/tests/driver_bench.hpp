#pragma once
// A scale driver on the bench: a simulated scale on a pseudo-terminal behind COM1, short read
// time-outs and no pauses, and the calls a poll makes.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/serial/port_names.hpp"
#include "tools/scalesim/scale_sim.hpp"
#include "weighstation/drivers/scale_driver.hpp"

namespace qm::scale::testing {

// Reads wait 150 ms for a first byte and end after 15 quiet ms; a read that waited 60 ms for
// nothing is "nothing received".
inline SerialTimings fastTimings() {
    return SerialTimings{.normal = {15, 0, 150, 0, 0}, .readBytes = 2010, .silenceMs = 60};
}

// A reply sent in two parts pauses between them well past the quiet time that ends the first
// read and well within the first-byte wait of the next, so a late-running reader or simulator
// still sees the first part alone and then the rest.
constexpr int kSplitPauseMs = 90;

class ScopedPauseHook {
  public:
    explicit ScopedPauseHook(PauseHook hook) : previous_(setPauseHook(std::move(hook))) {}
    ~ScopedPauseHook() { setPauseHook(std::move(previous_)); }
    ScopedPauseHook(const ScopedPauseHook&) = delete;
    ScopedPauseHook& operator=(const ScopedPauseHook&) = delete;

  private:
    PauseHook previous_;
};

class ScopedServiceLink {
  public:
    explicit ScopedServiceLink(ServiceLink& link) : previous_(useServiceLink(&link)) {}
    ~ScopedServiceLink() { useServiceLink(previous_); }
    ScopedServiceLink(const ScopedServiceLink&) = delete;
    ScopedServiceLink& operator=(const ScopedServiceLink&) = delete;

  private:
    ServiceLink* previous_;
};

inline serial::PortNames com1(const std::string& device) {
    serial::PortNames names;
    names.set(1, device);
    return names;
}

// The settings of slot `slot` on COM`port`.
inline GSS slotSettings(uint8_t slot, uint8_t port, uint32_t baud, uint8_t parity,
                        uint8_t byteSize) {
    GSS g{};
    g.VERSIONNO = 1;
    g.GROUPSIZE = sizeof(GSS);
    g.SCALENO = slot;
    g.SCALETITLE = "Shipping";
    g.PORTCODENO = port;
    g.BAUDRATE = baud;
    g.BYTESIZE = byteSize;
    g.PARITY = parity;
    g.STOPBIT = 0;
    return g;
}

struct Bench {
    scalesim::Simulator sim;
    serial::ScopedPortNames names;
    ScopedSerialTimings timings{fastTimings()};
    ScopedPauseHook pauses{[](int) {}};
    FixedServiceLink link;
    ScopedServiceLink useLink{link};

    explicit Bench(scalesim::Protocol p, scalesim::ScaleState s = {})
        : sim(p, s), names(com1(sim.portPath())) {}
};

// Slot 1 on COM1 with the driver's first line option and default baud rate; the result of
// OpenDriver.
inline BYTE openOnCom1(cScaleDriver& d) {
    d.AssignScaleNo(1);
    std::string text;
    BYTE parity = 0;
    BYTE byteSize = 8;
    d.FirstLineOption(text, parity, byteSize);
    const GSS g = slotSettings(1, 1, d.M_DEFAULTBAUD, parity, byteSize);
    return d.OpenDriver(&g, sizeof g);
}

// One poll's record (cleared first); delivered says whether ReadScale gave one.
inline SCALEREADING poll(cScaleDriver& d, bool* delivered = nullptr) {
    SCALEREADING r;
    clearScaleReading(r);
    const BYTE got = d.ReadScale(sizeof r, &r);
    if (delivered != nullptr) {
        *delivered = got != 0;
    }
    return r;
}

// Opens a driver on a scale in the given state (after the scripted answers) and checks how it
// was identified and what the next poll reports.
template <class Driver>
void expectIdentification(scalesim::Protocol protocol, const scalesim::ScaleState& state,
                          std::initializer_list<std::string> script, BYTE identified,
                          uint8_t readingCode) {
    Bench bench(protocol, state);
    for (const auto& answer : script) {
        bench.sim.script(answer);
    }
    Driver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_EQ(d.M_MODELIDENTIFIED, identified);
    EXPECT_EQ(d.M_TIMERSIGNALINPROGRESS, 1);
    EXPECT_EQ(poll(d).READINGCODE, readingCode);
}

// A driver that was reading and whose scale fell silent: the poll reports no answer.
template <class Driver>
void expectSilenceReported(scalesim::Protocol protocol, int pollsTolerated) {
    Bench bench(protocol, {.pounds = 1});
    Driver d;
    ASSERT_EQ(openOnCom1(d), 0);
    bench.sim.set({.condition = scalesim::Condition::Silent});
    for (int i = 0; i < pollsTolerated; ++i) {
        poll(d);
    }
    const SCALEREADING r = poll(d);
    EXPECT_EQ(r.READINGCODE, reading::kNoResponse);
    EXPECT_EQ(+r.SCALESTATUS, status::kReadError | status::kNoAnswer);
}

}  // namespace qm::scale::testing

// The short names the serial driver tests share: `using namespace qm::scale::testing::names;`.
namespace qm::scale::testing::names {
namespace scale = qm::scale;
namespace sim = qm::scalesim;
using testing::Bench;
using testing::openOnCom1;
using testing::poll;
}  // namespace qm::scale::testing::names
