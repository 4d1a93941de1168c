/*
 * Turns the fixed-column exceptions text into a sorted list and answers lookups from it. Parsing
 * carries the current set number from line to line, so the order of lines decides which set an
 * exception joins. Sorting happens once, after the last line, and the lookup depends on it,
 * because the first match it meets is the answer.
 */
#include "sectorgrid/src/exceptions.hpp"

#include <algorithm>
#include <tuple>

#include "platform/runtime/text.hpp"
#include "sectorgrid/src/trace.hpp"

namespace qm::sectorgrid {

namespace {

constexpr int64_t kCountedChars = 40;

bool startsASet(const std::string& line) {
    return line.rfind("Set", 0) == 0 || rt::clipView(line).empty();
}

// The four ZIP Code columns of an exception line (1 to 20) hold digits only.
bool holdsZipRanges(const std::string& line) {
    return line.size() >= 20 && std::all_of(line.begin(), line.begin() + 20,
                                            [](char c) { return c >= '0' && c <= '9'; });
}

// Example: "005000059901000010990501" gives origins 00500 to 00599, destinations 01000 to 01099,
// zone 5 and mail type "01".
ZoneException readException(const std::string& line, int16_t set) {
    ZoneException e;
    e.set = set;
    e.origStart = rt::sub(line, 1, 5);
    e.origEnd = rt::sub(line, 6, 5);
    e.destStart = rt::sub(line, 11, 5);
    e.destEnd = rt::sub(line, 16, 5);
    e.zone = rt::toByte(rt::toLong(rt::sub(line, 21, 2)));
    e.mailType = rt::sub(line, 23, 2);
    return e;
}

// The tuple holds views into e, so it must not outlive the exception it was made from.
auto sortKey(const ZoneException& e) {
    return std::make_tuple(e.set, e.mailType.view(), e.origStart.view(), e.origEnd.view(),
                           e.destStart.view(), e.destEnd.view());
}

// Text order equals number order here because both sides are five digits with leading zeros:
// "00599" sorts before "05401".
bool holds(const rt::FixedText<5>& first, const rt::FixedText<5>& last, std::string_view zip) {
    return first.raw() <= zip && last.raw() >= zip;
}

}  // namespace

std::optional<ExceptionList> ExceptionList::parse(std::string_view text, std::string* problem) {
    const auto lines = rt::splitLines(text);
    if (lines.empty()) {
        return std::nullopt;
    }
    ExceptionList list;
    int16_t set = 0;
    size_t number = 0;
    for (std::string_view raw : lines) {
        ++number;
        // The cut comes before the line is classified, so a line whose first 40 characters are
        // blank counts as blank whatever follows.
        const std::string line = rt::sub(raw, 1, kCountedChars);
        if (!startsASet(line)) {
            if (!holdsZipRanges(line)) {
                if (problem != nullptr) {
                    *problem = "line " + std::to_string(number) + " holds no ZIP Code ranges";
                }
                return std::nullopt;
            }
            list.entries_.push_back(readException(line, set));
            continue;
        }
        set = rt::toByte(rt::toLong(rt::sub(line, 4, 2)));
        if (set != 0) {
            trace("): Exception Set Number: " + std::to_string(set));
        }
    }
    // A stable sort keeps exceptions with equal keys in file order, so the earlier line wins in
    // find.
    std::stable_sort(
        list.entries_.begin(), list.entries_.end(),
        [](const ZoneException& a, const ZoneException& b) { return sortKey(a) < sortKey(b); });
    return list;
}

const ZoneException* ExceptionList::find(int32_t set, std::string_view from5, std::string_view to5,
                                         bool mailType01Only) const {
    for (const ZoneException& e : entries_) {
        if (e.set == set && (!mailType01Only || e.mailType == kIndicatorMailType) &&
            holds(e.origStart, e.origEnd, from5) && holds(e.destStart, e.destEnd, to5)) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace qm::sectorgrid
