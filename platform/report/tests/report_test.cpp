// Bands on pages: where every field lands, when a page breaks, what a job without details
// prints.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/report/report.hpp"

namespace qm::report {
namespace {

// A portrait page like the printed rate table's: a 646-high header at y 396 with a title and a
// rule, a 177-high detail with a label and two prices, a footer at y 10000.
Layout portrait() {
    Layout l;
    l.jobTitle = "Print Rate";
    l.orientation = Orientation::Portrait;
    l.bodyX = 500;
    l.bodyY = 1000;
    l.bodyWidth = 7500;
    l.bodyHeight = 9000;
    l.font = Font{"Courier New", 8};
    l.header = Band{.x = 500,
                    .y = 396,
                    .width = 7500,
                    .height = 646,
                    .fields = {{.name = "TITLE",
                                .x = 0,
                                .y = 73,
                                .width = 7500,
                                .height = 219,
                                .align = Align::Centre,
                                .font = Font{"Arial", 12}},
                               {.name = "HEAD1",
                                .x = 833,
                                .y = 396,
                                .width = 531,
                                .align = Align::Right,
                                .maxChars = 8}},
                    .boxes = {{.x = 10, .y = 563, .width = 7500, .height = 21}}};
    l.detail = Band{.height = 177,
                    .fields = {{.name = "LABEL",
                                .x = 31,
                                .width = 667,
                                .height = 135,
                                .align = Align::Right,
                                .maxChars = 10},
                               {.name = "F1",
                                .x = 708,
                                .width = 656,
                                .height = 135,
                                .align = Align::Right,
                                .maxChars = 8},
                               {.text = "+", .x = 1400}}};
    l.footer = Band{.x = 500,
                    .y = 10000,
                    .width = 7500,
                    .height = 833,
                    .fields = {{.name = "FOOTER1",
                                .x = 0,
                                .y = 219,
                                .width = 7500,
                                .align = Align::Centre,
                                .font = Font{"Arial", 8}}}};
    return l;
}

Document printRows(Layout layout, int rows) {
    Report r(std::move(layout));
    r.set("TITLE", "Priority Mail Retail");
    r.set("HEAD1", "NAMch.Mxd.");  // longer than the 8 characters the heading shows
    r.open();
    for (int i = 1; i <= rows; ++i) {
        r.set("LABEL", std::to_string(i) + ".0");
        r.set("F1", "  7.50");
        r.set("FOOTER1", "Printed on page " + std::to_string(r.isOpen() ? i : 0));
        r.printDetail();
    }
    return r.finish();
}

TEST(Report, PortraitPagesHoldFiftyDetailsEachWithHeaderAndFooter) {
    const Document d = printRows(portrait(), 120);
    ASSERT_EQ(d.pages.size(), 3u);
    EXPECT_EQ(d.pageWidth, 8500);
    EXPECT_EQ(d.pageHeight, 11000);
    const int perPage[] = {50, 50, 20};
    for (size_t p = 0; p < 3; ++p) {
        const Page& page = d.pages[p];
        int labels = 0;
        for (const PlacedText& t : page.texts) {
            labels += t.x == 500 + 31 ? 1 : 0;
        }
        EXPECT_EQ(labels, perPage[p]) << "page " << p + 1;
        const PlacedText* title = page.find("Priority Mail Retail");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->x, 500);
        EXPECT_EQ(title->y, 396 + 73);
        EXPECT_EQ(title->align, Align::Centre);
        EXPECT_EQ(title->font, (Font{"Arial", 12}));
        ASSERT_NE(page.find("NAMch.Mx"), nullptr);  // cut to its 8 characters
        ASSERT_EQ(page.boxes.size(), 1u);
        EXPECT_EQ(page.boxes[0].y, 396 + 563);
    }
    // The first detail of a page sits at the top of the body, each next one 177 lower.
    const PlacedText* first = d.pages[1].find("51.0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->y, 1000);
    EXPECT_EQ(first->font, (Font{"Courier New", 8}));  // the layout's font
    const PlacedText* last = d.pages[1].find("100.0");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->y, 1000 + 49 * 177);
    // The footer prints the values current when its page ends.
    EXPECT_NE(d.pages[0].find("Printed on page 51"), nullptr);
    EXPECT_NE(d.pages[2].find("Printed on page 120"), nullptr);
    const PlacedText* plus = d.pages[2].find("+");
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->x, 500 + 1400);
    EXPECT_EQ(plus->width, 0);  // the width of its text
}

TEST(Report, LandscapeBodyOf7000HoldsThirtyNineDetails) {
    Layout l = portrait();
    l.orientation = Orientation::Landscape;
    l.bodyHeight = 7000;
    const Document d = printRows(l, 40);
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.pageWidth, 11000);
    EXPECT_EQ(d.pageHeight, 8500);
    EXPECT_NE(d.pages[0].find("39.0"), nullptr);
    EXPECT_EQ(d.pages[0].find("40.0"), nullptr);
    EXPECT_EQ(d.pages[1].find("40.0")->y, 1000);
}

// A job of several pages numbers each at the right end of the footer's first line, in the
// footer's font; a job of one page says nothing of pages.
TEST(Report, EveryPageOfAJobOfSeveralSaysWhichPageOfHowManyItIs) {
    const struct {
        int rows;
        std::vector<std::string> numbers;
    } cases[] = {
        {50, {}},
        {51, {"Page 1 of 2", "Page 2 of 2"}},
        {120, {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}},
    };
    for (const auto& c : cases) {
        const Document d = printRows(portrait(), c.rows);
        std::vector<std::string> numbers;
        for (const Page& page : d.pages) {
            for (const PlacedText& t : page.texts) {
                if (!t.text.starts_with("Page ")) {
                    continue;
                }
                numbers.push_back(t.text);
                EXPECT_EQ(t.y, 10000 + 219) << t.text;
                EXPECT_EQ(t.x, 500);
                EXPECT_EQ(t.width, 7500);
                EXPECT_EQ(t.align, Align::Right);
                EXPECT_EQ(t.font, (Font{"Arial", 8}));
            }
        }
        EXPECT_EQ(numbers, c.numbers) << c.rows << " rows";
    }
}

TEST(Report, AJobWithoutDetailsIsOnePageWithHeaderAndFooter) {
    Report r(portrait());
    r.set("TITLE", "Zone Chart for ZIP 606");
    r.open();
    const Document d = r.finish();
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_NE(d.pages[0].find("Zone Chart for ZIP 606"), nullptr);
    // Blank values print nothing.
    for (const PlacedText& t : d.pages[0].texts) {
        EXPECT_FALSE(t.text.empty());
    }
}

TEST(Report, CloseSendsTheJobToThePrinterOnceAndOnlyWhenOpen) {
    ScopedRecordingPrinter rec;
    Report r(portrait());
    EXPECT_FALSE(r.close());  // never opened
    r.open();
    r.printDetail();
    EXPECT_TRUE(r.close());
    EXPECT_FALSE(r.close());
    ASSERT_EQ(rec.jobs().size(), 1u);
    EXPECT_EQ(rec.jobs()[0].title, "Print Rate");
    // Opening again starts a fresh job.
    r.open();
    r.printDetail();
    r.printDetail();
    EXPECT_TRUE(r.close());
    ASSERT_EQ(rec.jobs().size(), 2u);
    EXPECT_EQ(rec.jobs()[1].pages.size(), 1u);
}

TEST(Report, ADetailTallerThanTheBodyStillPrintsOncePerPage) {
    Layout l = portrait();
    l.detail.height = 20000;
    const Document d = printRows(l, 3);
    EXPECT_EQ(d.pages.size(), 3u);
}

}  // namespace
}  // namespace qm::report
