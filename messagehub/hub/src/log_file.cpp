/*
 * Keeps a log in memory, newest row first, and mirrors it to a text file. init loads the file
 * through parseLogText; after that addLine and resetLog change the rows and rewrite the whole file
 * through logFileText. The public methods take the mutex themselves, while load, write and stamped
 * rely on their caller holding it. Lines, separators and resets are ignored until init has
 * succeeded.
 */
#include "messagehub/hub/src/log_file.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"

namespace qm::hub {

namespace {

constexpr size_t kTextWidth = 256;
constexpr size_t kLineWidth = 1001;

// A log is the user's own (it may name the customer): readable by its owner only, and
// replaced whole, so that a program stopped while it writes leaves the old log or the new one.
bool writeWhole(const std::string& path, const std::string& text) {
    return rt::replaceFile(path, text, 0600);
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') {
            ++i;
        }
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') {
            ++i;
        }
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

}  // namespace

std::string logDateTimeText(int32_t date, int32_t time) {
    // The clock counts hundredths of a second from 1, hence the minus one: 4321000 gives 43209
    // seconds, shown as 12:00:09, and 8640000 still falls on 23:59:59. Zero or less is shown as
    // midnight.
    const int32_t t = time > 0 ? (time - 1) / 100 : 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d at %02d:%02d:%02d", rt::year(date),
                  rt::month(date), rt::day(date), t / 3600, t / 60 % 60, t % 60);
    return buf;
}

std::string logFileText(const std::vector<LogRow>& rows, size_t limit) {
    std::string text;
    // Rows come newest first, so the limit drops the oldest from the file.
    const size_t count = std::min(rows.size(), limit);
    for (size_t i = 0; i < count; ++i) {
        const LogRow& row = rows[i];
        if (i > 0) {
            text += "\r\n";
        }
        text += "SeqNo=" + std::to_string(row.seqNo) + " " + std::to_string(row.date) + " " +
                std::to_string(row.time) + " " + rt::clip(row.text);
    }
    return text;
}

// Reads lines with or without a leading "SeqNo=" word. From the first line that has it, all later
// lines are taken as numbered and need four words instead of three; shorter lines are skipped.
std::vector<LogRow> parseLogText(std::string_view data) {
    std::vector<LogRow> rows;
    bool numbered = false;
    auto takeLine = [&](std::string_view line) {
        const auto w = words(line);
        if (w.size() < 3) {
            return;
        }
        if (!numbered && w[0].starts_with("SeqNo=")) {
            numbered = true;
        }
        if (numbered && w.size() < 4) {
            return;
        }
        // In "SeqNo=7 81000 4321000 Upload done" the date is word 1, the time word 2 and the text
        // starts at word 3. Without the number everything sits one place earlier. Runs of blanks
        // inside the text shrink to one.
        const size_t first = numbered ? 1 : 0;
        std::string text;
        for (size_t i = first + 2; i < w.size(); ++i) {
            text += (i > first + 2 ? " " : "") + std::string(w[i]);
        }
        LogRow row;
        row.date = rt::toLong(w[first]);
        row.time = rt::toLong(w[first + 1]);
        row.dateTimeText = logDateTimeText(row.date, row.time);
        row.text = text.substr(0, kTextWidth);
        row.separator = rt::clipView(row.text) == LogFile::kSeparatorText;
        if (!row.separator && numbered && w[0].starts_with("SeqNo=")) {
            row.seqNo = rt::toLong(w[0].substr(6));
        }
        rows.push_back(std::move(row));
    };
    std::string line;
    for (size_t i = 0; i < data.size() && data[i] != '\0'; ++i) {
        const char c = data[i];
        // Accepts both "\n" and "\r\n" as line end; a lone "\r" stays part of the line.
        if (c == '\n' || (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) {
            if (c == '\r') {
                ++i;
            }
            takeLine(line);
            line.clear();
        } else if (line.size() < kLineWidth) {
            line += c;
        }
    }
    // The last line has no line end, as logFileText puts breaks only between rows.
    takeLine(line);
    // Numbers are given afresh from the oldest row, at the back, and replace those read.
    // Separators are passed over: line, separator, line become 2, unnumbered, 1.
    if (numbered) {
        int32_t n = 0;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (!it->separator) {
                it->seqNo = ++n;
            }
        }
    }
    return rows;
}

LogRow LogFile::stamped(bool separator, int32_t seqNo, std::string_view text) const {
    const rt::Moment m = rt::now();
    return LogRow{separator,
                  seqNo,
                  m.date,
                  m.time,
                  logDateTimeText(m.date, m.time),
                  std::string(text.substr(0, kTextWidth))};
}

bool LogFile::init(const std::string& path, int32_t maxLines) {
    std::lock_guard lock(mutex_);
    if (!std::filesystem::exists(path) && !writeWhole(path, {})) {
        path_.clear();
        return false;
    }
    if (!std::filesystem::exists(path)) {
        path_.clear();
        return false;
    }
    path_ = path;
    load();
    initialized_ = true;
    maxLines_ = std::max(maxLines, kMinLines);
    return true;
}

void LogFile::load() {
    rows_.clear();
    std::ifstream in(path_, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    rows_ = parseLogText(data.str());
    // The front row is the newest, so the next line continues from its number.
    seqNo_ = rows_.empty() ? 0 : rows_.front().seqNo;
}

void LogFile::write() const {
    // A failed write loses nothing in memory; the next line writes the whole list again.
    writeWhole(path_, logFileText(rows_, static_cast<size_t>(maxLines_)));
}

void LogFile::addLine(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (!initialized_ || rt::clipView(text).empty()) {
        return;
    }
    rows_.insert(rows_.begin(), stamped(false, ++seqNo_, text));
    write();
}

void LogFile::addSeparator() {
    std::lock_guard lock(mutex_);
    if (!initialized_ || rows_.empty()) {
        return;
    }
    // Nothing is written here; the separator reaches the file with the next line added.
    rows_.insert(rows_.begin(), stamped(true, 0, kSeparatorText));
}

void LogFile::resetLog() {
    std::lock_guard lock(mutex_);
    if (!initialized_) {
        return;
    }
    rows_.clear();
    seqNo_ = 0;
    write();
}

std::optional<LogRow> LogFile::firstLine() {
    {
        // The inner block gives the mutex back before nextLine takes it again; holding a plain
        // mutex across that call would block for good.
        std::lock_guard lock(mutex_);
        cursor_ = 0;
    }
    return nextLine();
}

std::optional<LogRow> LogFile::nextLine() {
    std::lock_guard lock(mutex_);
    if (!initialized_ || cursor_ >= rows_.size()) {
        return std::nullopt;
    }
    return rows_[cursor_++];
}

std::vector<LogRow> LogFile::rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

std::string LogFile::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void LogFile::setMaxLineCount(int32_t limit) {
    std::lock_guard lock(mutex_);
    // Takes effect with the next write; rows already in memory are not removed.
    maxLines_ = std::max(limit, kMinLines);
}

int32_t LogFile::maxLineCount() const {
    std::lock_guard lock(mutex_);
    return maxLines_;
}

bool LogFile::inBusiness() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

int32_t LogFile::sequenceNumber() const {
    std::lock_guard lock(mutex_);
    return seqNo_;
}

}  // namespace qm::hub
