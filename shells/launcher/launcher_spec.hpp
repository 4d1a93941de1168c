#pragma once
// The launchers: one program built twice, AlmanacStarter and ConciergeStarter, each with the
// constants of the shell it starts.

#include <cstdint>
#include <string_view>

namespace qm::shells::launcher {

struct LauncherSpec {
    std::string_view name;         // the launcher's own program name
    int32_t programCode;           // of the shell it starts
    std::string_view productText;  // in the banner
    std::string_view productName;  // the launcher's identity
    std::string_view version;
    int32_t buildNumber;
    int32_t buildYear, buildMonth, buildDay;
    std::string_view programFile;  // the shell's program, in the program folder
    std::string_view mutexName;
    std::string_view versionKey;  // of the latest-version page
    int32_t productLevel;         // of the support portal
};

inline constexpr LauncherSpec kAlmanacStarter{
    .name = "AlmanacStarter",
    .programCode = 12,
    .productText = "ALMANAC",
    .productName = "Almanac",
    .version = "20.22.07",
    .buildNumber = 10,
    .buildYear = 2022,
    .buildMonth = 6,
    .buildDay = 28,
    .programFile = "Almanac.EXE",
    .mutexName = "__AlmanacStarter_$_Private_Mutex",
    .versionKey = "ALMANACBuildVersion",
    .productLevel = 24,
};

inline constexpr LauncherSpec kConciergeStarter{
    .name = "ConciergeStarter",
    .programCode = 5,
    .productText = "CONCIERGE",
    .productName = "Concierge",
    .version = "20.22.07",
    .buildNumber = 10,
    .buildYear = 2022,
    .buildMonth = 6,
    .buildDay = 28,
    .programFile = "Concierge.EXE",
    .mutexName = "__ConciergeStarter_$_Private_Mutex",
    .versionKey = "ConciergeBuildVersion",
    .productLevel = 28,
};

// The event the runner window raises when the bridge reports the shell's sign-on.
inline constexpr int32_t kShellSignedOn = 1036;
// The banner window's start-up problem.
inline constexpr int32_t kStartupProblem = 1037;
// The runner window's start: banner, then the shell.
inline constexpr int32_t kStartShell = 1035;

// The start-up time-out when none is stored, in whole seconds.
inline constexpr int32_t kDefaultTimeout = 11;
// The banner shows itself once the shell has taken this long (hundredths of a second).
inline constexpr int32_t kBannerDelay = 210;
// The banner's timer, in hundredths of a second.
inline constexpr int32_t kBannerTick = 25;

}  // namespace qm::shells::launcher
