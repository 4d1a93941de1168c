/*
 * Makes upload file names by joining a kind word and five numbers with dashes, and reads the
 * program code back out of such a name. The namer remembers the last base name, so repeated calls
 * with the same values get a counter.
 */
#include "messagehub/control/src/upload_name.hpp"

#include <charconv>
#include <vector>

namespace qm::hub {

std::string_view kindWord(int32_t kind) {
    switch (kind) {
        case 1:
            return "STATS";
        case 2:
            return "SFTP";
        default:
            return "UNDEF";
    }
}

std::string UploadNamer::make(int32_t kind, int32_t appCode, int32_t windowHandle, int32_t date,
                              int32_t time) {
    std::string base = std::string(kindWord(kind));
    for (int32_t part : {date, time, kind, appCode, windowHandle}) {
        base += "-" + std::to_string(part);
    }
    std::string name = base;
    if (base == lastBase_) {
        // The first name has no suffix; the second call with the same parts makes repeats_ 1 and
        // adds "-2", the third adds "-3".
        name += "-" + std::to_string(++repeats_ + 1);
    } else {
        lastBase_ = base;
        repeats_ = 0;
    }
    return name.substr(0, kUploadNameWidth);
}

std::optional<int32_t> programCodeOfUploadName(std::string_view name) {
    // The first four parts are never negative, so the fifth starts after the fourth "-".
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t dash = name.find('-', start);
        if (dash == std::string_view::npos) {
            return std::nullopt;
        }
        start = dash + 1;
    }
    // For "STATS-80000-5000-1-25-7" the rest is "25-7", and from_chars stops at the dash and gives
    // 25. A negative code keeps its minus sign.
    const std::string_view rest = name.substr(start);
    int32_t code = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), code);
    // A part without digits or too large for 32 bits gives no code.
    if (ec != std::errc() || end == rest.data()) {
        return std::nullopt;
    }
    return code;
}

}  // namespace qm::hub
