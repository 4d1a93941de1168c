#pragma once
// The runtime's display pictures: numbers, dates and times to text and back.
//
// A picture is written as the runtime writes it, with or without the leading '@', in either
// case: "N-10.3", "@n6.2b", "D2", "T3".
//
// Number pictures  N [$] [-] [fill] width [.decimals] [B]
//   $        a dollar sign before the digits ("$1,234.50")
//   -        a leading minus sign for a negative value; WITHOUT it a negative value shows its
//            magnitude only (the picture is unsigned)
//   fill     0: leading zeros up to the width ("N04.2": 3.5 -> "3.50", "N03": 7 -> "007");
//            _: leading blanks. Either fill turns the thousands grouping off.
//   width    the whole field, sign, dollar sign, commas and point included (1..255)
//   decimals 0..15 places; the value is rounded half away from zero from its 15-digit form
//   B        blank when the value rounds to zero (a field of blanks)
// Without a fill, thousands are grouped with commas. The text is right-justified in the width.
// Overflow: when the text does not fit, it is first tried without the commas; when it still
// does not fit, the field is filled with '#' ("N4.1" of 1234.5 -> "####"). NaN and infinities
// overflow as well.
//
// Date pictures  D code [separator]  (separator '/', '.', '-' or '_' for a blank; '/' default)
//   D1  mm/dd/yy     D2  mm/dd/yyyy     D3  Mmm dd, yyyy ("Jul 10, 2022")     D10 yyyy/mm/dd
// A date outside 1 January 1801 .. 31 December 9999 (0 included) formats as an empty text. Reading
// a two-digit year back, 00..49 are 2000..2049 and 50..99 are 1950..1999.
//
// Time pictures  T code
//   T3  h:mmAM / h:mmPM, 12-hour clock, no leading zero or blank ("5:30PM", midnight "12:00AM")
//   T4  hh:mm:ss, 24-hour clock ("17:30:05")
// A time outside 1 .. 8,640,000 (0 included) formats as an empty text.
//
// Reading back (deformat) takes what a user or a formatted field holds: for numbers, blanks,
// commas and the dollar sign are skipped and a leading or trailing '-' or enclosing
// parentheses make it negative; for dates and times the numbers are taken in the picture's
// order whatever separates them. A text that does not read gives 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::rt {

class Picture {
  public:
    enum class Kind { Number, Date, Time };

    // nullopt when the text is not a picture of the forms above.
    static std::optional<Picture> parse(std::string_view text);

    std::string format(double value) const;
    double deformat(std::string_view text) const;

    Kind kind() const { return kind_; }
    // The widest text the picture produces.
    int width() const { return width_; }

  private:
    Picture() = default;
    std::string formatNumber(double value) const;
    std::string formatDate(int32_t date) const;
    std::string formatTime(int32_t time) const;
    double deformatNumber(std::string_view text) const;
    int32_t deformatDate(std::string_view text) const;
    int32_t deformatTime(std::string_view text) const;

    Kind kind_ = Kind::Number;
    int width_ = 0;
    // Number pictures.
    int decimals_ = 0;
    bool currency_ = false;
    bool signed_ = false;
    char fill_ = 0;  // 0 none (grouping), '0' zeros, ' ' blanks
    bool blankWhenZero_ = false;
    // Date and time pictures.
    int form_ = 0;  // index into the form tables
    char separator_ = '/';
};

// One-shot forms. With a text that is not a picture, format gives numberText(value) and
// deformat gives toNumber(text).
std::string format(double value, std::string_view picture);
double deformat(std::string_view text, std::string_view picture);

}  // namespace qm::rt
