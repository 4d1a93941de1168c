#include "common/single_instance.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/os/window_port.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

using qm::common::cSingleInstance;

namespace {

constexpr const char* kName = "__$$$-NewTariffDeskWindow-$$$__";

// A headless desktop for the test's life.
struct Desktop {
    std::shared_ptr<qm::os::HeadlessWindows> windows = std::make_shared<qm::os::HeadlessWindows>();
    std::shared_ptr<qm::os::WindowPort> previous = qm::os::setWindowPort(windows);
    ~Desktop() { qm::os::setWindowPort(previous); }
};

bool eventually(const std::function<bool()>& f) {
    for (int i = 0; i < 200; ++i) {
        if (f()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(SingleInstance, ASecondStartHandsOverToTheFirstAndEnds) {
    qm::testkit::TempEnv env;
    Desktop d;
    const auto window = d.windows->create({0, 0, 400, 300});
    const auto other = d.windows->create({0, 0, 50, 50});
    d.windows->show(window, qm::os::show::kMinimize);
    d.windows->setForeground(other);
    cSingleInstance first;
    ASSERT_EQ(first.Check(kName, window, 1), 1);
    EXPECT_NE(first.M_MUTEXHANDLE, 0);
    EXPECT_EQ(d.windows->property(d.windows->desktop(), kName), window);
    // The second start is another process of the same user.
    env.set("QM_INSTANCE_NAME", std::string(kName));
    env.set("QM_BRING_TO_FRONT", std::string("1"));
    EXPECT_EQ(qm::testkit::runSelf("SingleInstanceChild.DISABLED_SecondStartStops"), 0);
    EXPECT_TRUE(eventually([&] { return d.windows->foreground() == window; }));
    EXPECT_FALSE(d.windows->isIconic(window));
    // The first instance still holds the name and its property.
    EXPECT_EQ(d.windows->property(d.windows->desktop(), kName), window);
    EXPECT_EQ(qm::testkit::runSelf("SingleInstanceChild.DISABLED_SecondStartStops"), 0);
}

TEST(SingleInstance, WithoutBringToFrontNoWindowChanges) {
    qm::testkit::TempEnv env;
    Desktop d;
    const auto window = d.windows->create({});
    const auto other = d.windows->create({});
    d.windows->show(window, qm::os::show::kMinimize);
    d.windows->setForeground(other);
    cSingleInstance first;
    ASSERT_EQ(first.Check(kName, window, 1), 1);
    cSingleInstance second;  // a second window of the same process counts the same
    EXPECT_EQ(second.Check(kName, 999, 0), 0);
    EXPECT_EQ(second.M_MUTEXHANDLE, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(d.windows->foreground(), other);
    EXPECT_TRUE(d.windows->isIconic(window));
    second.Destruct();  // owns nothing, so it leaves the first alone
    EXPECT_EQ(d.windows->property(d.windows->desktop(), kName), window);
    cSingleInstance third;
    EXPECT_EQ(third.Check(kName, 5, 1), 0);
    EXPECT_TRUE(eventually([&] { return d.windows->foreground() == window; }));
}

TEST(SingleInstance, AfterTheFirstEndsANewStartIsFirst) {
    qm::testkit::TempEnv env;
    Desktop d;
    {
        cSingleInstance first;
        ASSERT_EQ(first.Check(kName, 1, 1), 1);
    }
    EXPECT_EQ(d.windows->property(d.windows->desktop(), kName), 0);
    cSingleInstance again;
    EXPECT_EQ(again.Check(kName, 2, 1), 1);
    // Two names guard independently.
    cSingleInstance window;
    EXPECT_EQ(window.Check("__$$$-SelectNsaAccountWindow-$$$__", 3, 1), 1);
}

TEST(SingleInstance, ALockThatCannotBeTakenIsShownAndTheProgramGoesOn) {
    qm::testkit::TempEnv env;
    Desktop d;
    // A runtime folder that others may enter is refused, and no private one can be made in
    // its place (a file lies where the cache folder should be), so no mutex can be made.
    std::filesystem::create_directories(env.runtime());
    std::filesystem::permissions(env.runtime(), std::filesystem::perms::all);
    qm::testkit::writeFile(env.path("cache"), "");
    qm::rt::HookRecorder rec;
    cSingleInstance guard;
    EXPECT_EQ(guard.Check(kName, 1, 1), 1);
    EXPECT_EQ(guard.M_MUTEXHANDLE, 0);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_NE(rec.messages()[0].text.find(kName), std::string::npos);
    EXPECT_NE(rec.messages()[0].text.find("Access Denied (5)"), std::string::npos);
    EXPECT_FALSE(rec.debugLines().empty());
}

TEST(SingleInstanceChild, DISABLED_SecondStartStops) {
    const char* name = std::getenv("QM_INSTANCE_NAME");
    ASSERT_NE(name, nullptr);
    cSingleInstance second;
    EXPECT_EQ(second.Check(name, 0, std::atoi(std::getenv("QM_BRING_TO_FRONT"))), 0);
    EXPECT_EQ(second.M_MUTEXHANDLE, 0);
}
