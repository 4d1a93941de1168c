/*
 * Shows values through a field's picture and reads typed text back into values, with a refusal
 * message for text the picture cannot hold. Text pictures such as "@s20" are recognised first and
 * handled here, the others go to rt::Picture, and one that cannot be parsed is treated as plain
 * text. A typed number passes a character test and a digit parser, then is formatted and read
 * back, so the value kept is the one the field shows. The range is tested last, on that value.
 */
#include "platform/window/pictures.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"

namespace qm::win {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Whole digits grouped by threes with commas, as a number picture shows them ("12,345").
bool groupedRight(std::string_view whole) {
    // Counted from the right, so every comma must close a group of exactly three. "12,345" leaves
    // 2 digits at the front and passes, "1234,567" leaves 4 and fails, and ",123" leaves none and
    // fails.
    size_t group = 0;
    for (size_t i = whole.size(); i-- > 0;) {
        if (whole[i] == ',') {
            if (group != 3) {
                return false;
            }
            group = 0;
        } else {
            ++group;
        }
    }
    return group >= 1 && group <= 3;
}

// A typed number: its sign and its digits, or why it is not one.
struct Reading {
    double magnitude = 0;
    bool negative = false;
    // Empty when the text was read; otherwise the other two fields are not to be used.
    std::string refusal;
};

Reading readDigits(std::string_view typed) {
    Reading r;
    std::string_view t = trimmed(typed);
    // Only one mark of sign is taken off, from "(5)", "-5" or "5-"; in "-5-" the second one stays
    // and fails the digit test. The dollar sign comes off after the sign, so "-$5" is read and
    // "$-5" is not.
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        r.negative = true;
        t = t.substr(1, t.size() - 2);
    } else if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        r.negative = t.front() == '-';
        t.remove_prefix(1);
    } else if (!t.empty() && t.back() == '-') {
        r.negative = true;
        t.remove_suffix(1);
    }
    t = trimmed(t);
    if (!t.empty() && t.front() == '$') {
        t = trimmed(t.substr(1));
    }
    const size_t point = t.find('.');
    // Without a point, substr takes the whole text, as npos means up to the end. Only the first
    // point splits, so "1.2.3" leaves "2.3" as decimals and is refused.
    const std::string_view whole = t.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
    const auto digitsOnly = [](std::string_view s, bool commas) {
        return std::all_of(s.begin(), s.end(),
                           [commas](char c) { return isDigit(c) || (commas && c == ','); });
    };
    if (whole.empty() && fraction.empty()) {
        r.refusal = quoted(typed) + " is not a number.";
        return r;
    }
    const std::string commaFirst =
        quoted(typed) + " is not a number: a point, not a comma, comes before the decimals (1.5).";
    if (!digitsOnly(whole, true) || !digitsOnly(fraction, false)) {
        // "1.234,5" has its comma after the point and gets the hint about the decimal point; "12a"
        // gets the plain refusal.
        r.refusal = fraction.find(',') != std::string_view::npos && digitsOnly(whole, true)
                        ? commaFirst
                        : quoted(typed) + " is not a number.";
        return r;
    }
    // "1,5" is refused here, because dropping the comma would quietly make it 15.
    if (whole.find(',') != std::string_view::npos && !groupedRight(whole)) {
        r.refusal = commaFirst;
        return r;
    }
    std::string plain;
    for (const char c : whole) {
        if (c != ',') {
            plain.push_back(c);
        }
    }
    plain += "." + std::string(fraction);
    if (plain == ".") {
        r.refusal = quoted(typed) + " is not a number.";
        return r;
    }
    if (plain.front() == '.') {
        plain.insert(plain.begin(), '0');
    }
    std::from_chars(plain.data(), plain.data() + plain.size(), r.magnitude);
    return r;
}

// The places a number picture shows after its point, and whether it shows a minus sign.
int decimalsOf(const rt::Picture& p) {
    // A sample value shows the picture's places: "1.00" is 4 characters with the point at index 1,
    // so 4 - 1 - 1 = 2.
    const std::string one = p.format(1);
    const size_t point = one.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(one.size() - point - 1);
}

// A number picture takes a sign when its '-' follows the N and the dollar sign ("@n-8.2").
bool isSigned(std::string_view picture) {
    if (!picture.empty() && picture.front() == '@') {
        picture.remove_prefix(1);
    }
    picture.remove_prefix(std::min<size_t>(picture.size(), 1));
    if (!picture.empty() && picture.front() == '$') {
        picture.remove_prefix(1);
    }
    return !picture.empty() && picture.front() == '-';
}

// The largest value a number picture shows, as it shows it ("9999.9999" for "@n9.4").
std::string largestShown(const rt::Picture& p) {
    const int decimals = decimalsOf(p);
    // Starts with the most nines the width has room for beside the point and the decimals, for
    // width 9 and 4 places 9 - 5 = 4. A '#' in the result means it did not fit, so one nine is
    // dropped at each try.
    for (int whole = p.width() - (decimals > 0 ? decimals + 1 : 0); whole > 0; --whole) {
        std::string nines(static_cast<size_t>(whole), '9');
        if (decimals > 0) {
            nines += "." + std::string(static_cast<size_t>(decimals), '9');
        }
        const std::string shown = p.format(rt::toNumber(nines));
        if (shown.find('#') == std::string::npos) {
            return rt::clip(rt::left(shown));
        }
    }
    return "0";
}

std::string boundText(const std::optional<rt::Picture>& p, double v) {
    if (p && p->kind() != rt::Picture::Kind::Number) {
        return rt::clip(rt::left(p->format(v)));
    }
    return rt::numberText(v);
}

Typed within(Typed t, std::string_view picture, std::string_view typed, const Range& range) {
    // Text already refused keeps its first message, and a field without a range takes any value.
    // The bounds may stand in either order and count as inside.
    if (!t.ok() || !range.set()) {
        return t;
    }
    const double low = std::min(range.low, range.high);
    const double high = std::max(range.low, range.high);
    const double v = t.value.real();
    if (v < low || v > high) {
        // A bound that its picture cannot show (the day before the first date) names none.
        const std::optional<rt::Picture> p = rt::Picture::parse(picture);
        const std::string from = boundText(p, low);
        const std::string to = boundText(p, high);
        t.refusal = quoted(typed) +
                    (from.empty() ? " is later than " + to
                     : to.empty() ? " is earlier than " + from
                                  : " is outside the range " + from + " to " + to) +
                    ".";
    }
    return t;
}

// A plus sign is never shown, a dollar sign only by a currency picture: neither is part of a
// number the field holds.
bool numberTakes(const rt::Picture& p, char c) {
    return c != '+' && (c != '$' || p.format(1).find('$') != std::string::npos);
}

Typed readNumber(const rt::Picture& p, std::string_view picture, std::string_view typed) {
    // readDigits itself would take a plus or a dollar sign, so the signs this picture does not
    // show are turned away before it.
    if (!std::all_of(typed.begin(), typed.end(), [&p](char c) { return numberTakes(p, c); })) {
        return {.value = Value(0), .refusal = quoted(typed) + " is not a number."};
    }
    const Reading r = readDigits(typed);
    if (!r.refusal.empty()) {
        return {.value = Value(0), .refusal = r.refusal};
    }
    // "-0" passes on an unsigned picture, as its magnitude is zero.
    if (r.negative && r.magnitude != 0 && !isSigned(picture)) {
        return {.value = Value(0),
                .refusal = quoted(typed) + " is not taken here: the number cannot be negative."};
    }
    const double v = r.negative ? -r.magnitude : r.magnitude;
    const std::string shown = p.format(v);
    if (shown.find('#') != std::string::npos) {
        return {.value = Value(0),
                .refusal = quoted(typed) + " has more digits than this field holds (at most " +
                           largestShown(p) + ")."};
    }
    // What is used is what the field shows: the number rounded to the picture's places.
    return {.value = Value(r.magnitude == 0 ? 0.0 : p.deformat(shown)), .refusal = {}};
}

// Digits typed without the picture's separators ("12152016" for "@d2"), set into the places
// the picture shows its digits at; empty when they do not fill them exactly.
std::string withSeparators(std::string_view form, std::string_view typed) {
    const std::string_view digits = trimmed(typed);
    // With a form of "12/31/2026", "12152016" has the same 8 digits and becomes "12/15/2016";
    // "121516" has only 6 and gives empty text.
    const auto count = std::count_if(form.begin(), form.end(), isDigit);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit) ||
        static_cast<size_t>(count) != digits.size()) {
        return {};
    }
    std::string out;
    size_t next = 0;
    for (const char c : form) {
        out.push_back(isDigit(c) ? digits[next++] : c);
    }
    return out;
}

Typed readDateOrTime(const rt::Picture& p, std::string_view typed) {
    const bool date = p.kind() == rt::Picture::Kind::Date;
    // December 31 has two digits in both month and day, so the form has a place for each digit
    // even if the picture drops leading zeros. The same sample is shown in the refusal.
    const double example = date ? rt::date(12, 31, 2026) : rt::timeOf(17, 30);
    double v = p.deformat(typed);
    // Zero counts as not read, so digits without separators get a second try in the picture's
    // form.
    if (v == 0) {
        const std::string separated = withSeparators(rt::clip(rt::left(p.format(example))), typed);
        v = separated.empty() ? 0 : p.deformat(separated);
    }
    if (v != 0) {
        return {.value = Value(v), .refusal = {}};
    }
    return {.value = Value(0),
            .refusal = quoted(typed) + " is not a " + (date ? "date" : "time") + ": type it as " +
                       rt::clip(rt::left(p.format(example))) + "."};
}

}  // namespace

// Takes "@s20" or "S20" as 20. Nothing is returned for "@s" without digits or with other
// characters after the letter, and the callers then try rt::Picture.
std::optional<size_t> textPictureWidth(std::string_view picture) {
    if (!picture.empty() && picture.front() == '@') {
        picture.remove_prefix(1);
    }
    if (picture.size() < 2 || (picture.front() != 's' && picture.front() != 'S')) {
        return std::nullopt;
    }
    size_t width = 0;
    for (const char c : picture.substr(1)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        width = width * 10 + static_cast<size_t>(c - '0');
    }
    return width;
}

std::string showValue(std::string_view picture, const Value& value) {
    if (const auto width = textPictureWidth(picture)) {
        const std::string t = value.text();
        return t.substr(0, std::min(t.size(), *width));
    }
    if (const auto p = rt::Picture::parse(picture)) {
        return p->format(value.real());
    }
    return value.text();
}

std::string editText(std::string_view picture, const Value& value) {
    const std::string shown = showValue(picture, value);
    if (textPictureWidth(picture) || !rt::Picture::parse(picture)) {
        return rt::clip(shown);
    }
    return std::string(trimmed(shown));
}

Typed readTyped(std::string_view picture, std::string_view text, const Range& range) {
    if (const auto width = textPictureWidth(picture)) {
        return {.value = Value(text.substr(0, std::min(text.size(), *width))), .refusal = {}};
    }
    const std::optional<rt::Picture> p = rt::Picture::parse(picture);
    if (!p) {
        return {.value = Value(text), .refusal = {}};
    }
    // Blank text is 0 and skips the range test, so a field with the range 1 to 10 can still be
    // left empty.
    if (trimmed(text).empty()) {
        return {.value = Value(0), .refusal = {}};
    }
    if (p->kind() == rt::Picture::Kind::Number) {
        return within(readNumber(*p, picture, text), picture, text, range);
    }
    return within(readDateOrTime(*p, text), picture, text, range);
}

size_t pictureLength(std::string_view picture) {
    if (const auto width = textPictureWidth(picture)) {
        return *width;
    }
    const std::optional<rt::Picture> p = rt::Picture::parse(picture);
    // A number gets 0 and not its width: readNumber refuses one that is too long and names the
    // largest that fits.
    return p && p->kind() != rt::Picture::Kind::Number ? static_cast<size_t>(p->width()) : 0;
}

bool pictureTakes(std::string_view picture, char c) {
    const std::optional<rt::Picture> p = rt::Picture::parse(picture);
    if (!p || textPictureWidth(picture)) {
        return true;
    }
    // A number takes a letter: readTyped refuses the text by its name, where a keystroke
    // dropped on the way made another number ("1e308" 1308). What no number of the picture
    // shows it does not take at all.
    if (p->kind() == rt::Picture::Kind::Number) {
        return numberTakes(*p, c);
    }
    // This sifts single characters; text made up of them can still be refused by readTyped.
    const std::string_view allowed =
        p->kind() == rt::Picture::Kind::Date ? "0123456789/.-_, " : "0123456789: APMapm";
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // A date picture with month names ("Jul 10, 2022") takes letters.
    const bool monthNames =
        p->kind() == rt::Picture::Kind::Date &&
        p->format(rt::date(1, 1, 2001)).find_first_of("Jj") != std::string::npos;
    return allowed.find(c) != std::string_view::npos || (letter && monthNames);
}

}  // namespace qm::win
