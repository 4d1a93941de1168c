#pragma once
// One of MessageHub's rolling logs: dated, numbered lines, newest first, held in memory and
// rewritten whole to the log's file after every added line (at most the line limit, never
// below 500). The file is read back at start so the history survives restarts. One mutex per
// log: the main window adds lines while a viewer reads the same object on its own thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::hub {

struct LogRow {
    bool separator = false;
    int32_t seqNo = 0;
    int32_t date = 0;
    int32_t time = 0;
    std::string dateTimeText;  // "2014/10/27 at 13:05:09"
    std::string text;          // at most 256 characters
};

class LogFile {
  public:
    static constexpr int32_t kMinLines = 500;
    static constexpr std::string_view kSeparatorText = "____________________";

    // Creates the file when missing and loads it; false leaves the log not ready.
    bool init(const std::string& path, int32_t maxLines);
    void addLine(std::string_view text);
    void addSeparator();
    void resetLog();

    // Each returns the row at the cursor (first: row 1) or none at the end / when not ready.
    std::optional<LogRow> firstLine();
    std::optional<LogRow> nextLine();
    // A copy of every row, newest first.
    std::vector<LogRow> rows() const;

    std::string path() const;
    void setMaxLineCount(int32_t limit);
    int32_t maxLineCount() const;
    bool inBusiness() const;
    int32_t sequenceNumber() const;

  private:
    void load();
    void write() const;
    LogRow stamped(bool separator, int32_t seqNo, std::string_view text) const;

    mutable std::mutex mutex_;
    bool initialized_ = false;
    std::string path_;
    int32_t seqNo_ = 0;
    std::vector<LogRow> rows_;
    int32_t maxLines_ = kMinLines;
    size_t cursor_ = 0;
};

// "year/month/day at hh:mm:ss" of a runtime date and time.
std::string logDateTimeText(int32_t date, int32_t time);
// The file's text of the rows (limit rows at most): "SeqNo=n date time text" lines, CR LF
// between them.
std::string logFileText(const std::vector<LogRow>& rows, size_t limit);
// The rows of a file's text, in the file's order, numbered as the loader does.
std::vector<LogRow> parseLogText(std::string_view data);

}  // namespace qm::hub
