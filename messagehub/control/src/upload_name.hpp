#pragma once
// Names of the files handed to MessageHub: kind word, day number, clock, kind, program code
// and window handle joined by "-", at most 45 characters. Two names asked for in the same
// hundredth of a second by one process would clash and the second file would replace the
// first, so such a name carries a counter as a seventh part; MessageHub reads only the
// first five parts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::hub {

inline constexpr size_t kUploadNameWidth = 45;

class UploadNamer {
  public:
    std::string make(int32_t kind, int32_t appCode, int32_t windowHandle, int32_t date,
                     int32_t time);

  private:
    std::string lastBase_;
    int32_t repeats_ = 0;
};

std::string_view kindWord(int32_t kind);

// The program code (fifth part) of an upload file's name; none when the name has fewer parts
// or the part is not a number.
std::optional<int32_t> programCodeOfUploadName(std::string_view name);

}  // namespace qm::hub
