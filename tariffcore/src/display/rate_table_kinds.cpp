/*
 * Describes how each kind of rate table looks, once as a list on the screen and once as a printed
 * page, and finds such a description by its number. Small helpers make columns, groups of columns
 * and whole layouts; makeKinds joins them into one record for each kind from 380 to 417. The two
 * sides of a record are written separately but draw on the same numbered fields of a row, so a
 * field that moves has to be changed in both. rateTableKinds builds the records on first use and
 * keeps them, and rateTableKind searches them.
 */
#include "tariffcore/src/display/rate_table_kinds.hpp"

#include <initializer_list>

namespace qm::tariff::display {

namespace {

using win::Align;
using Columns = std::vector<ScreenColumn>;

// ---- the vocabulary of the list layouts ---------------------------------------------------

constexpr std::string_view kTextPicture = "@s10";

// The headings of the zone columns, on the screen and in print.
const std::vector<std::string_view> kZones{"Zone 1", "Zone 2", "Zone 3", "Zone 4", "Zone 5",
                                           "Zone 6", "Zone 7", "Zone 8", "Zone 9"};

// A column for a numeric field, be it a price or the weight in field 1. The picture stays empty
// unless the caller gives one, as kind 391 does with "n4.1" for its ounces in a list whose own
// picture is "n6.3b". Heading and picture come in as views; the callers pass literals, which
// outlive the records.
ScreenColumn price(int field, std::string_view heading = {}, int width = 40,
                   std::string_view picture = {}) {
    // Alignment, headingAlign and the text flag keep the defaults of the struct. A column that
    // needs another alignment is written out in full, as "Metered" in kind 383 is.
    return {.field = field, .heading = heading, .width = width, .picture = picture};
}
// A column shown as characters, for which the text flag and kTextPicture are set together. The
// single align argument serves the cells and the heading alike; kind 406 wants a centred heading
// over left-aligned labels and therefore writes its column out. The field is mostly 13 or 14, but
// kinds 385 and 395 show field 1 this way.
ScreenColumn text(int field, std::string_view heading = {}, int width = 40,
                  Align align = Align::Left) {
    // group, constant and endsLine are left at their defaults; group() or twoLineGroup() fills in
    // the group afterwards.
    return {.field = field,
            .heading = heading,
            .width = width,
            .align = align,
            .picture = kTextPicture,
            .text = true,
            .headingAlign = align};
}
// The first field of a group in the tables whose rows have two lines: the first character of
// col14 (blank in these tables) alone on the first line, the group's columns on the next.
ScreenColumn firstLine() {
    // endsLine closes the first line, so the columns that follow start on the second. The group is
    // not set at this point: twoLineGroup writes it once this column stands in front of the
    // others.
    return {.field = 14,
            .width = 4,
            .align = Align::Left,
            .picture = "@s1",
            .text = true,
            .headingAlign = Align::Left,
            .endsLine = true};
}
// A group of such a table: its heading over the first-line field and its columns.
Columns twoLineGroup(std::string_view heading, Columns cols) {
    // The first-line field has to go in before the loop, so that it gets the group heading as well
    // and belongs to the same group as the columns under it. For "Retail" in kind 385 the two
    // columns passed in become three: fields 14, 1 and 2. cols is the function's own copy, so the
    // caller's list is not touched.
    cols.insert(cols.begin(), firstLine());
    for (ScreenColumn& c : cols) {
        // An empty heading is allowed. The last group of kind 394 passes {} and still gets its
        // first-line field, so it keeps the two-line form of its neighbours, while "Mixed NDC" is
        // the heading of the column itself.
        c.group = heading;
    }
    return cols;
}
// The page's label of the row, right-aligned under the weight heading.
ScreenColumn printedLabel(std::string_view heading) {
    // kPrintedLabelField takes the place of a row's field number, so the list shows the text made
    // for the page instead of a stored value. Kind 415 needs that, for the reason given at its
    // record. text() passes the right alignment on to the heading too.
    return text(kPrintedLabelField, heading, 40, Align::Right);
}
// The sign between the per-piece prices and the per-pound price. It sets no field, since its text
// comes from constant. Each list with this column has a print span with field 0 and
// PriceRule::Plus, which gives the sign a print column of its own: in kind 398 the span {3, 0, 1,
// PriceRule::Plus} takes print column 3, and the per-pound price follows in column 4.
ScreenColumn plus(int width) {
    return {.width = width, .align = Align::Centre, .constant = "+"};
}
// An empty column, without field, heading or constant, that follows a group. It is handed to
// screen() as a part of its own, because inside group() it would take the group's heading and
// count as one of its columns. The page has no counterpart: the ten print columns of kind 401 come
// from fields 3 to 12 without a gap.
ScreenColumn spacer() {
    return {.width = 4};
}
// Price columns without headings for the fields first to last.
Columns priceRun(int first, int last, int width = 40) {
    // Both ends are included, so priceRun(5, 12) in kind 386 gives eight columns. A last field
    // below the first gives an empty list, which screen() joins without effect.
    Columns out;
    for (int f = first; f <= last; ++f) {
        // The empty heading is passed only to reach the width argument; zoneColumns fills the
        // headings in afterwards, while kinds 380 and 386 leave them empty.
        out.push_back(price(f, {}, width));
    }
    return out;
}
// One column for each zone from firstZone to Zone 9, taken from consecutive fields starting at
// firstField. firstZone has to lie between 1 and 9, since it also serves as an index into kZones.
Columns zoneColumns(int firstField, int firstZone, int width = 40) {
    // From firstZone to 9 there are 10 - firstZone columns, so the last field is firstField + 9 -
    // firstZone. zoneColumns(2, 1) covers fields 2 to 10 for Zones 1 to 9; zoneColumns(2, 3, 42)
    // in kind 406 covers fields 2 to 8 for Zones 3 to 9, its first zones being merged in a
    // separate column for field 1.
    Columns out = priceRun(firstField, firstField + 9 - firstZone, width);
    for (size_t i = 0; i < out.size(); ++i) {
        // Zones count from 1 and the vector from 0, hence the - 1. With firstZone 3 the seven
        // columns read entries 2 to 8, and the last column meets the last entry whatever the first
        // zone is. The 9 in the field calculation and the length of kZones must therefore stay
        // equal.
        out[i].heading = kZones[static_cast<size_t>(firstZone - 1) + i];
    }
    return out;
}
// Puts one heading over columns that share a single line. Unlike twoLineGroup it adds no column,
// so the list comes back with the same length and order. It works on a copy, which allows it to
// take a brace list or the result of another helper.
Columns group(std::string_view heading, Columns cols) {
    for (ScreenColumn& c : cols) {
        // Only the group is written; a column's own heading stays, as "5-Digit" does under
        // "Automation".
        c.group = heading;
    }
    return cols;
}

// The label columns of the Bound Printed Matter presort tables.
Columns zoneLabels() {
    // The two label columns have no headings and are slightly wider than the usual 40. The kinds
    // that use them, 397, 398, 407 and 414, all set PrintLabel::TextAnd14 for the page, and all
    // start their prices at field 2, with 1 as their key column.
    return {text(13, {}, 42), text(14, {}, 42, Align::Right)};
}
// Shared by kinds 400, 401 and 412, so a change here alters all three lists. Their pages do not
// use it: each has its own headings and a first span that starts at field 3, and these have to be
// kept in step by hand.
Columns carrierRouteGroup() {
    // The label columns go inside group() with the prices, so "Carrier Route" stands over all six
    // columns. Fields 1 and 2 are left out of the list; the three kinds name them in keyColumns
    // instead.
    return group("Carrier Route", {text(13), text(14, "Entry"), price(3, "Saturation"),
                                   price(4, "HD Plus"), price(5, "Hi.Den."), price(6, "Basic")});
}

// Joins the parts into one layout. In the calls the outer braces hold the list of parts, the next
// pair one part, and a further pair, where there is one, a single ScreenColumn written out. Hence
// a list without helpers still needs two pairs, and a lone spacer is written {spacer()}.
ScreenLayout screen(std::string_view picture, std::initializer_list<Columns> parts) {
    // The picture belongs to the layout as a whole; a column may carry one of its own beside it.
    // The columns start empty and are filled by the loop.
    ScreenLayout l{picture, {}};
    // The order of the parts, and of the columns within each, becomes the order of the list.
    // Nothing is sorted by field number, so a label from field 13 can stand before the price from
    // field 2.
    for (const Columns& p : parts) {
        // An initializer_list gives only const access to its elements, so the columns are copied
        // rather than moved. That happens once for each record, as the records are built a single
        // time.
        l.columns.insert(l.columns.end(), p.begin(), p.end());
    }
    return l;
}

// ---- the records ----------------------------------------------------------------------------

constexpr report::Orientation P = report::Orientation::Portrait;
// The landscape kinds are exactly those whose label is PrintLabel::TextAnd14; the portrait ones
// use the other label forms. A new kind with two label columns follows that pattern if it takes
// both settings.
constexpr report::Orientation L = report::Orientation::Landscape;

// Screen columns name their field directly, while the page maps fields through spans: first print
// column, first field, number of columns, rule and, where needed, a picture. In kind 412 the list
// skips field 8, so the page needs two spans: {1, 3, 5} puts fields 3 to 7 in print columns 1 to
// 5, and {6, 9, 2} puts fields 9 and 10 in columns 6 and 7. That makes seven columns, matching its
// seven headings. A single span of seven would print field 8 under "AADC".
std::vector<RateTableKind> makeKinds() {
    // The ounce label as text from field 13, used by kinds 389, 390, 410, 411 and 417 in place of
    // the number in field 1. Right alignment lets it read like a column of figures.
    const ScreenColumn ozsRight = text(13, "Ozs.", 40, Align::Right);
    // The page side of zoneColumns(2, 1) for kinds 381, 382 and 388. The first span puts fields 2
    // to 6 in print columns 1 to 5, the second fields 7 to 10 in columns 6 to 9, so together they
    // cover Zones 1 to 9 without gap or overlap. The split exists because the two ranges follow
    // different rules; kinds 384, 387 and 415 treat all nine zones alike and get by with one span.
    const std::vector<PriceSpan> zonePrices{{1, 2, 5, PriceRule::Always, "n6.2"},
                                            {6, 7, 4, PriceRule::Positive, "n6.2"}};
    // The numbers in keyColumns are, in each record that has them, fields that neither its list
    // nor its spans use. widths is set where the list is widest: the columns of 401 add up to 508,
    // of 402 to 520 and of 403 to 14 x 40 + 4 = 564, against 480 at most in the other records.
    // Kind 414 keeps the sign and the per-pound price in print columns 6 and 7 although only 1 and
    // 2 are filled before them, so it uses placedHeadings, which name their column, instead of a
    // plain list that would run on from 1 to 4.
    return {
        {.kind = 380,
         .screen = screen("n7.3b", {priceRun(1, 12)}),
         .print = {.orientation = P,
                   .label = PrintLabel::Number,
                   .labelPicture = "n6.2",
                   .spans = {{1, 1, 1, PriceRule::Always, "n_2"},
                             {2, 2, 9, PriceRule::Always, "n6.2"}},
                   .labelThroughWeightField = false}},
        {.kind = 381,
         .screen = screen("n6.2b", {{price(1, "Lbs.")}, zoneColumns(2, 1), {price(11), price(12)}}),
         .print = {.orientation = P,
                   .weightHeading = "Pounds",
                   .headings = kZones,
                   .label = PrintLabel::Codes,
                   .labelPicture = "n4.1",
                   .spans = zonePrices}},
        {.kind = 382,
         .screen = screen("n6.2b", {{price(1, "Ozs.")}, zoneColumns(2, 1), {price(11), price(12)}}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = kZones,
                   .label = PrintLabel::Codes,
                   .labelPicture = "n4.1",
                   .spans = zonePrices}},
        {.kind = 383,
         .screen = screen("n6.2b", {{price(1, "Ozs."),
                                     price(2, "Stamped"),
                                     {.field = 3,
                                      .heading = "Metered",
                                      .align = Align::Left,
                                      .headingAlign = Align::Left}}}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = {"Stamped", "Metered"},
                   .label = PrintLabel::Weight,
                   .labelPicture = "n3.1",
                   .spans = {{1, 2, 2, PriceRule::Always, "n6.2"}}}},
        {.kind = 384,
         .screen = screen("n6.2b", {{{.field = 13,
                                      .heading = " Box",
                                      .width = 42,
                                      .align = Align::Centre,
                                      .picture = kTextPicture,
                                      .text = true,
                                      .headingAlign = Align::Centre}},
                                    zoneColumns(2, 1, 42)}),
         .print = {.orientation = P,
                   .weightHeading = "Box",
                   .headings = kZones,
                   .label = PrintLabel::Text,
                   .spans = {{1, 2, 9, PriceRule::Always, "n6.2"}}},
         .keyColumns = {1}},
        {.kind = 385,
         .screen = screen("n6.2b",
                          {twoLineGroup("Retail", {text(1, "Lbs."), price(2, "Singl PC", 45)}),
                           twoLineGroup("Commercial",
                                        {price(3, "5-Dig Pre.", 45), price(4, "Basic Pre.", 45)})}),
         .print = {.orientation = P,
                   .weightHeading = "Lbs",
                   .headings = {"Singl PC", "5-Dig Pre.", "Basic Pre."},
                   .top = {{1, "Retail"}, {2, "Commercial"}},
                   .label = PrintLabel::Weight,
                   .labelPicture = "n4.1",
                   .spans = {{1, 2, 3, PriceRule::Always, "n6.2"}}}},
        {.kind = 386,
         .screen = screen(
             "n6.2b", {{price(1, "Ozs."), price(2, "Flat"), price(3, "Parcel"), price(4, "Key ID")},
                       priceRun(5, 12)}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = {"Flat", "Parcel", "Key ID"},
                   .label = PrintLabel::Weight,
                   .labelPicture = "n4.1",
                   .spans = {{1, 2, 3, PriceRule::Always, "n6.2"}}}},
        {.kind = 387,
         .screen =
             screen("n6.2b", {{price(1, "Cub.Ft.")}, zoneColumns(2, 1), {price(11), price(12)}}),
         .print = {.orientation = P,
                   .weightHeading = "Cu.Ft.",
                   .headings = kZones,
                   .label = PrintLabel::Weight,
                   .labelPicture = "n6.2",
                   .spans = {{1, 2, 9, PriceRule::Always, "n6.2"}},
                   .labelThroughWeightField = false}},
        {.kind = 388,
         .screen = screen("n6.2b", {{text(13)}, zoneColumns(2, 1)}),
         .print = {.orientation = P,
                   .weightHeading = "Pounds",
                   .headings = kZones,
                   .label = PrintLabel::Codes,
                   .labelPicture = "n4.1",
                   .spans = zonePrices},
         .keyColumns = {11}},
        {.kind = 389,
         .screen = screen("n6.2b", {{ozsRight, price(2, "5-Digit"), price(3, "3-Digit"),
                                     price(4, "ADC"), price(5, "Sing.Pc.")}}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = {"5-Digit", "3-Digit", "ADC", "Singl PC"},
                   .label = PrintLabel::Ounces,
                   .spans = {{1, 2, 4, PriceRule::Always}}}},
        {.kind = 390,
         .screen = screen(
             "n6.3b", {{ozsRight, price(2, "5-Digit"), price(3, "3-Digit"), price(4, "AADC"),
                        price(5, "Mixed AADC", 50), price(6, "Mach."), price(7, "Non-Mach.", 45)}}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = {"5-Digit", "3-Digit", "AADC", "Mixed", "Mach.", "NonMach."},
                   .label = PrintLabel::Postcard,
                   .labelPicture = "n3.1",
                   .spans = {{1, 2, 5, PriceRule::Always}, {6, 7, 1, PriceRule::Positive}}}},
        {.kind = 391,
         .screen = screen(
             "n6.3b", {{price(1, "Ozs.", 40, "n4.1"), price(2, "5-Digit"), price(3, "3-Digit"),
                        price(4, "ADC"), price(5, "Mixed ADC", 50), price(6, "Mach."), price(7)}}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = {"5-Digit", "3-Digit", "ADC", "Mixed", "Mach."},
                   .label = PrintLabel::Weight,
                   .labelPicture = "n4.1",
                   .spans = {{1, 2, 5, PriceRule::Always}}}},
        {.kind = 392,
         .screen = screen(
             "n6.2b",
             {twoLineGroup("Machinable", {text(13, "Lbs."), price(2, "RDU"), price(3, "RSCF"),
                                          price(4, "RNDC\nZones 1-5", 50)}),
              twoLineGroup("Non-Machinable",
                           {price(5, "RDU"), price(6, "RSCF"), price(7, "RNDC\nZones 1-5", 50)})}),
         .print = {.orientation = P,
                   .weightHeading = "Lbs,",
                   .headings = {"RDU", "RSCF", "RNDC 1/5", "RDU", "RSCF", "RNDC 1/5"},
                   .top = {{1, "Machinable"}, {4, "Non-Mach."}},
                   .label = PrintLabel::Oversized,
                   .labelPicture = "n4.1",
                   .spans = {{1, 2, 3, PriceRule::Positive, "n6.2"},
                             {4, 5, 3, PriceRule::Always, "n6.2"}}}},
        {.kind = 393,
         .screen = screen("n6.2b", {twoLineGroup("5-Digit", {text(13, "Ozs."), price(2, "DDU"),
                                                             price(3, "DSCF"), price(4, "DNDC")}),
                                    twoLineGroup("NDC", {price(5, "DNDC"), price(6, "None")}),
                                    twoLineGroup("Mixed NDC", {price(7, "Sing.Pc.")})}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = {"DDU", "DSCF", "DNDC", "DNDC", "None", "Singl.Pc."},
                   .top = {{1, "5-Digit:"}, {4, "NDC:"}, {3, "Mixed NDC:"}},
                   .label = PrintLabel::Ounces,
                   .spans = {{1, 2, 6, PriceRule::Always}}}},
        {.kind = 394,
         .screen = screen("n6.2b", {twoLineGroup("5-Digit", {text(13, "Ozs."), price(2, "DDU"),
                                                             price(3, "DSCF"), price(4, "DNDC")}),
                                    twoLineGroup("SCF", {price(5, "DSCF"), price(6, "DNDC")}),
                                    twoLineGroup("NDC", {price(7, "DNDC"), price(8, "None")}),
                                    twoLineGroup({}, {price(9, "Mixed NDC")})}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = {"DDU", "DSCF", "DNDC", "DSCF", "DNDC", "DNDC", "None", "None"},
                   .top = {{1, "5-Digit:"}, {4, "SCF:"}, {3, "NDC:"}, {5, "Mixed NDC:"}},
                   .label = PrintLabel::Ounces,
                   .spans = {{1, 2, 8, PriceRule::Always}}}},
        {.kind = 395,
         .screen = screen(
             "n6.2b",
             {twoLineGroup("Machinable: ", {text(1, "Lbs."), price(2, "DDU"), price(3, "DSCF")}),
              twoLineGroup("DNDC Zone", {price(4, "1&2", 50), price(5, "Z3"), price(6, "Z4"),
                                         price(7, "Z5", 50)})}),
         .print = {.orientation = P,
                   .weightHeading = "Lbs.",
                   .headings = {"DDU", "DSCF", "1&2", "3", "4", "5"},
                   .top = {{4, "DNDC Zone:"}},
                   .label = PrintLabel::Weight,
                   .labelPicture = "n4.1",
                   .spans = {{1, 2, 6, PriceRule::Always}}}},
        {.kind = 396,
         .screen = screen("n6.2b", {twoLineGroup("Non-Mach: ", {text(13, "Lbs."), price(2, "DDU")}),
                                    twoLineGroup("DSCF", {price(3, "5-Dig"), price(4, "3-Dig")}),
                                    twoLineGroup("DNDC Zone", {price(5, "1&2"), price(6, "Z3"),
                                                               price(7, "Z4"), price(8, "Z5")})}),
         .print = {.orientation = P,
                   .weightHeading = "Lbs.",
                   .headings = {"DDU", "5-Digit", "3-Digit", "1 & 2", "3", "4", "5"},
                   .top = {{2, "DCSF:"}, {4, "DNDC Zone:"}},
                   .label = PrintLabel::Oversized,
                   .labelPicture = "n4.1",
                   .spans = {{1, 2, 7, PriceRule::Always}}}},
        {.kind = 397,
         .screen =
             screen("n6.3b",
                    {zoneLabels(),
                     {price(2, "Carrier Route\nPer Piece", 55), price(3, "FSS CRRT\nPer Piece", 50),
                      price(4, "Presorted\nPer Piece", 50), price(5, "FSS Presort\nPer Piece", 50),
                      plus(10), price(6, "PLUS per\nPound", 50)}}),
         .print = {.orientation = L,
                   .headings = {"CRRT", "FSS CRRT", "PreSorted", "FSS Prst.", "+    ", "Per Pound"},
                   .top = {{3, "Per Piece"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 2, 4, PriceRule::Positive},
                             {5, 0, 1, PriceRule::Plus},
                             {6, 6, 1, PriceRule::Positive}}},
         .keyColumns = {1}},
        {.kind = 398,
         .screen = screen("n6.3b", {zoneLabels(),
                                    {price(2, "Carrier Route\nPer Piece", 55),
                                     price(3, "Presorted\nPer Piece", 50), plus(10),
                                     price(4, "PLUS per\nPound", 50)}}),
         .print = {.orientation = L,
                   .headings = {"CRRT", "Presorted", "+", "Per Pound"},
                   .top = {{2, "Per Piece"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 2, 2, PriceRule::Always},
                             {3, 0, 1, PriceRule::Plus},
                             {4, 4, 1, PriceRule::Always}}},
         .keyColumns = {1}},
        {.kind = 399,
         .screen = screen("n6.2", {{price(1, "Ozs.", 40, "n3.1"), price(2, "Postage", 40, "n6.2"),
                                    text(13, "XRef")}}),
         .print = {.orientation = P,
                   .weightHeading = "Ozs.",
                   .headings = {"Postage", "XRef"},
                   .label = PrintLabel::Weight,
                   .labelPicture = "n4.1",
                   .spans = {{1, 2, 1, PriceRule::Always}, {2, 13, 1, PriceRule::Label}}}},
        {.kind = 400,
         .screen =
             screen("n6.3b", {carrierRouteGroup(),
                              group("Automation", {price(7, "5-Digit"), price(8, "3-Digit"),
                                                   price(9, "AADC"), price(10, "Mixed AADC", 50)}),
                              {spacer()}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"Satur.", "HD Plus", "Hi.Den.", "Basic", "5-Digit", "3-Digit",
                                "AADC", "Mixed"},
                   .top = {{3, "Carrier Rt."}, {4, "Automation"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 3, 8, PriceRule::Dash}}},
         .keyColumns = {1, 2}},
        {.kind = 401,
         .screen = screen("n6.3b",
                          {carrierRouteGroup(),
                           group("Machinable", {price(7, "AADC"), price(8, "Mixed AADC", 50)}),
                           {spacer()},
                           group("NonMachinable", {price(9, "5-Digit"), price(10, "3-Digit"),
                                                   price(11, "ADC"), price(12, "Mixed ADC", 50)}),
                           {spacer()}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"Satur.", "HD Plus", "Hi.Den.", "Basic", "AADC", "Mixed", "5-Digit",
                                "3-Digit", "ADC", "Mixed"},
                   .top = {{2, "Carrier Rt."}, {6, "Machinable"}, {5, "NonMach."}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 3, 10, PriceRule::Dash}}},
         .widths = kWideWindow,
         .keyColumns = {1, 2}},
        {.kind = 402,
         .screen = screen(
             "n6.3b",
             {{text(13), text(14, "Entry"), price(1, "Satur."), price(2, "EDDM"),
               price(3, "HD Plus"), price(4, "HD Plus\nFSS Fac."), price(5, "HD Plus\nFSS Sch."),
               price(6, "High Den."), price(7, "HD\nFSS Fac."), price(8, "HD\nFSS Sch."),
               price(9, "Basic"), price(10, "Basic\nFSS Fac."), price(11, "Basic\nFSS Sch.")}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"Satur.", "EDDM", "HD Plus", "FSS Fac.", "FSS Sch.", "HD",
                                "FSS Fac.", "FSS Sch.", "Basic", "FSS Fac.", "FSS Sch."},
                   .top = {{3, "HD Plus:"}, {4, "Hi.Den.:"}, {7, "Basic:"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 1, 11, PriceRule::Dash}}},
         .widths = kWideWindow},
        {.kind = 403,
         .screen = screen(
             "n6.3b",
             {group("Automation", {text(13), text(14, "Entry"),
                                   price(1, "5-Digit"), price(2, "FSS Fac."), price(3, "FSS Sch."),
                                   price(4, "3-Digit"), price(5, "ADC"), price(6, "Mix. ADC")}),
              group("Non-Automation",
                    {price(7, "5-Digit"), price(8, "FSS Fac."), price(9, "FSS Sch."),
                     price(10, "3-Digit"), price(11, "ADC"), price(12, "Mix. ADC")}),
              {spacer()}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"5-Digit", "FSS Fac.", "FSS Sch.", "3-Digit", "ADC", "Mix ADC",
                                "5-Digit", "FSS Fac.", "FSS Sch.", "3-Digit", "ADC", "Mix ADC"},
                   .top = {{2, "Automat.:"}, {5, "Non-Auto.:"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 1, 12, PriceRule::Dash}}},
         .widths = kWidestWindow},
        {.kind = 404,
         .screen = screen("n6.3b", {{text(13), text(14, "Entry"), price(3, "5-Digit"),
                                     price(4, "SCF"), price(5, "NDC"), price(6, "Mixed NDC", 45)}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"5-Digit", "SCF", "NDC", "Mix NDC"},
                   .top = {{2, "Presorted"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 3, 4, PriceRule::Dash}}},
         .keyColumns = {1, 2}},
        {.kind = 405,
         .screen =
             screen("n6.3b", {group("Machinable", {text(13), text(14, "Entry"), price(3, "5-Digit"),
                                                   price(4, "NDC"), price(5, "Mixed NDC", 45)}),
                              group("Irregular", {price(6, "5-Digit"), price(7, "SCF"),
                                                  price(8, "NDC"), price(9, "Mixed NDC", 45)}),
                              {spacer()}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"5-Digit", "NDC", "Mix NDC", "5-Digit", "SCF", "NDC", "Mix NDC"},
                   .top = {{2, "Machinable"}, {8, "Irregular"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 3, 7, PriceRule::Dash}}},
         .keyColumns = {1, 2}},
        {.kind = 406,
         .screen = screen("n6.2b", {{{.field = 13,
                                      .heading = " Entry",
                                      .width = 42,
                                      .align = Align::Left,
                                      .picture = kTextPicture,
                                      .text = true,
                                      .headingAlign = Align::Centre},
                                     price(1, "Zone 1:2", 42)},
                                    zoneColumns(2, 3, 42)}),
         .print = {.orientation = P,
                   .headings = {"Zone 1:2", "Zone 3", "Zone 4", "Zone 5", "Zone 6", "Zone 7",
                                "Zone 8", "Zone 9"},
                   .label = PrintLabel::Text,
                   .spans = {{1, 1, 8, PriceRule::Positive, "n6.2"}}},
         .keyColumns = {10, 11}},
        {.kind = 407,
         .screen = screen(
             "n6.3b",
             {zoneLabels(),
              {price(2, "Carrier Route\nPer Piece", 55), price(3, "Presorted\nPer Piece", 55),
               price(4, "FSS Scheme\nPer Piece", 55), price(5, "FSS Sch.Cont.\nPer Piece", 60),
               price(6, "FSS Fac.Cont.\nPer Piece", 60), plus(5),
               price(7, "PLUS per\nPound", 50)}}),
         .print = {.orientation = L,
                   .headings = {"CRRT", "Presorted", "Scheme", "Sch.Cont.", "Fac.Cont.", "+    ",
                                "Per Pound"},
                   .top = {{2, "Per Piece"}, {3, " FSS:"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 2, 5, PriceRule::Positive},
                             {6, 0, 1, PriceRule::Plus},
                             {7, 7, 1, PriceRule::Positive}}},
         .keyColumns = {1}},
        {.kind = 408,
         .screen =
             screen("n6.3b", {{text(13), text(14, "Entry"), price(1, "Satur."), price(2, "EDDM"),
                               price(3, "HD Plus"), price(4, "High Den."),
                               price(5, "CRRT Basic", 50), price(6, "CRRT Basic\nBundle", 50)}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"Satur.", "EDDM", "HD Plus", "HD", "Basic", "Bas.Bundle"},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 1, 6, PriceRule::Dash}}}},
        {.kind = 409,
         .screen = screen("n6.3b", {{text(13), text(14, "Entry"), price(1, "FSS\nScheme"),
                                     price(2, "FSS Oth."), price(3, "5-Digit"), price(4, "3-Digit"),
                                     price(5, "ADC"), price(6, "Mix. ADC")}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"Sch.Pal.", "Other", "5-Digit", "3-Digit", "ADC", "Mix.ADC"},
                   .top = {{2, "FSS"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 1, 6, PriceRule::Dash}}}},
        {.kind = 410,
         .screen = screen("n6.2b", {{ozsRight, price(2, "Sing.Pc.")}}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = {"Singl PC"},
                   .label = PrintLabel::Ounces,
                   .spans = {{1, 2, 1, PriceRule::Always}}}},
        {.kind = 411,
         .screen = screen(
             "n6.3b", {{ozsRight, price(2, "5-Digit"), price(4, "AADC"), price(5, "Mixed AADC", 50),
                        price(6, "Mach."), price(7, "Non-Mach.", 45)}}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = {"5-Digit", "AADC", "Mixed", "Mach.", "NonMach."},
                   .label = PrintLabel::Postcard,
                   .labelPicture = "n3.1",
                   .spans = {{1, 2, 1, PriceRule::Always},
                             {2, 4, 3, PriceRule::Always},
                             {5, 7, 1, PriceRule::Positive}}}},
        {.kind = 412,
         .screen = screen("n6.3b", {carrierRouteGroup(),
                                    group("Automation", {price(7, "5-Digit"), price(9, "AADC"),
                                                         price(10, "Mixed AADC", 50)}),
                                    {spacer()}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"Satur.", "HD Plus", "Hi.Den.", "Basic", "5-Digit", "AADC",
                                "Mixed"},
                   .top = {{3, "Carrier Rt."}, {4, "Automation"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 3, 5, PriceRule::Dash}, {6, 9, 2, PriceRule::Dash}}},
         .keyColumns = {1, 2}},
        {.kind = 413,
         .screen = screen("n6.3b", {{text(13), text(14, "Entry"), price(3, "5-Digit"),
                                     price(4, "3-Digit"), price(5, "ADC"), price(6, "Mix. ADC")}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"5-Digit", "3-Digit", "ADC", "Mix.ADC"},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 3, 4, PriceRule::Dash}}}},
        {.kind = 414,
         .screen = screen("n6.3b", {zoneLabels(),
                                    {price(2, "Carrier Route\nPer Piece", 55),
                                     price(3, "Presorted\nPer Piece", 55), plus(5),
                                     price(7, "PLUS per\nPound", 50)}}),
         .print = {.orientation = L,
                   .top = {{2, "Per Piece"}},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 2, 2, PriceRule::Positive},
                             {6, 0, 1, PriceRule::Plus},
                             {7, 7, 1, PriceRule::Positive}},
                   .placedHeadings =
                       {{1, "CRRT"}, {2, "Presorted"}, {6, "+    "}, {7, "Per Pound"}}},
         .keyColumns = {1}},
        {.kind = 415,
         // col13 of these rows holds the weight to tenths and nothing for the last ounce step,
         // col01 a number where the page says "Oversized": the list shows the page's label.
         .screen = screen("n6.2b", {{printedLabel("Ozs.")}, zoneColumns(2, 1)}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = kZones,
                   .label = PrintLabel::Oversized,
                   .labelPicture = "n7.3",
                   .spans = {{1, 2, 9, PriceRule::Always, "n6.2"}}}},
        {.kind = 416,
         .screen = screen(
             "n6.3b",
             {{text(13), text(14, "Entry"), price(1, "Satur."), price(2, "EDDM"),
               price(3, "HD Plus"), price(4, "High Den."), price(5, "High Den. CRRT Bundle", 60),
               price(6, "CRRT Basic", 50), price(7, "CRRT Basic\nBundle", 50)}}),
         .print = {.orientation = L,
                   .weightHeading = " Entry",
                   .headings = {"Satur.", "EDDM", "HD Plus", "HD", "HD.Bundle", "Basic",
                                "Bas.Bundle"},
                   .label = PrintLabel::TextAnd14,
                   .spans = {{1, 1, 7, PriceRule::Dash}}}},
        {.kind = 417,
         .screen = screen(
             "n6.3b",
             {{ozsRight, price(2, "5-Digit"), price(3, "AADC"), price(4, "Mixed AADC", 50)},
              group("Nonautomation Machinable", {price(5, "Mixed AADC", 45), price(6, "AADC")}),
              group("Nonautomation Nonmachinable",
                    {price(7, "Mixed ADC"), price(8, "3-Digit"), price(9, "5-Digit")})}),
         .print = {.orientation = P,
                   .weightHeading = "Ounces",
                   .headings = {"5-Digit", "AADC", "Mixed", "NAMch.Mxd.", "NAMch.AADC",
                                "NANM_.MADC", "NANMch.3-D", "NANMch.5-D"},
                   .label = PrintLabel::Postcard,
                   .labelPicture = "n3.1",
                   .spans = {{1, 2, 3, PriceRule::Always}, {4, 5, 5, PriceRule::NotZero}}}},
    };
}

}  // namespace

// All callers share the one list. The first call has to come after the namespace-level constants
// of this file are set up, because makeKinds copies kZones, a vector filled at run time; a call
// from a static initialiser elsewhere could come too early.
std::span<const RateTableKind> rateTableKinds() {
    // A local static is built on the first call only, and the language makes that first call safe
    // against a second thread arriving at the same time. Being const, the vector never grows or
    // moves its records afterwards.
    static const std::vector<RateTableKind> kinds = makeKinds();
    // The span only refers to the vector, which lives until the program ends, so callers may keep
    // it and pointers into it without owning anything.
    return kinds;
}

// Finds the record for a kind, or null when there is none, so the caller has to test the result
// before using it. Kinds 395 and 396 can come straight from the choice of a 507 table; a kind of
// 0, which there means that nothing has been set yet, finds no record.
const RateTableKind* rateTableKind(int32_t kind) {
    // Looks at the records one after the other, which is enough for a list this short. The loop
    // variable has to be a reference: with a copy, the address returned below would be that of a
    // local that is gone after the return.
    for (const RateTableKind& k : rateTableKinds()) {
        // Each number occurs once in the list, so the first match is the only one. A second record
        // with the same number would never be found.
        if (k.kind == kind) {
            // Points into the static list, so it stays valid for the rest of the run and must not
            // be deleted.
            return &k;
        }
    }
    // Reached for numbers outside 380 to 417, as the list has no gaps between them.
    return nullptr;
}

}  // namespace qm::tariff::display
