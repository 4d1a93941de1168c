/*
 * Checks how a picture string turns a number, date or time into text and how such text turns back
 * into a value. Tables of rows go through the free functions rt::format and rt::deformat, which
 * take the picture as text, while the round-trip and parsing tests work on a parsed rt::Picture.
 * Dates and times travel as plain numbers, so the same two calls serve all three kinds. Failure
 * has no separate signal: text that does not read gives zero, a number too wide for its picture
 * gives hashes, and a date or time number out of range gives empty text.
 */
#include "platform/runtime/picture.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/runtime/dates.hpp"

namespace rt = qm::rt;

namespace {

// One formatting row, shared by the number, overflow, date and time tests. The value is a double
// because format takes dates and times as numbers too, so those rows cast their int32_t values.
struct FormatCase {
    const char* picture;
    double value;
    const char* text;
};

}  // namespace

// The expected text fills the picture's whole width, padded with blanks on the left, and the sign,
// dollar sign and commas all count towards that width. For -5.0 under "N$-10.2" the text "-$5.00"
// has six characters, so four blanks come before it. The sign stands before the dollar sign
// whichever order the picture names them in.
TEST(Picture, NumbersAsThePicturesShowThem) {
    const FormatCase cases[] = {
        // width, decimals, right-justified, commas between thousands
        {"N10.3", 12.5, "    12.500"},
        {"N10.3", 1234.5678, " 1,234.568"},
        {"N10.3", -12.5, "    12.500"},  // no sign in the picture: the magnitude only
        {"N-10.3", -12.5, "   -12.500"},
        {"N-11.3", -1234.5, " -1,234.500"},
        {"N-10.3", 0.0, "     0.000"},
        {"N-10.3", -0.0004, "     0.000"},  // rounds to zero: no sign
        {"N7.4", 0.0938, " 0.0938"},
        {"N7.4", 70.0, "70.0000"},
        {"N7.3", 15.999, " 15.999"},
        {"N5", 1728.0, "1,728"},
        {"N5", 12.5, "   13"},
        {"n4.1", 15.0, "15.0"},
        {"n3.1", 3.5, "3.5"},
        {"n6.1", 0.5, "   0.5"},
        {"n6.3", 15.999, "15.999"},
        {"n5.2", 15.994, "15.99"},
        {"n4.2", 0.455, "0.46"},
        {"n6.2", 0.0, "  0.00"},
        {"n7.3", 1.5, "  1.500"},
        {"N8.3", 2.25, "   2.250"},
        {"N4", 12.0, "  12"},
        {"N8.2", 4.0, "    4.00"},
        {"N10.1", 453.59237, "     453.6"},
        {"N8.4", 0.45359237, "  0.4536"},
        {"N16.2", 70.0, "           70.00"},
        {"N16", 115200.0, "         115,200"},
        {"n14", 1234567.0, "     1,234,567"},
        {"n-14", -250.0, "          -250"},
        {"n-10.4", -0.05, "   -0.0500"},
        // blank when zero
        {"n6.2b", 0.0, "      "},
        {"n6.2b", 0.004, "      "},
        {"n6.2b", 0.25, "  0.25"},
        {"n6.3b", 1.0, " 1.000"},
        {"n7.3b", 0.0, "       "},
        // zero fill: no grouping
        {"N04.2", 3.5, "3.50"},
        {"N04.2", 0.5, "0.50"},
        {"N03", 5.0, "005"},
        {"N03", 12.0, "012"},
        {"N06", 1234.0, "001234"},
        {"N-05", -12.0, "-0012"},
        {"N_6", 1234.0, "  1234"},
        // dollar sign
        {"N$8.2", 12.5, "  $12.50"},
        {"N$10.2", 5000.0, " $5,000.00"},
        {"N$10.2", 25000.0, "$25,000.00"},
        {"N$15.2", 15000000.0, " $15,000,000.00"},
        {"N$-10.2", -5.0, "    -$5.00"},
        {"N-$10.2", -5.0, "    -$5.00"},
        // the leading '@' and lower case change nothing
        {"@N10.2", 1.0, "      1.00"},
        {"@n9.2b", 0.0, "         "},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(rt::format(c.value, c.picture), c.text) << c.picture << " " << c.value;
    }
}

// The commas are given up before the number is. Under "N5", 12345 would be "12,345", six
// characters, so it shows as "12345"; 123456 needs six even without a comma and becomes five
// hashes. The fit is judged after rounding: 999.995 under "n6.2" becomes "1000.00", seven
// characters for six places. NaN and infinity have no digits to show and fill the width as well.
TEST(Picture, OverflowDropsTheCommasFirstThenFillsWithHashes) {
    const FormatCase cases[] = {
        {"N$8.2", 1000.0, "$1000.00"},  // "$1,000.00" is nine: shown without the comma
        {"N$8.2", 5000.0, "$5000.00"},
        {"N$8.2", 10000.0, "########"},  // "$10000.00" is nine even without it
        {"n6.2", 1000.0, "######"},
        {"n6.2", 999.995, "######"},  // rounds up to 1000.00
        {"n6.2", 999.99, "999.99"},
        {"N5", 12345.0, "12345"},
        {"N5", 123456.0, "#####"},
        {"N04.2", 12.5, "####"},
        {"N03", 1000.0, "###"},
        {"N-5", -12345.0, "#####"},
        {"N7.4", std::nan(""), "#######"},
        {"N7.4", INFINITY, "#######"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(rt::format(c.value, c.picture), c.text) << c.picture << " " << c.value;
    }
}

// Reading is looser than writing: blanks, commas and the dollar sign are skipped, and a minus may
// lead, trail or be given as parentheses. A picture's decimals are not implied in the text, so
// "0350" under "N04.2" is 350 and not 3.50. Blank, hashed or malformed text gives 0, which a
// caller cannot tell from a real zero.
TEST(Picture, NumbersReadBack) {
    struct Case {
        const char* picture;
        const char* text;
        double value;
    } cases[] = {
        {"N10.3", "    12.500", 12.5},
        {"N10.3", " 1,234.568", 1234.568},
        {"N-10.3", "   -12.500", -12.5},
        {"N-10.3", "12.5-", -12.5},
        {"N-10.3", "(12.5)", -12.5},
        {"N$10.2", " $5,000.00", 5000.0},
        {"N$8.2", "$1000.00", 1000.0},
        {"N$-10.2", "-$5.00", -5.0},
        {"N04.2", "0350", 350.0},
        {"N04.2", "3.50", 3.5},
        {"N03", "012", 12.0},
        {"n6.2b", "      ", 0.0},
        {"n6.2", "######", 0.0},
        {"n6.2", "abc", 0.0},
        {"n6.2", "1.2.3", 0.0},
        {"n6.2", "--5", 0.0},
        {"n-14", "  -250  ", -250.0},
    };
    for (const auto& c : cases) {
        // An exact comparison of doubles works here because the text and the literal in the row
        // name the same decimal and so have the same nearest double.
        EXPECT_EQ(rt::deformat(c.text, c.picture), c.value) << c.picture << " '" << c.text << "'";
    }
}

// Compares texts and not values, because a picture may show fewer digits than the value has:
// 12.345 under "N$15.2" shows as 12.35, and only that can be read back. Formatting the value read
// must then give the very same text.
TEST(Picture, FormattedNumbersRoundTrip) {
    const char* pictures[] = {"N10.3", "N-11.3", "N7.4", "N$15.2", "N04.2", "n6.2b", "N16"};
    const double values[] = {0.0, 0.5, 1.25, 12.345, 999.0, 1234.5};
    for (const char* picture : pictures) {
        const std::optional<rt::Picture> p = rt::Picture::parse(picture);
        // Must stop the test here, since the lines below dereference the optional.
        ASSERT_TRUE(p.has_value()) << picture;
        for (double v : values) {
            const std::string text = p->format(v);
            // Hashes hold no digits and read back as 0, so an overflowed text cannot round trip.
            // For example 12.345 under "N04.2" needs five characters for four places, while the 0
            // read from "####" would show as "0.00".
            if (text.find('#') != std::string::npos) {
                continue;
            }
            // Reading the text back gives the value the text shows.
            EXPECT_EQ(p->format(p->deformat(text)), text) << picture << " " << v;
        }
    }
}

// Dates are day numbers. 4 is 01/01/1801, the first one that shows, and rt::kLastDate is
// 12/31/9999; anything outside that range gives empty text. A character after the picture's number
// replaces the usual separator, with '_' standing for a blank.
TEST(Picture, DatesBothWays) {
    // The arguments are month, day, year, in that order.
    const int32_t jan26 = rt::date(1, 26, 2014);
    const int32_t jul10 = rt::date(7, 10, 2022);
    const int32_t feb09 = rt::date(2, 9, 2004);
    const FormatCase cases[] = {
        {"D1", double(jan26), "01/26/14"},
        {"D2", double(jan26), "01/26/2014"},
        {"D2", double(jul10), "07/10/2022"},
        {"@d2", 81413.0, "11/22/2023"},
        {"D3", double(jul10), "Jul 10, 2022"},
        {"D3", double(feb09), "Feb 09, 2004"},
        {"D10", double(jul10), "2022/07/10"},
        {"D10-", double(jul10), "2022-07-10"},
        {"D2.", double(jan26), "01.26.2014"},
        {"D1_", double(jan26), "01 26 14"},
        {"D2", 4.0, "01/01/1801"},
        {"D2", double(rt::kLastDate), "12/31/9999"},
        {"D2", 0.0, ""},
        {"D2", 3.0, ""},
        {"D3", -5.0, ""},
        {"D2", double(rt::kLastDate + 1), ""},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(rt::format(c.value, c.picture), c.text) << c.picture << " " << c.value;
        // Rows with empty text are checked one way only: their values, such as 3 or -5, are lost
        // in formatting, and the empty text reads back as 0.
        if (*c.text != '\0') {
            EXPECT_EQ(rt::deformat(c.text, c.picture), c.value) << c.picture << " " << c.text;
        }
    }
}

// The first rows do read, and show how far a text may stray from its picture: one-digit months,
// other separators, any letter case, a full month name. Two-digit years from 50 up fall in the
// 1900s and those up to 49 in the 2000s. The zero rows are days that do not exist, a wrong number
// of parts, a name where a number belongs or the reverse, a year before 1801, and a month too
// large for 32 bits.
TEST(Picture, DateTextsThatDoNotReadGiveZero) {
    struct Case {
        const char* picture;
        const char* text;
        double value;
    } cases[] = {
        {"D2", "1/26/2014", 77826},   // one-digit month
        {"D2", "01-26-2014", 77826},  // any separator
        {"D1", "01/26/49", double(rt::date(1, 26, 2049))},
        {"D1", "01/26/50", double(rt::date(1, 26, 1950))},
        {"D3", "JULY 10, 2022", 80913},
        {"D3", "jul 10 2022", 80913},
        {"D10", "2022/7/10", 80913},
        {"D2", "02/29/2023", 0},  // no such day
        {"D2", "02/29/2024", double(rt::date(2, 29, 2024))},
        {"D2", "13/01/2022", 0},
        {"D2", "00/10/2022", 0},
        {"D2", "07/10", 0},
        {"D2", "07/10/2022/1", 0},
        {"D2", "", 0},
        {"D2", "Jul/10/2022", 0},
        {"D3", "Jux 10, 2022", 0},
        {"D3", "07 10, 2022", 0},
        {"D2", "07/10/1800", 0},
        {"D2", "99999999999/10/2022", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::deformat(c.text, c.picture), c.value) << c.picture << " '" << c.text << "'";
    }
}

// Times count hundredths of a second, and midnight is not 0 but the first tick of the day. That is
// why 23:59:59 is kTicksPerDay - 99: the last second of the day covers the hundred ticks ending at
// kTicksPerDay.
TEST(Picture, TimesBothWays) {
    const FormatCase cases[] = {
        {"T3", double(rt::timeOf(17, 30)), "5:30PM"},
        {"T3", double(rt::timeOf(0, 0)), "12:00AM"},
        {"T3", double(rt::timeOf(12, 0)), "12:00PM"},
        {"T3", double(rt::timeOf(11, 59)), "11:59AM"},
        {"T3", double(rt::timeOf(9, 5)), "9:05AM"},
        {"T4", double(rt::timeOf(17, 30, 5)), "17:30:05"},
        {"T4", double(rt::timeOf(0, 0)), "00:00:00"},
        {"T4", double(rt::kTicksPerDay - 99), "23:59:59"},
        {"@t4", double(rt::timeOf(8, 7, 6)), "08:07:06"},
    };
    // Both directions can be compared because the values have nothing the picture would drop: the
    // T3 rows are whole minutes and the T4 rows whole seconds.
    for (const FormatCase& c : cases) {
        EXPECT_EQ(rt::format(c.value, c.picture), c.text) << c.picture << " " << c.value;
        EXPECT_EQ(rt::deformat(c.text, c.picture), c.value) << c.picture << " " << c.text;
    }
    // The seconds and hundredths a picture does not show are dropped, not rounded.
    EXPECT_EQ(rt::format(rt::timeOf(17, 30, 59, 99), "T3"), "5:30PM");
    EXPECT_EQ(rt::format(rt::timeOf(17, 30, 59, 99), "T4"), "17:30:59");
    // Zero means no time and shows as empty text, unlike midnight, which shows as "12:00AM". One
    // tick past the end of the day is empty too.
    EXPECT_EQ(rt::format(0, "T3"), "");
    EXPECT_EQ(rt::format(rt::kTicksPerDay + 1, "T4"), "");
}

// With AM or PM the hour must be from 1 to 12, so "13:30PM" and "0:30AM" are refused; without it
// the hour is read on the 24-hour clock. Seconds may be left out under T4 and "PM" may be used
// there, but a lone hour or a fourth part is refused. The 0 of a refused text cannot be mistaken
// for midnight, whose value is not zero.
TEST(Picture, TimeTextsThatDoNotReadGiveZero) {
    struct Case {
        const char* picture;
        const char* text;
        int32_t value;
    } cases[] = {
        {"T3", "5:30 pm", rt::timeOf(17, 30)},
        {"T3", "05:30PM", rt::timeOf(17, 30)},
        {"T3", "17:30", rt::timeOf(17, 30)},
        {"T4", "5:30:00PM", rt::timeOf(17, 30)},
        {"T4", "7:05", rt::timeOf(7, 5)},
        {"T3", "13:30PM", 0},
        {"T3", "0:30AM", 0},
        {"T4", "24:00:00", 0},
        {"T4", "12:60:00", 0},
        {"T4", "12:00:60", 0},
        {"T4", "12", 0},
        {"T4", "1:2:3:4", 0},
        {"T3", "5:30XM", 0},
        {"T3", "PM 5:30", 0},
        {"T3", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::deformat(c.text, c.picture), c.value) << c.picture << " '" << c.text << "'";
    }
}

// Parsing takes the whole string or nothing: one character too many, as in "D2x" or "N10.2bb",
// refuses the picture.
TEST(Picture, ParsesOnlyWellFormedPictures) {
    const char* good[] = {"N10.2", "@N$10.2", "N-12.2", "N_5", "N05", "n9.2b",
                          "D1",    "D10-",    "T3",     "t4",  "N1",  "N255.15"};
    for (const char* g : good) {
        EXPECT_TRUE(rt::Picture::parse(g).has_value()) << g;
    }
    // Covers a missing kind or width, a zero width, a point without digits on both sides, repeated
    // flags, kinds and styles that are not supported, and a width of 256, one above the largest
    // accepted in the list above.
    const char* bad[] = {"",     "@",    "N",    "N0",      "N.2", "N10.", "N10.2x",
                         "N$$5", "N--5", "N256", "N5.16",   "D4",  "D2x",  "D",
                         "T1",   "T",    "X10",  "N10.2bb", "S10", "N 5"};
    for (const char* b : bad) {
        EXPECT_FALSE(rt::Picture::parse(b).has_value()) << b;
    }
    // The width counts every character of the shown text. For "D3" it is 12, as in "Jul 10, 2022":
    // three letters, a blank, two digits, a comma, a blank and four digits.
    EXPECT_EQ(rt::Picture::parse("N$15.2")->width(), 15);
    EXPECT_EQ(rt::Picture::parse("D3")->width(), 12);
    EXPECT_EQ(rt::Picture::parse("T4")->kind(), rt::Picture::Kind::Time);
    // Not a picture: plain conversions.
    EXPECT_EQ(rt::format(1.25, "Q5"), "1.25");
    EXPECT_EQ(rt::deformat("2.5", "Q5"), 2.5);
}
