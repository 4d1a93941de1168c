/*
 * Holds failures as numbered rows with the newest in front, so the last-error readers look only at
 * the front row while the listing walks the whole queue.
 */
#include "messagehub/control/src/error_queue.hpp"

#include "platform/runtime/fixed_text.hpp"

namespace qm::hub {

namespace {

std::string rowText(const ErrorRow& row) {
    return "Err#" + std::to_string(row.number) + ":  " + row.text;
}

}  // namespace

void ErrorQueue::record(int32_t number, std::string_view text) {
    // The text is cut to 100 characters before it is stored. Nothing here limits the number of
    // rows, so they pile up until clear is called.
    rows_.insert(rows_.begin(), ErrorRow{number, std::string(text.substr(0, kTextWidth))});
}

int32_t ErrorQueue::lastNumber() const {
    return rows_.empty() ? 0 : rows_.front().number;
}

std::string ErrorQueue::lastMessage() const {
    return rows_.empty() ? std::string() : rowText(rows_.front());
}

std::string ErrorQueue::listing() const {
    if (rows_.empty()) {
        return "There are no Errors.";
    }
    std::string text;
    for (const ErrorRow& row : rows_) {
        text += "Err#" + std::to_string(row.number) + ":  " + rt::clip(row.text) + "\r\n";
    }
    return text;
}

}  // namespace qm::hub
