// The printed rate table: labels and price rules by kind, headings, paging in the recording
// printer, and header and footer clear of the lines.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/report/report.hpp"
#include "platform/runtime/dates.hpp"
#include "tariffcore/src/display/rate_table_print.hpp"
#include "tariffcore/src/display/tests/table_rows.hpp"

namespace qm::tariff::display {
namespace {

using test::row;

// The label heading stands left of the first price heading by less than this.
constexpr int kLabelRoom = 100;

TEST(RateTablePrint, Labels) {
    struct Case {
        int32_t kind;
        RTTBL_QUEUE row;
        const char* label;
    } cases[] = {
        {410, row({15.999}), "15.999"},
        {410, row({15}), "  15.0"},
        {381, row({999}), "Oversized"},
        {388, row({999}), "Oversized"},
        {392, row({999}), "Oversized"},
        {396, row({999}), "Oversized"},
        {415, row({999}), "Oversized"},
        {390, row({998}), "Postcard"},
        {411, row({998}), "Postcard"},
        {417, row({998}), "Postcard"},
        {388, row({318}, "LTR"), "LTR"},
        {381, row({321}, "  w/Sig"), "  w/Sig"},
        {381, row({2}), " 2.0"},
        {415, row({1.5}), "  1.50"},  // seven characters through a six-character field
        {380, row({7}, "3.25"), "  3.25"},
        {399, row({3}), " 3.0"},
        {387, row({0.25}), "  0.25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printRow(c.kind, c.row).label, c.label) << c.kind;
    }
}

TEST(RateTablePrint, PriceRules) {
    // 381: zones 1 to 5 always, 6 to 9 only when above 0.
    const PrintRow p381 = printRow(381, row({1, 2.5, 2.5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p381.prices[0], "  2.50");
    EXPECT_EQ(p381.prices[2], "  0.00");
    EXPECT_EQ(p381.prices[5], "");
    // Entry-keyed kinds: a dash for a missing price in a row with an entry name only.
    EXPECT_EQ(printRow(400, row({601, 997, 0, 0.2}, "", "None")).prices[0], "-");
    EXPECT_EQ(printRow(400, row({601, 997, 0, 0.2}, "", "None")).prices[1], " 0.200");
    EXPECT_EQ(printRow(400, row({604, 997, 0}, "", "")).prices[0], "");
    EXPECT_EQ(printRow(400, row({601, 997}, "3.3 oz.", "None")).label2, "None");
    // 401's tenth price comes from col12, 407's per-pound price from col07.
    const PrintRow p401 = printRow(401, row({601, 997, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.5}, "", "X"));
    EXPECT_EQ(p401.prices[9], " 1.500");
    const PrintRow p407 = printRow(407, row({301, 0, 0, 0, 0, 0, 0.4}));
    EXPECT_EQ(p407.prices[6], " 0.400");
    EXPECT_EQ(p407.prices[5], "+   ");
    // 399: weight, postage and the cross-reference.
    const PrintRow p399 = printRow(399, row({3, 0}, "RES 1"));
    EXPECT_EQ(p399.prices[0], " 0.000");
    EXPECT_EQ(p399.prices[1], "RES 1");
    // 380: col01 as a whole number of two characters.
    EXPECT_EQ(printRow(380, row({7, 1})).prices[0], " 7");
    // 411 prints col02, col04, col05, col06, then col07 when positive.
    const PrintRow p411 = printRow(411, row({1, 0.1, 0.9, 0.2, 0.3, 0.4, 0}));
    EXPECT_EQ(p411.prices[1], " 0.200");
    EXPECT_EQ(p411.prices[4], "");
    // 417: the nonautomation prices only when not zero.
    const PrintRow p417 = printRow(417, row({1, 0.5, 0.4, 0.3, 0}));
    EXPECT_EQ(p417.prices[2], " 0.300");
    EXPECT_EQ(p417.prices[3], "");
}

TEST(RateTablePrint, Headings) {
    EXPECT_EQ(printHeadings(381)->weight, "Pounds");
    EXPECT_EQ(printHeadings(382)->weight, "Ounces");
    EXPECT_EQ(printHeadings(381)->fields[8], "Zone 9");
    EXPECT_EQ(printHeadings(401)->top[5], "Machinable");
    EXPECT_EQ(printHeadings(414)->fields[5], "+    ");
    EXPECT_TRUE(printHeadings(414)->fields[2].empty());
    EXPECT_EQ(printHeadings(397)->orientation, report::Orientation::Landscape);
    EXPECT_EQ(printHeadings(417)->orientation, report::Orientation::Portrait);
    EXPECT_FALSE(printHeadings(379).has_value());
    for (int32_t k = table_kind::kFirst; k <= table_kind::kLast; ++k) {
        EXPECT_TRUE(printHeadings(k).has_value()) << k;
    }
}

// A portrait page prints only its first columns: a kind that fills or heads a column beyond
// them would lose it on paper without a word.
TEST(RateTablePrint, EveryKindFitsTheColumnsOfItsPage) {
    const RTTBL_QUEUE full = row({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "A", "B");
    for (int32_t kind = table_kind::kFirst; kind <= table_kind::kLast; ++kind) {
        const std::optional<PrintHeadings> h = printHeadings(kind);
        ASSERT_TRUE(h.has_value()) << kind;
        const size_t columns = h->orientation == report::Orientation::Portrait
                                   ? size_t{kPortraitPriceColumns}
                                   : size_t{kLandscapePriceColumns};
        const PrintRow printed = printRow(kind, full);
        for (size_t i = columns; i < kPrintPriceColumns; ++i) {
            EXPECT_TRUE(printed.prices[i].empty()) << kind << " column " << i + 1;
            EXPECT_TRUE(h->fields[i].empty()) << kind << " heading " << i + 1;
        }
    }
}

class PrintedJob : public ::testing::Test {
  protected:
    const report::Document& print(int32_t kind, size_t lines) {
        for (size_t i = 0; i < lines; ++i) {
            rows.add(row({static_cast<double>(i + 1), 1.25, 1.25}, "", "None"));
        }
        PrintRateTable(rows, kind, "Priority Mail - Retail");
        EXPECT_EQ(printer.jobs().size(), 1u);
        return printer.jobs().back();
    }
    // Printed lines: the heights at which a price of the rows stands.
    static size_t lines(const report::Page& p) {
        std::set<int> ys;
        for (const report::PlacedText& t : p.texts) {
            if (t.text == "  1.25" || t.text == " 1.250") {
                ys.insert(t.y);
            }
        }
        return ys.size();
    }
    rt::FixedNow now{rt::date(3, 4, 2024), rt::timeOf(17, 30)};
    report::ScopedRecordingPrinter printer;
    RateTableQueue rows;
};

TEST_F(PrintedJob, PortraitPagesOfFiftyLinesEachWithTitleHeadingsAndFooter) {
    const report::Document& doc = print(381, 120);
    EXPECT_EQ(doc.title, "Print Rate");
    ASSERT_EQ(doc.pages.size(), 3u);
    const size_t expected[] = {50, 50, 20};
    for (size_t i = 0; i < 3; ++i) {
        const report::Page& p = doc.pages[i];
        EXPECT_EQ(lines(p), expected[i]);
        EXPECT_NE(p.find("Priority Mail - Retail"), nullptr);
        EXPECT_NE(p.find("Pounds"), nullptr);
        EXPECT_NE(p.find("Zone 9"), nullptr);
        EXPECT_NE(p.find("Printed on Monday, March 4, 2024, at 5:30pm from TariffDesk"), nullptr);
    }
}

TEST_F(PrintedJob, LandscapePagesOfThirtyNineLines) {
    const report::Document& doc = print(400, 40);
    EXPECT_EQ(doc.orientation, report::Orientation::Landscape);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(lines(doc.pages[0]), 39u);
    EXPECT_EQ(lines(doc.pages[1]), 1u);
    EXPECT_NE(doc.pages[1].find("Carrier Rt."), nullptr);
}

TEST_F(PrintedJob, PortraitHeadingsAreCutToEightCharacters) {
    const report::Document& doc = print(417, 1);
    EXPECT_NE(doc.pages[0].find("NAMch.Mx"), nullptr);
    EXPECT_EQ(doc.pages[0].find("NAMch.Mxd."), nullptr);
}

TEST_F(PrintedJob, AnEmptyQueuePrintsOnePageWithoutLines) {
    const report::Document& doc = print(381, 0);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_NE(doc.pages[0].find("Pounds"), nullptr);
}

TEST_F(PrintedJob, AKindWithoutLayoutPrintsNothing) {
    rows.add(row({1, 2}));
    PrintRateTable(rows, 418, "T");
    EXPECT_TRUE(printer.jobs().empty());
}

// On the page of every kind, each column heading ends where the prices under it end: the
// n-th heading printed is the heading of the n-th price field that has one, and stands over
// that field's column, never beside the heading before it.
TEST(RateTablePrintPage, EveryHeadingStandsOverItsOwnColumn) {
    for (int32_t kind = table_kind::kFirst; kind <= table_kind::kLast; ++kind) {
        const std::optional<PrintHeadings> headings = printHeadings(kind);
        if (!headings) {
            continue;
        }
        SCOPED_TRACE(kind);
        report::ScopedRecordingPrinter printer;
        RateTableQueue rows;
        rows.add(row({1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25, 1.25}, "A",
                     "B"));
        PrintRateTable(rows, kind, "Title");
        ASSERT_EQ(printer.jobs().size(), 1u);
        const report::Layout layout = printLayout(headings->orientation);
        const report::Field* first = nullptr;
        std::map<int, int> columnEnds;  // by field number, on the page
        for (const report::Field& f : layout.detail.fields) {
            for (int n = 1; n <= static_cast<int>(kPrintPriceColumns); ++n) {
                if (f.name == "RPQ:FIELD" + std::to_string(n)) {
                    columnEnds[n] = layout.bodyX + f.x + f.width;
                }
            }
        }
        for (const report::Field& f : layout.header.fields) {
            if (f.name == "ZONEHEADERFIELD1") {
                first = &f;
            }
        }
        ASSERT_NE(first, nullptr);
        const int headingY = layout.header.y + first->y;
        std::vector<int> named;  // the fields with a heading, in order
        for (int n = 1; n <= 12; ++n) {
            const std::string& h = headings->fields[static_cast<size_t>(n - 1)];
            if (columnEnds.contains(n) && h.find_first_not_of(' ') != std::string::npos) {
                named.push_back(n);
            }
        }
        size_t i = 0;
        for (const report::PlacedText& t : printer.jobs()[0].pages[0].texts) {
            if (t.y != headingY || t.x < first->x + layout.header.x - kLabelRoom) {
                continue;
            }
            ASSERT_LT(i, named.size()) << t.text;
            EXPECT_GT(t.width, 0) << t.text;
            EXPECT_EQ(t.x + t.width, columnEnds[named[i]])
                << "'" << t.text << "', field " << named[i];
            ++i;
        }
        EXPECT_EQ(i, named.size());
    }
}

// Every full page keeps its header above the first line and its footer below the last.
TEST(RateTablePrintPage, HeaderAndFooterStayClearOfTheLines) {
    for (const auto& [kind, full] : {std::pair{381, size_t{50}}, {400, size_t{39}}}) {
        report::ScopedRecordingPrinter printer;
        RateTableQueue rows;
        for (size_t i = 0; i < full; ++i) {
            rows.add(row({static_cast<double>(i + 1), 1.25, 1.25}, "", "None"));
        }
        PrintRateTable(rows, kind, "Title");
        ASSERT_EQ(printer.jobs().size(), 1u);
        const report::Document& doc = printer.jobs()[0];
        ASSERT_EQ(doc.pages.size(), 1u) << kind;
        const report::Layout layout = printLayout(doc.orientation);
        int headerBottom = 0;
        int footerTop = 1 << 30;
        int bodyTop = 1 << 30;
        int bodyBottom = 0;
        for (const report::PlacedText& t : doc.pages[0].texts) {
            if (t.y < layout.bodyY) {
                headerBottom = std::max(headerBottom, t.y + t.height);
            } else if (t.y >= layout.footer.y) {
                footerTop = std::min(footerTop, t.y);
            } else {
                bodyTop = std::min(bodyTop, t.y);
                bodyBottom = std::max(bodyBottom, t.y + t.height);
            }
        }
        EXPECT_LE(headerBottom, bodyTop) << kind;
        EXPECT_LE(bodyBottom, footerTop) << kind;
        EXPECT_LT(footerTop, doc.pageHeight) << kind;
    }
}

// The two label columns of the landscape page (the weight, then the entry) both begin where
// their texts begin, so that "DDU" stands under "None", "DNDC" and "DSCF" rather than indented
// by the letter it lacks.
TEST(RateTablePrint, TheLabelColumnsLineTheirTextsUpOnTheLeft) {
    int columns = 0;
    for (const report::Field& f : printLayout(report::Orientation::Landscape).detail.fields) {
        if (f.name == "RPQ:FIELD13" || f.name == "RPQ:FIELD14") {
            EXPECT_EQ(f.align, report::Align::Left) << f.name;
            ++columns;
        }
    }
    EXPECT_EQ(columns, 2);
}

}  // namespace
}  // namespace qm::tariff::display
