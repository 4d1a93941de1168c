#pragma once
// The zone exceptions: ranges of origin and destination ZIP Codes whose zone differs from the
// matrix, read from the exceptions file ZcExceptions.txt into a sorted list.
//
// The file is lines of text (CR LF line ends; a bare LF ends a line too), of which the first 40
// characters count. A line starting "Set" makes characters 4 and 5 the current set number (0
// when not a number), and so does a blank line (set 0); any other line is one exception in
// fixed columns: origin start 1-5, origin end 6-10, destination start 11-15, destination end
// 16-20, zone 21-22, mail type 23-24. Lines before the first set line belong to set 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.hpp"

namespace qm::sectorgrid {

struct ZoneException {
    int16_t set = 0;
    rt::FixedText<5> origStart;
    rt::FixedText<5> origEnd;
    rt::FixedText<5> destStart;
    rt::FixedText<5> destEnd;
    uint8_t zone = 0;
    rt::FixedText<2> mailType;
};

// The mail type of the exceptions that matrix indicators 4 and 5 use.
inline constexpr std::string_view kIndicatorMailType = "01";

class ExceptionList {
  public:
    // The exceptions of a file's text, sorted by set, mail type, origin start and end,
    // destination start and end; nullopt when the text has no line. Each set line with a set
    // number other than 0 is traced. A text that is no exceptions file (an exception line
    // whose four ZIP Code columns are not all digits) is refused whole, never half-read:
    // nullopt, with the line in *problem ("line 3 holds no ZIP Code ranges").
    static std::optional<ExceptionList> parse(std::string_view text,
                                              std::string* problem = nullptr);

    size_t count() const { return entries_.size(); }
    const std::vector<ZoneException>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

    // The first exception in sorted order of the set whose ranges hold both five-digit ZIP
    // Codes (compared as text); with mailType01Only only those of mail type "01". Null when none.
    const ZoneException* find(int32_t set, std::string_view from5, std::string_view to5,
                              bool mailType01Only) const;

  private:
    std::vector<ZoneException> entries_;
};

}  // namespace qm::sectorgrid
