#pragma once
// The new-version notice (NewVersionScreen): shown when the version control file names a
// newer version of the host's product, unless switched off or within the reminder period.
// Its settings are keys of section VersionControl of one settings file.

#include <cstdint>
#include <string>

#include "common/gen_lib.hpp"
#include "platform/window/manager.hpp"
#include "tether/tether.h"

namespace qm::tether {

struct NoticeSettings {
    std::string file;  // the settings file that holds section VersionControl
};

// The reminder keys as the notice reads them: the wait period 0 or missing counts as 1.
struct Reminder {
    int32_t againDate = 0;
    int32_t waitDays = 1;
};
Reminder readReminder(const NoticeSettings& settings);

class NewVersionScreen final : public win::WindowManager {
  public:
    NewVersionScreen(const GRPDOWNLOADEDVERSIONTYPE& newest, std::string applicationName,
                     int32_t waitDays, const common::cGenLib& genLib);

    static std::string caption(const std::string& applicationName);
    win::Level Init() override;
    win::Level TakeAccepted() override;
    win::Level Kill() override;

    // The wait period in the entry when the window closed.
    int32_t waitDays() const { return waitDays_; }

  private:
    GRPDOWNLOADEDVERSIONTYPE newest_;
    std::string name_;
    int32_t waitDays_;
    const common::cGenLib& genLib_;
};

// Shows the notice when it is due: not disabled (a 0 is written back), a newer version known,
// today not before the reminder date. On closing, the wait period and the next reminder date
// are stored. True when the window was shown.
bool showNewVersionNotice(const NoticeSettings& settings, const GRPDOWNLOADEDVERSIONTYPE& newest,
                          bool known, const std::string& applicationName,
                          const common::cGenLib& genLib);

}  // namespace qm::tether
