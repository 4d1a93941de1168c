#include "tariffcore/src/display/list_layouts.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tariffcore/src/display/rate_table.hpp"

namespace qm::tariff::display {

namespace {

using win::Align;

// One list column as a layout names it; the layout's picture fills in for price columns that
// name none.
struct Column {
    int field = 0;  // queue column 1..15; 0 a constant column ("+") or a spacer
    std::string_view heading{};
    int width = 40;
    Align align = Align::Right;
    std::string_view picture{};
    bool text = false;
    std::string_view constant{};
    Align headingAlign = Align::Right;
    std::string_view group{};
    bool endsLine = false;
};
using Columns = std::vector<Column>;

constexpr std::string_view kTextPicture = "@s10";

Column price(int field, std::string_view heading = {}, int width = 40,
             std::string_view picture = {}) {
    return {.field = field, .heading = heading, .width = width, .picture = picture};
}
Column text(int field, std::string_view heading = {}, int width = 40, Align align = Align::Left) {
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
Column firstLine() {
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
    cols.insert(cols.begin(), firstLine());
    for (Column& c : cols) {
        c.group = heading;
    }
    return cols;
}
Column plus(int width) {
    return {.width = width, .align = Align::Centre, .constant = "+"};
}
Column spacer() {
    return {.width = 4};
}
// Price columns without headings for the fields first to last.
Columns priceRun(int first, int last, int width = 40) {
    Columns out;
    for (int f = first; f <= last; ++f) {
        out.push_back(price(f, {}, width));
    }
    return out;
}
// "Zone 1" ... "Zone 9": the headings are made with the columns, so they need storage.
const std::string& zoneHeading(int zone) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (int z = 1; z <= 9; ++z) {
            v.push_back("Zone " + std::to_string(z));
        }
        return v;
    }();
    return names[static_cast<size_t>(zone - 1)];
}
Columns zoneColumns(int firstField, int firstZone, int width = 40) {
    Columns out = priceRun(firstField, firstField + 9 - firstZone, width);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].heading = zoneHeading(firstZone + static_cast<int>(i));
    }
    return out;
}
Columns group(std::string_view heading, Columns cols) {
    for (Column& c : cols) {
        c.group = heading;
    }
    return cols;
}

struct Layout {
    int32_t kind;
    std::string_view picture;
    Columns columns;
};

Layout layout(int32_t kind, std::string_view picture, std::initializer_list<Columns> parts) {
    Layout l{kind, picture, {}};
    for (const Columns& p : parts) {
        l.columns.insert(l.columns.end(), p.begin(), p.end());
    }
    return l;
}

// The label columns of the Bound Printed Matter presort tables.
Columns zoneLabels() {
    return {text(13, {}, 42), text(14, {}, 42, Align::Right)};
}
Columns carrierRouteGroup() {
    return group("Carrier Route", {text(13), text(14, "Entry"), price(3, "Saturation"),
                                   price(4, "HD Plus"), price(5, "Hi.Den."), price(6, "Basic")});
}

std::vector<Layout> makeLayouts() {
    const Column ozsRight = text(13, "Ozs.", 40, Align::Right);
    return {
        layout(380, "n7.3b", {priceRun(1, 12)}),
        layout(381, "n6.2b", {{price(1, "Lbs.")}, zoneColumns(2, 1), {price(11), price(12)}}),
        layout(382, "n6.2b", {{price(1, "Ozs.")}, zoneColumns(2, 1), {price(11), price(12)}}),
        layout(383, "n6.2b",
               {{price(1, "Ozs."),
                 price(2, "Stamped"),
                 {.field = 3,
                  .heading = "Metered",
                  .align = Align::Left,
                  .headingAlign = Align::Left}}}),
        layout(384, "n6.2b",
               {{{.field = 13,
                  .heading = " Box",
                  .width = 42,
                  .align = Align::Centre,
                  .picture = kTextPicture,
                  .text = true,
                  .headingAlign = Align::Centre}},
                zoneColumns(2, 1, 42)}),
        layout(
            385, "n6.2b",
            {twoLineGroup("Retail", {text(1, "Lbs."), price(2, "Singl PC", 45)}),
             twoLineGroup("Commercial", {price(3, "5-Dig Pre.", 45), price(4, "Basic Pre.", 45)})}),
        layout(386, "n6.2b",
               {{price(1, "Ozs."), price(2, "Flat"), price(3, "Parcel"), price(4, "Key ID")},
                priceRun(5, 12)}),
        layout(387, "n6.2b", {{price(1, "Cub.Ft.")}, zoneColumns(2, 1), {price(11), price(12)}}),
        layout(388, "n6.2b", {{text(13)}, zoneColumns(2, 1)}),
        layout(389, "n6.2b",
               {{ozsRight, price(2, "5-Digit"), price(3, "3-Digit"), price(4, "ADC"),
                 price(5, "Sing.Pc.")}}),
        layout(390, "n6.3b",
               {{ozsRight, price(2, "5-Digit"), price(3, "3-Digit"), price(4, "AADC"),
                 price(5, "Mixed AADC", 50), price(6, "Mach."), price(7, "Non-Mach.", 45)}}),
        layout(391, "n6.3b",
               {{price(1, "Ozs.", 40, "n4.1"), price(2, "5-Digit"), price(3, "3-Digit"),
                 price(4, "ADC"), price(5, "Mixed ADC", 50), price(6, "Mach."), price(7)}}),
        layout(392, "n6.2b",
               {twoLineGroup("Machinable", {text(13, "Lbs."), price(2, "RDU"), price(3, "RSCF"),
                                            price(4, "RNDC\nZones 1-5", 50)}),
                twoLineGroup("Non-Machinable", {price(5, "RDU"), price(6, "RSCF"),
                                                price(7, "RNDC\nZones 1-5", 50)})}),
        layout(393, "n6.2b",
               {twoLineGroup("5-Digit", {text(13, "Ozs."), price(2, "DDU"), price(3, "DSCF"),
                                         price(4, "DNDC")}),
                twoLineGroup("NDC", {price(5, "DNDC"), price(6, "None")}),
                twoLineGroup("Mixed NDC", {price(7, "Sing.Pc.")})}),
        layout(394, "n6.2b",
               {twoLineGroup("5-Digit", {text(13, "Ozs."), price(2, "DDU"), price(3, "DSCF"),
                                         price(4, "DNDC")}),
                twoLineGroup("SCF", {price(5, "DSCF"), price(6, "DNDC")}),
                twoLineGroup("NDC", {price(7, "DNDC"), price(8, "None")}),
                twoLineGroup({}, {price(9, "Mixed NDC")})}),
        layout(395, "n6.2b",
               {twoLineGroup("Machinable: ", {text(1, "Lbs."), price(2, "DDU"), price(3, "DSCF")}),
                twoLineGroup("DNDC Zone", {price(4, "1&2", 50), price(5, "Z3"), price(6, "Z4"),
                                           price(7, "Z5", 50)})}),
        layout(396, "n6.2b",
               {twoLineGroup("Non-Mach: ", {text(13, "Lbs."), price(2, "DDU")}),
                twoLineGroup("DSCF", {price(3, "5-Dig"), price(4, "3-Dig")}),
                twoLineGroup("DNDC Zone",
                             {price(5, "1&2"), price(6, "Z3"), price(7, "Z4"), price(8, "Z5")})}),
        layout(397, "n6.3b",
               {zoneLabels(),
                {price(2, "Carrier Route\nPer Piece", 55), price(3, "FSS CRRT\nPer Piece", 50),
                 price(4, "Presorted\nPer Piece", 50), price(5, "FSS Presort\nPer Piece", 50),
                 plus(10), price(6, "PLUS per\nPound", 50)}}),
        layout(398, "n6.3b",
               {zoneLabels(),
                {price(2, "Carrier Route\nPer Piece", 55), price(3, "Presorted\nPer Piece", 50),
                 plus(10), price(4, "PLUS per\nPound", 50)}}),
        layout(399, "n6.2",
               {{price(1, "Ozs.", 40, "n3.1"), price(2, "Postage", 40, "n6.2"), text(13, "XRef")}}),
        layout(400, "n6.3b",
               {carrierRouteGroup(),
                group("Automation", {price(7, "5-Digit"), price(8, "3-Digit"), price(9, "AADC"),
                                     price(10, "Mixed AADC", 50)}),
                {spacer()}}),
        layout(401, "n6.3b",
               {carrierRouteGroup(),
                group("Machinable", {price(7, "AADC"), price(8, "Mixed AADC", 50)}),
                {spacer()},
                group("NonMachinable", {price(9, "5-Digit"), price(10, "3-Digit"), price(11, "ADC"),
                                        price(12, "Mixed ADC", 50)}),
                {spacer()}}),
        layout(402, "n6.3b",
               {{text(13), text(14, "Entry"), price(1, "Satur."), price(2, "EDDM"),
                 price(3, "HD Plus"), price(4, "HD Plus\nFSS Fac."), price(5, "HD Plus\nFSS Sch."),
                 price(6, "High Den."), price(7, "HD\nFSS Fac."), price(8, "HD\nFSS Sch."),
                 price(9, "Basic"), price(10, "Basic\nFSS Fac."), price(11, "Basic\nFSS Sch.")}}),
        layout(403, "n6.3b",
               {group("Automation", {text(13), text(14, "Entry"), price(1, "5-Digit"),
                                     price(2, "FSS Fac."), price(3, "FSS Sch."),
                                     price(4, "3-Digit"), price(5, "ADC"), price(6, "Mix. ADC")}),
                group("Non-Automation",
                      {price(7, "5-Digit"), price(8, "FSS Fac."), price(9, "FSS Sch."),
                       price(10, "3-Digit"), price(11, "ADC"), price(12, "Mix. ADC")}),
                {spacer()}}),
        layout(404, "n6.3b",
               {{text(13), text(14, "Entry"), price(3, "5-Digit"), price(4, "SCF"), price(5, "NDC"),
                 price(6, "Mixed NDC", 45)}}),
        layout(405, "n6.3b",
               {group("Machinable", {text(13), text(14, "Entry"), price(3, "5-Digit"),
                                     price(4, "NDC"), price(5, "Mixed NDC", 45)}),
                group("Irregular", {price(6, "5-Digit"), price(7, "SCF"), price(8, "NDC"),
                                    price(9, "Mixed NDC", 45)}),
                {spacer()}}),
        layout(406, "n6.2b",
               {{{.field = 13,
                  .heading = " Entry",
                  .width = 42,
                  .align = Align::Left,
                  .picture = kTextPicture,
                  .text = true,
                  .headingAlign = Align::Centre},
                 price(1, "Zone 1:2", 42)},
                zoneColumns(2, 3, 42)}),
        layout(
            407, "n6.3b",
            {zoneLabels(),
             {price(2, "Carrier Route\nPer Piece", 55), price(3, "Presorted\nPer Piece", 55),
              price(4, "FSS Scheme\nPer Piece", 55), price(5, "FSS Sch.Cont.\nPer Piece", 60),
              price(6, "FSS Fac.Cont.\nPer Piece", 60), plus(5), price(7, "PLUS per\nPound", 50)}}),
        layout(408, "n6.3b",
               {{text(13), text(14, "Entry"), price(1, "Satur."), price(2, "EDDM"),
                 price(3, "HD Plus"), price(4, "High Den."), price(5, "CRRT Basic", 50),
                 price(6, "CRRT Basic\nBundle", 50)}}),
        layout(409, "n6.3b",
               {{text(13), text(14, "Entry"), price(1, "FSS\nScheme"), price(2, "FSS Oth."),
                 price(3, "5-Digit"), price(4, "3-Digit"), price(5, "ADC"), price(6, "Mix. ADC")}}),
        layout(410, "n6.2b", {{ozsRight, price(2, "Sing.Pc.")}}),
        layout(411, "n6.3b",
               {{ozsRight, price(2, "5-Digit"), price(4, "AADC"), price(5, "Mixed AADC", 50),
                 price(6, "Mach."), price(7, "Non-Mach.", 45)}}),
        layout(412, "n6.3b",
               {carrierRouteGroup(),
                group("Automation",
                      {price(7, "5-Digit"), price(9, "AADC"), price(10, "Mixed AADC", 50)}),
                {spacer()}}),
        layout(413, "n6.3b",
               {{text(13), text(14, "Entry"), price(3, "5-Digit"), price(4, "3-Digit"),
                 price(5, "ADC"), price(6, "Mix. ADC")}}),
        layout(414, "n6.3b",
               {zoneLabels(),
                {price(2, "Carrier Route\nPer Piece", 55), price(3, "Presorted\nPer Piece", 55),
                 plus(5), price(7, "PLUS per\nPound", 50)}}),
        layout(415, "n6.2b", {{price(1, "Ozs.", 40, "n7.3b")}, zoneColumns(2, 1)}),
        layout(416, "n6.3b",
               {{text(13), text(14, "Entry"), price(1, "Satur."), price(2, "EDDM"),
                 price(3, "HD Plus"), price(4, "High Den."), price(5, "High Den. CRRT Bundle", 60),
                 price(6, "CRRT Basic", 50), price(7, "CRRT Basic\nBundle", 50)}}),
        layout(417, "n6.3b",
               {{ozsRight, price(2, "5-Digit"), price(3, "AADC"), price(4, "Mixed AADC", 50)},
                group("Nonautomation Machinable", {price(5, "Mixed AADC", 45), price(6, "AADC")}),
                group("Nonautomation Nonmachinable",
                      {price(7, "Mixed ADC"), price(8, "3-Digit"), price(9, "5-Digit")})}),
    };
}

win::ListFormat formatOf(const Layout& l) {
    win::ListFormat f;
    for (const Column& c : l.columns) {
        win::ListColumn lc;
        lc.field = c.field;
        lc.heading = std::string(c.heading);
        lc.width = c.width;
        lc.align = c.align;
        lc.headingAlign = c.headingAlign;
        lc.constant = std::string(c.constant);
        lc.endsLine = c.endsLine;
        if (c.field != 0) {
            lc.picture = "@" + std::string(c.picture.empty() ? l.picture : c.picture);
            if (c.picture.starts_with('@')) {
                lc.picture = std::string(c.picture);
            }
        }
        f.columns.push_back(std::move(lc));
        const int at = static_cast<int>(f.columns.size());
        if (!c.group.empty()) {
            if (!f.groups.empty() && f.groups.back().heading == c.group &&
                f.groups.back().firstColumn + f.groups.back().columns == at) {
                ++f.groups.back().columns;
            } else {
                f.groups.push_back({std::string(c.group), at, 1});
            }
        }
    }
    return f;
}

}  // namespace

std::optional<win::ListFormat> listLayout(int32_t kind) {
    static const std::vector<Layout> layouts = makeLayouts();
    for (const Layout& l : layouts) {
        if (l.kind == kind) {
            return formatOf(l);
        }
    }
    return std::nullopt;
}

int columnsWidth(const win::ListFormat& f) {
    int width = 0;
    for (const int c : win::rowLines(f).columns) {
        width += f.columns[static_cast<size_t>(c - 1)].width;
    }
    return width;
}

WindowWidths windowWidths(int32_t kind) {
    WindowWidths w = kind == 401 || kind == 402 ? WindowWidths{559, 534, 486}
                     : kind == 403              ? WindowWidths{609, 584, 536}
                                                : WindowWidths{459, 434, 386};
    // A list narrower than its columns scrolled sideways by what they lack (Priority Mail
    // Express's zones): it takes their width and its bar's, and the window and Close move out
    // with its right edge.
    if (const std::optional<win::ListFormat> f = listLayout(kind)) {
        const int grow = std::max(0, columnsWidth(*f) + kListBarRoom - w.list);
        w = {w.window + grow, w.list + grow, w.closeX + grow};
    }
    return w;
}

}  // namespace qm::tariff::display
