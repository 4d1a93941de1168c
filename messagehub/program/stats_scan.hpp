#pragma once
// The statistics scan: the statistics files that the suite's programs left in MessageHub's
// upload folder, listed once when the main window opens into a pending-upload list in memory,
// each with the product that wrote it (read from the file's name). Nothing here sends,
// changes or removes a file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::hub {

struct PendingUpload {
    std::string path;
    int32_t dateCreated = 0;  // the file's time stamp as a runtime date and time
    int32_t timeCreated = 0;
    int32_t productCode = 0;  // 0 when the name does not give one
    std::string productAbbrevName;
    int32_t uploadFailedOnDate = 0;
    int32_t uploadFailedOnTime = 0;
    int32_t uploadFailCount = 0;
};

// The program code in an upload file's name without its extension
// ("STATS-83456-4523100-1-12-3344" gives 12), or 0 when the name is not of that form.
int32_t extractAppNoFromFileName(std::string_view name);

class StatsScan {
  public:
    // The folder is to be listed (at start-up, and on the text "StatsUpload").
    void markPending() { pending_ = true; }
    bool pending() const { return pending_; }

    // Lists the ordinary *.Qmz files of the folder when the scan is pending, then clears the
    // mark; a blank or missing folder lists nothing. Rows already listed stay as they are.
    void load(const std::string& folder);
    bool isAlreadyInQueue(std::string_view path) const;
    // Sorted by path.
    const std::vector<PendingUpload>& rows() const { return rows_; }

  private:
    bool pending_ = false;
    std::vector<PendingUpload> rows_;
};

}  // namespace qm::hub
