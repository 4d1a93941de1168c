/*
 * Turns numbers, dates and times into text and back under a picture string such as "@N$10.2",
 * "@D2" or "@T4". Picture::parse checks the whole string once and keeps its kind, flags and width;
 * format and deformat then branch on the kind. Failures come back as values, not errors: a number
 * that does not fit becomes a row of '#', a date or time out of range becomes empty text, and text
 * that cannot be read becomes 0. The free functions at the end fall back to plain number
 * conversion when parse refuses the picture.
 */
#include "platform/runtime/picture.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"

namespace qm::rt {

namespace {

enum class DateOrder { MonthDayYear, YearMonthDay, MonthNameDayYear };

struct DateForm {
    int code;
    DateOrder order;
    int yearDigits;
    int width;
};

// Picture::form_ holds a position in this table, not the code, so code 10 is stored as 3. The
// width counts the separators: "Jan 05, 2024" takes 12.
constexpr std::array<DateForm, 4> kDateForms{{
    {1, DateOrder::MonthDayYear, 2, 8},
    {2, DateOrder::MonthDayYear, 4, 10},
    {3, DateOrder::MonthNameDayYear, 4, 12},
    {10, DateOrder::YearMonthDay, 4, 10},
}};

struct TimeForm {
    int code;
    bool twelveHour;
    bool seconds;
    int width;
};

// The seconds flag matters only for 24-hour forms, since formatTime returns earlier for a 12-hour
// one.
constexpr std::array<TimeForm, 2> kTimeForms{{
    {3, true, false, 7},
    {4, false, true, 8},
}};

// Three letters a month with no gaps, so month m starts at (m - 1) * 3: March at 6.
constexpr std::string_view kMonthAbbreviations = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr int kMaxWidth = 255;
constexpr int kMaxDecimals = 15;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// Reads a run of digits at `pos` as a number of at most `limit`; nullopt when there is none
// or it is larger.
std::optional<int> readCount(std::string_view s, size_t& pos, int limit) {
    const size_t start = pos;
    long v = 0;
    while (pos < s.size() && isDigit(s[pos])) {
        v = v * 10 + (s[pos] - '0');
        // Checked after each digit, so that v stays small however long the run is. pos is then
        // left inside the run, and callers give up on nullopt.
        if (v > limit) {
            return std::nullopt;
        }
        ++pos;
    }
    return pos == start ? std::nullopt : std::optional<int>(static_cast<int>(v));
}

// A date or time text cut into its numbers and its words, in order.
struct Token {
    bool number;
    std::string text;
};

// A run ends where digits change to letters, so "1:05PM" gives 1, 05 and PM. Other characters only
// separate, which means a minus sign is dropped and no token is negative.
std::vector<Token> tokens(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        const bool digit = isDigit(s[i]);
        if (!digit && !isLetter(s[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < s.size() && (digit ? isDigit(s[i]) : isLetter(s[i]))) {
            ++i;
        }
        out.push_back({digit, std::string(s.substr(start, i - start))});
    }
    return out;
}

// Digits only, small enough for a calendar or clock part; else -1.
int smallNumber(const Token& t) {
    // Six digits at most keeps std::stoi within the range of int, so it cannot throw.
    if (!t.number || t.text.size() > 6) {
        return -1;
    }
    return std::stoi(t.text);
}

int32_t yearFromText(const Token& t) {
    const int y = smallNumber(t);
    if (y < 0) {
        return -1;
    }
    // The length of the text decides, not its value: "49" is 2049 and "50" is 1950, while "0049"
    // stays 49 and is then refused by deformatDate.
    if (t.text.size() <= 2) {
        return y < 50 ? 2000 + y : 1900 + y;
    }
    return y;
}

template <typename Forms>
std::optional<size_t> findForm(const Forms& forms, int code) {
    for (size_t i = 0; i < forms.size(); ++i) {
        if (forms[i].code == code) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

// The leading '@' may be left out and the kind letter may be in either case. Anything left over
// after the last part read makes the whole picture invalid.
std::optional<Picture> Picture::parse(std::string_view text) {
    std::string_view t = clipView(text);
    if (!t.empty() && t.front() == '@') {
        t.remove_prefix(1);
    }
    if (t.empty()) {
        return std::nullopt;
    }
    Picture p;
    const char kind = upperChar(t.front());
    size_t pos = 1;
    if (kind == 'N') {
        p.kind_ = Kind::Number;
        while (pos < t.size() && (t[pos] == '$' || t[pos] == '-')) {
            // '$' and '-' may come in either order, but each only once.
            bool& flag = t[pos] == '$' ? p.currency_ : p.signed_;
            if (flag) {
                return std::nullopt;
            }
            flag = true;
            ++pos;
        }
        // A zero is the fill only when another digit follows: "N010" is zero-filled with width 10,
        // while "N0" reads as width 0 and is refused.
        if (pos + 1 < t.size() && t[pos] == '0' && isDigit(t[pos + 1])) {
            p.fill_ = '0';
            ++pos;
        } else if (pos < t.size() && t[pos] == '_') {
            p.fill_ = ' ';
            ++pos;
        }
        // The width covers the entire text, with sign, dollar sign, commas, point and decimals. It
        // is not compared with the decimals here; a picture too narrow for them shows '#' when it
        // formats.
        const std::optional<int> width = readCount(t, pos, kMaxWidth);
        if (!width || *width == 0) {
            return std::nullopt;
        }
        p.width_ = *width;
        if (pos < t.size() && t[pos] == '.') {
            ++pos;
            const std::optional<int> decimals = readCount(t, pos, kMaxDecimals);
            if (!decimals) {
                return std::nullopt;
            }
            p.decimals_ = *decimals;
        }
        if (pos < t.size() && upperChar(t[pos]) == 'B') {
            p.blankWhenZero_ = true;
            ++pos;
        }
        return pos == t.size() ? std::optional<Picture>(p) : std::nullopt;
    }
    if (kind != 'D' && kind != 'T') {
        return std::nullopt;
    }
    const std::optional<int> code = readCount(t, pos, 99);
    if (!code) {
        return std::nullopt;
    }
    if (kind == 'D') {
        p.kind_ = Kind::Date;
        // Only a date takes a separator, and '_' stands for a space. After a time code the extra
        // character stays unread and fails the pos check below.
        if (pos < t.size()) {
            static constexpr std::string_view kSeparators = "/.-_";
            if (kSeparators.find(t[pos]) == std::string_view::npos) {
                return std::nullopt;
            }
            p.separator_ = t[pos] == '_' ? ' ' : t[pos];
            ++pos;
        }
    } else {
        p.kind_ = Kind::Time;
    }
    const std::optional<size_t> form =
        p.kind_ == Kind::Date ? findForm(kDateForms, *code) : findForm(kTimeForms, *code);
    if (!form || pos != t.size()) {
        return std::nullopt;
    }
    p.form_ = static_cast<int>(*form);
    p.width_ = p.kind_ == Kind::Date ? kDateForms[*form].width : kTimeForms[*form].width;
    return p;
}

std::string Picture::format(double value) const {
    // Converting a double outside the int32_t range is undefined behaviour, hence the check before
    // the cast. The fraction is cut off, so 1.9 becomes 1. NaN, infinity and values out of range
    // become 0 in the callers, which formatTime shows as empty text.
    auto asWhole = [](double v) -> std::optional<int32_t> {
        if (!std::isfinite(v) || v < std::numeric_limits<int32_t>::min() ||
            v > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<int32_t>(v);
    };
    switch (kind_) {
        case Kind::Number:
            return formatNumber(value);
        case Kind::Date:
            return formatDate(asWhole(value).value_or(0));
        case Kind::Time:
            return formatTime(asWhole(value).value_or(0));
    }
    return {};
}

double Picture::deformat(std::string_view text) const {
    switch (kind_) {
        case Kind::Number:
            return deformatNumber(text);
        case Kind::Date:
            return deformatDate(text);
        case Kind::Time:
            return deformatTime(text);
    }
    return 0.0;
}

// With digits "1234.50" and a dollar sign, bare is 1 + 4 + 3 = 8 and one comma is wanted. Width 10
// gives " $1,234.50", width 8 drops the comma and gives "$1234.50", and width 7 gives seven '#'.
std::string Picture::formatNumber(double value) const {
    const size_t width = static_cast<size_t>(width_);
    if (!std::isfinite(value)) {
        return std::string(width, '#');
    }
    const std::string digits = fixedText(std::fabs(value), decimals_);
    // Judged on the rounded digits, so that a small negative value that prints as 0.00 gets no
    // minus sign and counts as blank when zero.
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    if (zero && blankWhenZero_) {
        return std::string(width, ' ');
    }
    const std::string_view all(digits);
    const std::string_view whole = all.substr(0, all.find('.'));
    // Starts with the point itself, and is empty when the digits have none.
    const std::string_view fraction = all.substr(whole.size());
    const bool minus = signed_ && value < 0 && !zero;

    // Sign, dollar sign, zeros of the fill, the whole digits (with commas where they fit) and
    // the fraction, right-justified in the width.
    const size_t bare = (minus ? 1 : 0) + (currency_ ? 1 : 0) + whole.size() + fraction.size();
    // Either fill, zero or space, turns the commas off. Four to six whole digits need one comma,
    // seven need two.
    const size_t commas = fill_ == 0 && whole.size() > 3 ? (whole.size() - 1) / 3 : 0;
    const bool grouped = commas > 0 && bare + commas <= width;
    const size_t zeros = fill_ == '0' && bare < width ? width - bare : 0;
    const size_t length = bare + (grouped ? commas : 0) + zeros;
    if (length > width) {
        return std::string(width, '#');
    }
    std::string text(width, ' ');
    size_t at = width - length;
    if (minus) {
        text[at++] = '-';
    }
    if (currency_) {
        text[at++] = '$';
    }
    for (size_t z = 0; z < zeros; ++z) {
        text[at++] = '0';
    }
    for (size_t i = 0; i < whole.size(); ++i) {
        // Counts the digits still to come: for 1234567 the commas fall before the 2 and the 5,
        // where 6 and 3 are left.
        if (grouped && i > 0 && (whole.size() - i) % 3 == 0) {
            text[at++] = ',';
        }
        text[at++] = whole[i];
    }
    for (const char c : fraction) {
        text[at++] = c;
    }
    return text;
}

std::string Picture::formatDate(int32_t date) const {
    if (date < kFirstDate || date > kLastDate) {
        return {};
    }
    const DateForm& f = kDateForms[static_cast<size_t>(form_)];
    const CivilDate c = civil(date);
    const std::string y = f.yearDigits == 2 ? twoDigits(c.year % 100) : std::to_string(c.year);
    const std::string sep(1, separator_);
    switch (f.order) {
        case DateOrder::MonthDayYear:
            return twoDigits(c.month) + sep + twoDigits(c.day) + sep + y;
        case DateOrder::YearMonthDay:
            return y + sep + twoDigits(c.month) + sep + twoDigits(c.day);
        case DateOrder::MonthNameDayYear:
            return std::string(
                       kMonthAbbreviations.substr(static_cast<size_t>(c.month - 1) * 3, 3)) +
                   " " + twoDigits(c.day) + ", " + y;
    }
    return {};
}

std::string Picture::formatTime(int32_t time) const {
    // Times count hundredths of a second from 1 at midnight, which leaves 0 for no time. So 360001
    // is 3600 seconds, or 1:00AM; hundredths are cut off.
    if (time < 1 || time > kTicksPerDay) {
        return {};
    }
    const TimeForm& f = kTimeForms[static_cast<size_t>(form_)];
    const int32_t seconds = (time - 1) / 100;
    const int32_t hours = seconds / 3600;
    const int32_t minutes = seconds / 60 % 60;
    if (f.twelveHour) {
        // Hours 0 and 12 both show as 12, told apart by AM and PM.
        const int32_t h12 = hours % 12 == 0 ? 12 : hours % 12;
        return std::to_string(h12) + ":" + twoDigits(minutes) + (hours < 12 ? "AM" : "PM");
    }
    std::string out = twoDigits(hours) + ":" + twoDigits(minutes);
    if (f.seconds) {
        out += ":" + twoDigits(seconds % 60);
    }
    return out;
}

// Uses neither width nor decimals. Blanks, commas and dollar signs are dropped wherever they
// stand, and a minus may be written as parentheses, in front or behind: "$1,234.50-" gives
// -1234.5.
double Picture::deformatNumber(std::string_view text) const {
    std::string kept;
    for (const char c : text) {
        if (c != ' ' && c != ',' && c != '$') {
            kept.push_back(c);
        }
    }
    std::string_view body = kept;
    bool negative = false;
    if (body.size() >= 2 && body.front() == '(' && body.back() == ')') {
        negative = true;
        body = body.substr(1, body.size() - 2);
    } else if (!body.empty() && body.front() == '-') {
        negative = true;
        body.remove_prefix(1);
    } else if (!body.empty() && body.back() == '-') {
        negative = true;
        body.remove_suffix(1);
    }
    // Refuses a second sign, as in "--5" or "(-5)", and also a leading plus.
    if (body.empty() || body.front() == '-' || body.front() == '+') {
        return 0.0;
    }
    const std::optional<double> v = parseNumber(body);
    if (!v) {
        return 0.0;
    }
    return negative ? -*v : *v;
}

// The picture fixes only the order of the three parts; any separators will do. So "1-5-24" reads
// under a month-day-year form with slashes.
int32_t Picture::deformatDate(std::string_view text) const {
    const DateForm& f = kDateForms[static_cast<size_t>(form_)];
    const std::vector<Token> parts = tokens(text);
    if (parts.size() != 3) {
        return 0;
    }
    int m = -1;
    int d = -1;
    int32_t y = -1;
    switch (f.order) {
        case DateOrder::MonthDayYear:
            m = smallNumber(parts[0]);
            d = smallNumber(parts[1]);
            y = yearFromText(parts[2]);
            break;
        case DateOrder::YearMonthDay:
            y = yearFromText(parts[0]);
            m = smallNumber(parts[1]);
            d = smallNumber(parts[2]);
            break;
        case DateOrder::MonthNameDayYear:
            if (parts[0].number || parts[0].text.size() < 3) {
                return 0;
            }
            for (int i = 0; i < 12; ++i) {
                // Only the first three letters count, in either case, so "JAN" and "January" both
                // match. With no match m stays -1 and the range check below returns 0.
                if (upper(kMonthAbbreviations.substr(static_cast<size_t>(i) * 3, 3)) ==
                    upper(std::string_view(parts[0].text).substr(0, 3))) {
                    m = i + 1;
                }
            }
            d = smallNumber(parts[1]);
            y = yearFromText(parts[2]);
            break;
    }
    // The order matters: daysInMonth is reached only with a month and year already known to be in
    // range. The -1 of an unreadable part fails here too.
    if (m < 1 || m > 12 || y < 1801 || y > 9999 || d < 1 || d > daysInMonth(y, m)) {
        return 0;
    }
    return date(m, d, y);
}

int32_t Picture::deformatTime(std::string_view text) const {
    const std::vector<Token> parts = tokens(text);
    std::vector<int> numbers;
    int meridiem = 0;  // 1 AM, 2 PM
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].number) {
            if (meridiem != 0) {
                return 0;  // nothing may follow AM or PM
            }
            numbers.push_back(smallNumber(parts[i]));
            continue;
        }
        const std::string w = upper(parts[i].text);
        // The word must be the last token, and one letter is enough: "5:00 P" passes, while "5:00
        // p.m." splits into two words and gives 0.
        if (meridiem != 0 || i + 1 != parts.size() ||
            (w != "AM" && w != "PM" && w != "A" && w != "P")) {
            return 0;
        }
        meridiem = w.front() == 'A' ? 1 : 2;
    }
    // Hours and minutes are required, seconds are optional.
    if (numbers.size() < 2 || numbers.size() > 3) {
        return 0;
    }
    int h = numbers[0];
    const int m = numbers[1];
    const int s = numbers.size() == 3 ? numbers[2] : 0;
    if (m < 0 || m > 59 || s < 0 || s > 59) {
        return 0;
    }
    if (meridiem != 0) {
        if (h < 1 || h > 12) {
            return 0;
        }
        // 12AM becomes 0, 12PM stays 12 and 1PM becomes 13. A number that smallNumber refused is
        // -1 and has already failed the range check.
        h = h % 12 + (meridiem == 2 ? 12 : 0);
    } else if (h < 0 || h > 23) {
        return 0;
    }
    return timeOf(h, m, s);
}

// Parses the picture on each call; code that formats many values can keep the Picture instead.
std::string format(double value, std::string_view picture) {
    const std::optional<Picture> p = Picture::parse(picture);
    return p ? p->format(value) : numberText(value);
}

double deformat(std::string_view text, std::string_view picture) {
    const std::optional<Picture> p = Picture::parse(picture);
    return p ? p->deformat(text) : toNumber(text);
}

}  // namespace qm::rt
