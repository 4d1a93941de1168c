// A scale that goes away while it is being read: every serial driver reports a read error at
// the first poll after the line hung up or was closed, never the last weight again.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "weighstation/drivers/ktp_drivers.hpp"
#include "weighstation/drivers/line_drivers.hpp"
#include "weighstation/drivers/r358_drivers.hpp"
#include "weighstation/drivers/tests/driver_bench.hpp"

namespace scale = qm::scale;
namespace sim = qm::scalesim;
using scale::testing::Bench;
using scale::testing::openOnCom1;
using scale::testing::poll;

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

void expectReadError(const SCALEREADING& r, const char* what) {
    EXPECT_EQ(r.READINGCODE, scale::reading::kHardwareError) << what;
    EXPECT_EQ(r.SCALESTATUS & scale::status::kReadError, scale::status::kReadError) << what;
    EXPECT_EQ(r.CONVERTEDDECIMALPOUNDS, 0.0) << what;
    EXPECT_TRUE(r.POUNDSPARTREADING.blank()) << what;
}

}  // namespace

TEST(LostScaleLine, AHungUpLineIsAReadErrorAtTheNextPoll) {
    for (const Model& m : kModels) {
        Bench bench(m.protocol, {.pounds = 1.25});
        const auto d = m.make();
        ASSERT_EQ(openOnCom1(*d), 0) << m.name;
        ASSERT_EQ(poll(*d).CONVERTEDDECIMALPOUNDS, 1.25) << m.name;
        bench.sim.hangUp();
        expectReadError(poll(*d), m.name);
        expectReadError(poll(*d), m.name);  // and stays one
    }
}

TEST(LostScaleLine, AClosedLineIsAReadError) {
    for (const Model& m : kModels) {
        Bench bench(m.protocol, {.pounds = 2.5});
        const auto d = m.make();
        ASSERT_EQ(openOnCom1(*d), 0) << m.name;
        ASSERT_EQ(poll(*d).CONVERTEDDECIMALPOUNDS, 2.5) << m.name;
        d->M_COMMIO.Close();
        expectReadError(poll(*d), m.name);
    }
}
