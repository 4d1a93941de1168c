// A scale that goes away while it is being read: every serial driver reports a read error at
// the first poll after the line hung up or was closed, never the last weight again.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "weighstation/drivers/ktp_drivers.hpp"
#include "weighstation/drivers/line_drivers.hpp"
#include "weighstation/drivers/r358_drivers.hpp"
#include "weighstation/drivers/tests/driver_bench.hpp"

using namespace qm::scale::testing::names;

namespace {

struct Model {
    const char* name;
    sim::Protocol protocol;
    std::function<std::unique_ptr<scale::cScaleDriver>()> make;
};

template <class D>
std::unique_ptr<scale::cScaleDriver> driver() {
    return std::make_unique<D>();
}

const Model kModels[] = {
    {"KTP-9", sim::Protocol::Ktp9, driver<scale::cKestrelonKTPDriver>},
    {"R465", sim::Protocol::R465, driver<scale::cKestrelonR465Driver>},
    {"Grisdale", sim::Protocol::Grisdale, driver<scale::cGrisdaleDriver>},
    {"Varnholt", sim::Protocol::Varnholt, driver<scale::cVarnholtVQDriver>},
    {"R358", sim::Protocol::R358, driver<scale::cKestrelonR358Driver>},
};

// How the line goes away under a driver that has just read a weight.
struct Loss {
    const char* name;
    std::function<void(Bench&, scale::cScaleDriver&)> lose;
};

const Loss kLosses[] = {
    {"hung up", [](Bench& b, scale::cScaleDriver&) { b.sim.hangUp(); }},
    {"closed", [](Bench&, scale::cScaleDriver& d) { d.M_COMMIO.Close(); }},
};

void expectReadError(const SCALEREADING& r, const std::string& what) {
    EXPECT_EQ(r.READINGCODE, scale::reading::kHardwareError) << what;
    EXPECT_EQ(r.SCALESTATUS & scale::status::kReadError, scale::status::kReadError) << what;
    EXPECT_EQ(+r.CONVERTEDDECIMALPOUNDS, 0.0) << what;
    EXPECT_TRUE(r.POUNDSPARTREADING.blank()) << what;
}

}  // namespace

TEST(LostScaleLine, ALostLineIsAReadErrorAtTheNextPoll) {
    for (const Loss& loss : kLosses) {
        for (const Model& m : kModels) {
            const std::string what = std::string(m.name) + ", line " + loss.name;
            Bench bench(m.protocol, {.pounds = 1.25});
            const auto d = m.make();
            ASSERT_EQ(openOnCom1(*d), 0) << what;
            ASSERT_EQ(+poll(*d).CONVERTEDDECIMALPOUNDS, 1.25) << what;
            loss.lose(bench, *d);
            expectReadError(poll(*d), what);
            EXPECT_TRUE(d->IsAway()) << what;
        }
    }
}

TEST(LostScaleLine, AScaleThatWentAwayIsNamedTriedAgainAtEveryPollAndTakenUpWhenItAnswers) {
    for (const Model& m : kModels) {
        const std::string what = m.name;
        auto bench = std::make_unique<Bench>(m.protocol, sim::ScaleState{.pounds = 1.25});
        const std::string device = bench->sim.portPath();
        const auto d = m.make();
        ASSERT_EQ(openOnCom1(*d), 0) << what;
        ASSERT_EQ(+poll(*d).CONVERTEDDECIMALPOUNDS, 1.25) << what;
        bench->sim.hangUp();
        for (int i = 0; i < 3; ++i) {
            const SCALEREADING r = poll(*d);
            expectReadError(r, what);
            EXPECT_TRUE(scale::isAway(r)) << what;
            EXPECT_EQ(scale::awayDevice(r), device) << what;
        }
        // Its set-up stays for the dialog and the settings file.
        EXPECT_EQ(d->CurrentPort(), 1) << what;
        EXPECT_FALSE(d->PortSettingsText().blank()) << what;
        // The scale comes back behind the same port.
        bench.reset();
        Bench back(m.protocol, {.pounds = 2.5});
        EXPECT_DOUBLE_EQ(poll(*d).CONVERTEDDECIMALPOUNDS, 2.5) << what;
        EXPECT_FALSE(d->IsAway()) << what;
        EXPECT_DOUBLE_EQ(poll(*d).CONVERTEDDECIMALPOUNDS, 2.5) << what;
    }
}

TEST(LostScaleLine, AResetReopensThePortWhateverStateTheScaleIsIn) {
    // A negative reading latches the initial zero error of the KTP-9; zeroing the scale and
    // the Reset that follows it bring it back to reading.
    Bench bench(sim::Protocol::Ktp9, {.pounds = 1.0, .condition = sim::Condition::Negative});
    scale::cKestrelonKTPDriver d;
    ASSERT_EQ(openOnCom1(d), 0);
    EXPECT_EQ(poll(d).READINGCODE, scale::reading::kHardwareError);
    d.ZeroScale();
    d.RequestReopen();
    const SCALEREADING r = poll(d);
    EXPECT_EQ(r.READINGCODE, scale::reading::kWeight);
    EXPECT_EQ(r.SCALESTATUS & scale::status::kZero, scale::status::kZero);
    EXPECT_EQ(d.HasHardwareError(), 0);
    // A Reset while the scale reads below zero takes it back to the same state, never to one
    // that only a new connection clears.
    bench.sim.set({.pounds = 1.0, .condition = sim::Condition::Negative});
    poll(d);
    d.RequestReopen();
    poll(d);
    bench.sim.set({.pounds = 0.5});
    d.RequestReopen();
    EXPECT_DOUBLE_EQ(poll(d).CONVERTEDDECIMALPOUNDS, 0.5);
}
