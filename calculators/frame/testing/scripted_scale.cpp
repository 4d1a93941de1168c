/*
 * Gives calculator tests a scale without hardware, in three ways: a scripted scale in the same
 * process, a filled scale area, and a second process that publishes. For the last,
 * PublisherProcess runs this same program again for one test and passes the path of a mark file in
 * the environment. The child calls stayWhilePublished once its data is out, which creates the
 * file; published() waits for that file, and the destructor ends the child. CalculatorRun supplies
 * the context in which a window runs.
 */
#include "calculators/frame/testing/scripted_scale.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/profile/profile.hpp"

extern char** environ;

namespace qm::calculators::testing {

ScriptedScale::ScriptedScale() {
    clearScaleReading(reading_);
    reading_.SCALENO = 1;
    reading_.ISCONNECTEDSCALE = 1;
    reading_.SCALEMODELDESCR = "KN R358";
    reading_.SCALETITLE = "Front desk";
    reading_.SCALEPROPERTIES = scale::property::kCanZero;
    readingCode(1);
}

// The shown text may be given apart from the number, for a display that differs from it; left
// empty, it is made with two decimals, so 2.5 shows as 2.50.
void ScriptedScale::weigh(double pounds, std::string shown) {
    if (shown.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", pounds);
        shown = text;
    }
    connected_ = true;
    reading_.ISCONNECTEDSCALE = 1;
    reading_.READINGCODE = scale::reading::kWeight;
    reading_.WEIGHTFORMATCODE = 1;
    reading_.POUNDSPARTREADING = shown;
    reading_.CONVERTEDDECIMALPOUNDS = pounds;
}

// Sets the number to 0 but leaves the pounds text of the last weighing as it was.
void ScriptedScale::readingCode(uint8_t code) {
    connected_ = true;
    reading_.ISCONNECTEDSCALE = 1;
    reading_.READINGCODE = code;
    reading_.CONVERTEDDECIMALPOUNDS = 0;
}

void ScriptedScale::goesAway(const std::string& device) {
    readingCode(scale::reading::kHardwareError);
    reading_.SCALESTATUS = scale::status::kReadError;
    scale::setAwayDevice(reading_, device);
}

// Only the flag changes; the scripted reading is kept, and the next weigh or readingCode connects
// the scale again.
void ScriptedScale::noScale() {
    connected_ = false;
}

// There is one scale, number 1. Any other number, a stopped service or no scale gives a cleared
// reading and false.
bool ScriptedScale::reading(common::BYTE n, SCALEREADING& out) {
    if (!running_ || !connected_ || n != 1) {
        clearScaleReading(out);
        return false;
    }
    out = reading_;
    return true;
}

// The text is recorded even when the service is not running, as "1005:text"; only the result tells
// the caller.
bool ScriptedScale::sendText(common::LONG programCode, std::string_view text) {
    texts.push_back(std::to_string(programCode) + ":" + std::string(text));
    return running_;
}

bool ScriptedScale::signal(common::LONG programCode, common::LONG code) {
    sentSignals.push_back(std::to_string(programCode) + ":" + std::to_string(code));
    return running_;
}

// The weight "none" stands for a service that is gone: the window handle is 0, the text is "0" and
// atof gives 0, while the scale itself stays listed as connected.
SCA publishedScaleArea(const std::string& weight, int32_t serviceWindow) {
    SCA a{};
    // Zeroes the whole block, padding too, before the text fields are cleared in their own way;
    // done later, it would wipe them.
    std::memset(static_cast<void*>(&a), 0, sizeof a);
    for (SCALEREADING& r : a.SCALEREADINGS) {
        clearScaleReading(r);
    }
    a.GSRM_SPARE6.clear();
    a.STEELYARDSHWND = weight == "none" ? 0 : serviceWindow;
    SCALEREADING& r = a.SCALEREADINGS[0];
    r.SCALENO = 1;
    r.ISCONNECTEDSCALE = 1;
    r.SCALEMODELDESCR = "KN R358";
    r.SCALETITLE = "Front desk";
    r.SCALEPROPERTIES = scale::property::kCanZero;
    r.READINGCODE = scale::reading::kWeight;
    r.WEIGHTFORMATCODE = 1;
    r.POUNDSPARTREADING = weight == "none" ? "0" : weight;
    r.CONVERTEDDECIMALPOUNDS = std::atof(weight.c_str());
    a.NUMBEROFCONNECTEDSCALES = 1;
    return a;
}

namespace {
constexpr const char* kPublishedMark = "QM_PUBLISHED_MARK";
}  // namespace

PublisherProcess::PublisherProcess(const std::string& test, const std::vector<std::string>& env) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter picks the one test, and the other flag lets it run even if it is marked disabled,
    // as a test meant only for this child can be.
    std::vector<std::string> args{self, "--gtest_also_run_disabled_tests",
                                  "--gtest_filter=" + test};
    std::vector<std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        vars.emplace_back(*e);
    }
    vars.insert(vars.end(), env.begin(), env.end());
    vars.push_back(std::string(kPublishedMark) + "=" + folder_.file("published"));
    // The pointers lead into the strings themselves, so args and vars must stay alive and
    // unchanged until the spawn. Both lists end with a null pointer, as posix_spawn requires.
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> p;
        for (auto& t : texts) {
            p.push_back(t.data());
        }
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(vars);
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0) {
        pid_ = pid;
    }
}

PublisherProcess::~PublisherProcess() {
    // The test matters: kill with -1 would signal every process this one may reach. Waiting
    // afterwards keeps the ended child from staying as a zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Looks for the mark file every 10 ms, for 20 seconds at most. False means that the child did not
// start, ended early or took too long.
bool PublisherProcess::published() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && !std::filesystem::exists(folder_.file("published"))) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            // waitpid has already collected the child, so its number may be used again; -1 keeps
            // the destructor from killing a stranger.
            pid_ = -1;  // ended before it published
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid_ > 0;
}

// To be called after publishing, since the mark file tells the parent that the data is there.
// Without the variable, as in an ordinary run, it returns at once.
void stayWhilePublished() {
    const char* mark = std::getenv(kPublishedMark);
    if (mark == nullptr) {
        return;
    }
    if (std::FILE* f = std::fopen(mark, "w")) {
        std::fclose(f);
    }
    // Ended by the test that started it; a test that never does leaves it a minute at most.
    for (int i = 0; i < 600; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

namespace {

// The temporary environment is set up before the folder is asked for, so that it can decide the
// answer. This runs while context_ is being initialised, so env_ must be declared before context_.
std::string settingsFolder(std::optional<testkit::TempEnv>& env, bool own) {
    if (own) {
        env.emplace();
    }
    const std::string folder = profile::QMINI_GETQMFOLDER();
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

CalculatorRun::CalculatorRun(bool ownFolders, std::vector<std::string> arguments)
    : context_("Calculator", settingsFolder(env_, ownFolders),
               rt::CommandLine("calculator", std::move(arguments))) {}

win::Level CalculatorRun::run(win::WindowManager& w) {
    return w.Run();
}

}  // namespace qm::calculators::testing
