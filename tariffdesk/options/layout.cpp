// The rows of the option controls in the main window's table: the controls of every class
// tab, and the rate-type, weight-unit, dimensions, extra-services, date and service areas.
// No coordinates: each tab and area lays its controls out row by row.

#include "tariffdesk/options/layout.hpp"

#include <initializer_list>
#include <string>
#include <tuple>

#include "tariffdesk/options/extras.hpp"
#include "tariffdesk/options/labels.hpp"
#include "tariffdesk/windows/layout_rows.hpp"

namespace qm::tariffdesk::options {

namespace {

using win::ControlKind;

// At namespace scope the list's backing array lives as long as the program, which is why both
// Express tabs can pass it on. The position gives the radio number, counted from 1: Letter is 1
// and the padded envelope 7. The Priority Mail groups order the envelopes differently and have the
// padded one at 5, so a shape number can't be carried from one group to the other.
const std::initializer_list<std::string_view> kExpressShapes = {"Letter",
                                                                "Large Envelope",
                                                                "Parcel",
                                                                "FR Envelope - Regular",
                                                                "FR Envelope - Legal",
                                                                "FR Box - Regular",
                                                                "FR Envelope - Padded"};

// Each option call adds a radio group under the tab given as its second argument. The calls return
// the same LayoutRows, so the checks chained behind a group are added right after it, and every
// row names its parent itself.
void retailTabs(LayoutRows& r) {
    r.option("?OPT_R_EX:PIECE", "?TAB_R_EX", kExpressShapes)
        .check("?CHCK_R_EX:SUNDAYDELIVERY", "Sunday Delivery", "?TAB_R_EX")
        .check("?CHCK_R_EX:1030DELIVERY", "10:30 AM Delivery", "?TAB_R_EX")
        .check("?CHCK_R_PME:DIMWTNONRECT", "Non-Rectangular", "?TAB_R_EX", true);
    // The first nine shapes stand in the same order as in the commercial Priority Mail group, so
    // their radio numbers agree; Keys & IDs, number 10, exists only here.
    r.option("?OPT_R_PM:PIECE", "?TAB_R_PM",
             {"Letter", "Large Envelope", "Parcel", "FR Envelope - Regular", "FR Envelope - Padded",
              "FR Envelope - Legal", "FR Box - Small", "FR Box - Medium", "FR Box - Large",
              "Keys & IDs"})
        .check("?CHCK_R_PM:MILITARY", "APO/FPO/DPO", "?TAB_R_PM", true)
        .check("?CHCK_R_PM:BALLOON", "Balloon", "?TAB_R_PM", true)
        .check("?CHCK_R_PM:DIMWEIGHT", "Check Volume", "?TAB_R_PM", true)
        .check("?CHCK_R_PM:DIMWTNONRECT", "Non-Rectangular", "?TAB_R_PM", true);
    // hideRadio takes the number counted from 1, so 4 hides Parcel. The radio stays in the group
    // and Keys & IDs keeps number 5; removing the caption instead would renumber it to 4.
    r.option("?OPT_R_FC:PIECE", "?TAB_R_FC",
             {"Card", "Letter", "Large Envelope", "Parcel", "Keys & IDs"})
        .hideRadio("?OPT_R_FC:PIECE", 4)
        .check("?CHCK_R_FC:NONMACHINABLE", "Non-machinable", "?TAB_R_FC", true)
        .option("?OPT_R_FC:STAMPMETER", "?TAB_R_FC", {"Metered", "Stamped"});
    // This tab gets a line of text and no choices from this table.
    r.prompt("?PRMP_R_FCPS", "First-Class parcel, by weight and zone", label::kTabRetailParcel);
    r.option("?OPT_R_PP:PIECE", "?TAB_R_PP", {"Parcel"})
        .check("?CHCK_R_PP:BALLOON", "Balloon", "?TAB_R_PP")
        .check("?CHCK_R_PP:OVERSIZE", "Oversize", "?TAB_R_PP")
        .check("?CHCK_R_PP:LOR", "Limited Overland Routes", "?TAB_R_PP");
    r.option("?OPT_R_MM:PIECE", "?TAB_R_MM", {"Large Envelope", "Parcel"});
    r.option("?OPT_R_LM:PIECE", "?TAB_R_LM", {"Large Envelope", "Parcel"});
}

void priorityTabs(LayoutRows& r) {
    r.option("?OPT_C_EX:PIECE", "?TAB_C_EX", kExpressShapes)
        .check("?CHCK_C_EX:SUNDAYDELIVERY", "Sunday Delivery", "?TAB_C_EX")
        .check("?CHCK_C_EX:1030DELIVERY", "10:30 AM Delivery", "?TAB_C_EX")
        .check("?CHCK_C_PME:DIMWTNONRECT", "Non-Rectangular", "?TAB_C_EX", true);
    r.option("?OPT_C_PM:PIECE", "?TAB_C_PM_REG",
             {"Letter", "Large Envelope", "Parcel", "FR Envelope - Regular", "FR Envelope - Padded",
              "FR Envelope - Legal", "FR Box - Small", "FR Box - Medium", "FR Box - Large"})
        .check("?CHCK_C_PM:DIMWEIGHT", "Check Volume", "?TAB_C_PM_REG", true)
        .check("?CHCK_C_PM:BALLOON", "Balloon", "?TAB_C_PM_REG", true)
        .check("?CHCK_C_PM:MILITARY", "APO/FPO/DPO", "?TAB_C_PM_REG", true)
        .check("?CHCK_C_PM:DIMWTNONRECT", "Non-Rectangular", "?TAB_C_PM_REG", true);
    r.option("?OPT_C_PM_RG:PIECE", "?TAB_C_PM_RG", {"Box A", "Box B", "Box C"})
        .check("?CHCK_C_PM_RG:RETAIL", "Paid at Retail", "?TAB_C_PM_RG");
    r.option("?OPT_C_PM_CU:PIECE", "?TAB_C_PM_CU", {"Large Envelope", "Parcel"});
    r.option("?OPT_C_PM_CM:PIECE", "?TAB_C_PM_CM", {"Letter", "Large Envelope"})
        .check("?CHCK_C_PM_CRITMAIL:SIGNATURE", "Signature Confirmation", "?TAB_C_PM_CM");
    // Radios 5 to 7, the pallet and the two Gaylords, are in the group but disabled, which leaves
    // the numbers 1 to 4 of the tray boxes as they are.
    r.option("?OPT_C_OD:PIECE", "?TAB_C_OD",
             {"Half Tray Box", "Full Tray Box", "EMM Tray Box", "Flat Tub Tray Box",
              "Surface Transport Pallet", "Half Gaylord", "Full Gaylord"})
        .disableRadio("?OPT_C_OD:PIECE", 5)
        .disableRadio("?OPT_C_OD:PIECE", 6)
        .disableRadio("?OPT_C_OD:PIECE", 7)
        .option("?OPT_C_OD:ENTRY", "?TAB_C_OD", {"Other than DDU", "DDU"});
}

// The order of the captions here is a contract with the tab routines in letter_routines.cpp, which
// read a choice as a number and look it up in their own constants and tables. Inserting or
// reordering a caption shifts those numbers without a compile error.
void letterTabs(LayoutRows& r) {
    // Shapes 1 to 4 are the values of fcm_shape, and preparations 1 to 6 the rows of the sort
    // table in commercialFirstClassOptions. That routine also rewrites the captions of radios 1 to
    // 3 and the automation prompt as it runs, so the texts here are only the starting ones.
    r.option("?OPT_C_FCM:PIECE", "?TAB_C_FCM",
             {"Card", "Letter", "Large Envelope", "Residual Letter"})
        .check("?CHCK_C_FCM:NONMACHINABLE", "Non-machinable", "?TAB_C_FCM", true)
        .prompt("?PRMP_C_FCM:PREP:AUTOM", "Automation", "?TAB_C_FCM")
        .check("?CHCK_C_FCM:AUTOMATION", "Automation", "?TAB_C_FCM", true)
        .option("?OPT_C_FCM:PREP", "?TAB_C_FCM",
                {"Presorted", " Mixed AADC", " AADC", " 3-Digit", " 5-Digit", " Single Piece"})
        .nameRadio("?OPT_C_FCM:PREP", 1, "?OPT_C_FCM:PREP:PRESORT")
        .check("?CHCK_C_FCM:FULLSERVINTELLMAIL", "Full-Service IMb", "?TAB_C_FCM");
    // The four preparations match the radio numbers in kPackagePresorts.
    r.option("?OPT_C_FCP:PIECE", "?TAB_C_FCP", {"Parcel"})
        .option("?OPT_C_FCP:PREP", "?TAB_C_FCP",
                {"Mixed ADC / Single Piece", "ADC", "3-Digit", "5-Digit"})
        .check("?CHCK_C_FCP:ADDSURCHARGE", "Irregular Shape Surcharge", "?TAB_C_FCP");
    constexpr std::string_view kTab = label::kTabStandard;
    // The five shapes are the values of std_shape. The nineteen sorts are numbered as in
    // kSortCodes: 5-Digit is 4, Carrier Route Basic 9 and Saturation 19, and isCarrierRoute
    // depends on 9 to 19 being the carrier-route block. Radios 5, 6, 10 and 13 start with the
    // captions of the later rules; standardSortCaptions sets them again for the rules in force.
    r.option(
         "?OPT_C_STD:PIECE", kTab,
         {"Letter", "Large Envelope (Flat)", "Marketing Parcel", "Parcel", "Customized MarketMail"})
        .option("?OPT_C_STD:AUTOM", kTab, {"Automation", "Nonautomation"})
        .prompt("?PRMP:SORT:DFSS:CARRT", "FSS", kTab)
        .prompt("?PRMP:SORT:DFSS:CONTAINER", "Containers", kTab)
        .option("?OPT_C_STD:SORT", kTab,
                {" Mixed AADC", " AADC", " 3-Digit", " 5-Digit", " Pallet", " Other",
                 " Facility Container", " Scheme Container", "Carrier Route Basic", " Bndl/Pallet",
                 " Scheme", "High Density", " Hi-Dens.- CR Bndls/Pallet", " Scheme", "Hi-Dens.Plus",
                 " Facility", " Scheme", "EDDM", "Saturation"})
        .option("?OPT_C_STD:ENTRY", kTab, {"None", "DNDC", "DSCF", "DFSS", "DDU"})
        .check("?CHCK_C_STD:NONMACHINABLE", " Non-machinable", kTab)
        .check("?CHCK_C_STD:DETACHEDLABEL", "Detached Address Label", kTab, true)
        .check("?CHCK_C_STD:NONBARCODED", "Non-barcoded", kTab, true)
        .check("?CHCK_C_STD:FULLSERVINTELLMAIL", "Full-Service IMb", kTab)
        .check("?CHCK_C_STD:DIRECTCONTAINER", "Direct Container", kTab, true)
        .check("?CHCK_C_STD:DETACHEDMKTLABEL", "Detached Marketing Label", kTab, true);
}

void parcelTabs(LayoutRows& r) {
    // A label's prefix does not tell the kind of control: ?OPT_C_PS_LW:IRREGULAR is a check box,
    // because it is added with check.
    r.option("?OPT_C_PS_LW:PIECE", "?TAB_C_PS_LW", {"Parcel"})
        .check("?OPT_C_PS_LW:IRREGULAR", "Irregular", "?TAB_C_PS_LW")
        .option("?OPT_C_PS_LW:SORT", "?TAB_C_PS_LW",
                {"Mixed NDC / Single Piece", "NDC", "SCF", "5-Digit"})
        .option("?OPT_C_PS_LW:ENTRY", "?TAB_C_PS_LW", {"None", "DNDC", "DSCF", "DDU"});
    r.option("?OPT_C_PS_DST:PIECE", "?TAB_C_PS_DST", {"Parcel"})
        .check("?OPT_C_PS_DST:NONMACHINABLE", "Non-machinable", "?TAB_C_PS_DST")
        .check("?OPT_C_PS_DST:OVERSIZE", "Oversize", "?TAB_C_PS_DST")
        .check("?OPT_C_PS_DST:BALLOON", "Balloon", "?TAB_C_PS_DST")
        .option("?OPT_C_PS_DST:ENTRY", "?TAB_C_PS_DST", {" DNDC", " DSCF", " DDU"})
        .check("?OPT_C_PS_DST:SCF3DIGIT", " 3-Digit", "?TAB_C_PS_DST")
        .check("?OPT_C_PS_DST:SPECIALHANDLING", "Special Handling", "?TAB_C_PS_DST")
        .check("?CHCK_C_PS:DIMWTNONRECT", "Non-Rectangular", "?TAB_C_PS_DST");
    r.option("?OPT_C_PS_PRS:PIECE", label::kTabPresort, {"Parcel"})
        .option("?OPT_C_PS_PRS:SORT", label::kTabPresort, {"None", "NDC", "ONDC"})
        .check("?OPT_C_PS_PRS:BALLOON", "Balloon", label::kTabPresort)
        .check("?OPT_C_PS_PRS:OVERSIZE", "Oversize", label::kTabPresort)
        .check("?CHCK_C_PSG:DIMWTNONRECT", "Non-Rectangular", label::kTabPresort);
    // The two tabs differ only in their labels, so one loop builds both. Hiding sort 1 leaves
    // Basic as 2 and 5-Digit as 3.
    for (auto [piece, sort, tab] : {std::tuple{"?OPT_C_MM:PIECE", "?OPT_C_MM:SORT", "?TAB_C_MM"},
                                    std::tuple{"?OPT_C_LM:PIECE", "?OPT_C_LM:SORT", "?TAB_C_LM"}}) {
        r.option(piece, tab, {"Large Envelope", "Parcel"})
            .option(sort, tab, {"Single Piece", "Basic", "5-Digit"})
            .hideRadio(sort, 1);
    }
    r.option("?OPT_C_BB:PIECE", "?TAB_C_BB", {"Large Envelope (Flat)", "Parcel"})
        .option("?OPT_C_BB:SORT", "?TAB_C_BB",
                {"Non-Presorted", "Carrier Route", "Presorted", " FSS Scheme",
                 " FSS Scheme Container", " FSS Facility Containter"})
        .option("?OPT_C_BB:ENTRY", "?TAB_C_BB", {"None", "DNDC", "DSCF", "DFSS", "DDU"})
        .check("?CHCK_C_BB:FULLSERVINTELMAIL", "Full-Service IMb", "?TAB_C_BB");
    r.option("?OPT_C_PR:PIECE", "?TAB_C_PR", {"Parcel"})
        .option(label::kReturnEntry, "?TAB_C_PR", {"RNDC", "RSCF", "RDU"})
        .check("?CHCK_C_PR:NONMACHINABLE", "Non-machinable", "?TAB_C_PR")
        .check("?CHCK_C_PR:BALLOON", "Balloon", "?TAB_C_PR")
        .check("?CHCK_C_PR:OVERSIZE", "Oversize", "?TAB_C_PR");
}

void sharedAreas(LayoutRows& r) {
    // The group is added first; the calls that follow refer to it by its label to name its two
    // radios, set them side by side and drop the frame.
    r.option(label::kRateType, "?AREA:RATETYPE", {" Commercial Base ", " Commercial Plus "})
        .nameRadio(label::kRateType, 1, label::kRateTypeFirst)
        .nameRadio(label::kRateType, 2, label::kRateTypeSecond)
        .radiosAcross(label::kRateType, 2)
        .unframed(label::kRateType);
    r.option(label::kWeightUnit, "?AREA:WEIGHT", {"Lbs", "Oz", "No Weight"})
        .prompt(label::kWeightPrompt, "No Weight", "?AREA:WEIGHT");
    constexpr std::string_view kDims = label::kDimensions;
    // The group starts hidden but reserved, so it keeps its room in the window and nothing has to
    // move when it is shown.
    r.add({.kind = ControlKind::Group,
           .label = std::string(kDims),
           .text = "Dimensions",
           .parent = "?AREA:DIMENSIONS",
           .hidden = true,
           .reserved = true});
    // Each prompt beside what it names, so that the box is no higher than the weight's.
    r.put(rows::prompt(label::kDimCaption, "Dimensional Weight", kDims, {0, 0, 1, 2}));
    // Row 0 is taken by the caption. As pair() raises the counter before it places anything, its
    // rows start at 1: Length 1, Width 2, Height 3, Eff. Volume 4 and Nonstandard Size 5.
    int line = 0;
    // Puts a prompt in column 0 and the control it names in column 1 of the next row. The control
    // comes by value because its parent and cell are filled in here; callers leave both unset. The
    // counter is captured by reference, so the order of the calls is the order of the rows.
    const auto pair = [&](std::string_view prompt, std::string_view text, win::ControlDef shown) {
        ++line;
        shown.parent = std::string(kDims);
        shown.cell = {line, 1};
        // A line that keeps its room while hidden keeps its prompt's too: the box stays as
        // wide for a cubic piece, which has no nonstandard size, as for a parcel.
        win::ControlDef named = rows::prompt(prompt, text, kDims, {line, 0});
        named.reserved = shown.reserved;
        r.put(std::move(named)).put(std::move(shown));
    };
    for (auto [entry, name] : {std::pair{label::kLength, "Length"},
                               {label::kWidth, "Width"},
                               {label::kHeight, "Height"}}) {
        // The joined prompt label is a temporary that lives until pair() returns.
        pair(std::string("?PRMP") + std::string(entry.substr(1)), name,
             {.kind = ControlKind::Entry,
              .label = std::string(entry),
              .picture = "n6.2",
              .value = 0});
    }
    pair(label::kDimResultPrompt, "Eff. Volume",
         {.kind = ControlKind::String, .label = "?DIM:RESULT", .text = "N/A"});
    pair(label::kNonstandardPrompt, "Nonstandard Size",
         {.kind = ControlKind::String,
          .label = std::string(label::kNonstandardFee),
          .text = "N/A",
          .hidden = true,
          .reserved = true});
    r.prompt(label::kSelectedService, "", "?AREA:SERVICE");
}

// One line per service: its prompt, then its boxes side by side, each with its own caption
// where a line holds two. Each "Reset Group" button ends the last line of the group it clears.
void extrasArea(LayoutRows& r) {
    // Column 0 holds the prompts and columns 1 and 2 the boxes and reset buttons. The row counter
    // runs on through the whole area, from services to amounts to value buttons, so a new line
    // anywhere pushes the later ones down.
    constexpr std::string_view kGroup = label::kExtrasGroup;
    r.add(rows::group(kGroup, "Extra Services", "?AREA:EXTRAS"));
    // The first service that has a prompt raises this to row 0. The first entry of extraServices()
    // must therefore have one, or its box would land in row -1.
    int line = -1;
    int column = 1;
    for (const ExtraService& s : extraServices()) {
        // A service without a prompt shares the line of the one before it: the column is not
        // reset, so its box goes to column 2 where the first went to column 1.
        if (!s.prompt.empty()) {
            ++line;
            column = 1;
            // Among the service prompts only the one with this bit gets a label of its own to be
            // addressed by.
            const bool cod = s.bit == 16384;
            r.put(rows::prompt(cod ? "?PRMP:EXSVC:COD" : "", s.prompt, kGroup, {line, 0}));
        }
        win::ControlDef box = rows::check(s.check, s.caption, kGroup, {line, column++});
        box.value = 0;
        r.put(std::move(box));
        // The button takes column 2 of the current line, so the service with this bit must have
        // only one box on its line.
        if (s.bit == 256) {
            r.put(rows::button("?BTN:EXTSVC:RESET1", "Reset Group", kGroup, {line, 2}));
        }
    }
    // After the loop the counter still stands on the last service's line, and column 2 must be
    // free there too.
    r.put(rows::button("?BTN:EXTSVC:RESET2", "Reset Group", kGroup, {line, 2}));
    const auto amount = [&r, kGroup](int row, std::string_view prompt, std::string_view caption,
                                     std::string_view entry) {
        r.put(rows::prompt(prompt, caption, kGroup, {row, 0}))
            .put({.kind = ControlKind::Entry,
                  .label = std::string(entry),
                  .parent = std::string(kGroup),
                  .cell = {row, 1, 1, 2},
                  .picture = "n10.2",
                  .value = 0});
    };
    amount(++line, "?PRMP:REXSVC:DECLAREDVALUE", "Declared Value", label::kDeclaredValue);
    amount(++line, "?PRMP:REXSVC:CODAMOUNT", "COD Amount", label::kCodAmount);
    // The declared-value buttons three to a line, then "Reset All".
    int n = 0;
    // Five buttons fill columns 0 to 2 of one line and 0 to 1 of the next. That leaves column 2 of
    // the last line for "Reset All"; with a sixth button, or only three, the two would share a
    // cell.
    for (const DeclaredValueButton& b : declaredValueButtons()) {
        if (n % 3 == 0) {
            ++line;
        }
        r.put(rows::button(b.label, "$" + std::to_string(b.amount), kGroup, {line, n++ % 3}));
    }
    r.put(rows::button("?BTN:EXTSVC:RESETALL", "Reset All", kGroup, {line, 2}));
    // This one belongs to the window's button group, not to the extras, so it does not use the row
    // counter.
    r.put(rows::button(label::kCopyQueryString, "Copy", "?GRP:BUTTONS", {0, 4}));
}

void dateArea(LayoutRows& r) {
    // Radio 6, the other date, starts disabled; the calls below address it by that number, so it
    // has to stay the sixth caption.
    r.option(label::kDateOption, "?AREA:DATE",
             {" Today", " Jul 2022 Rate", " Jan 2022 Rate", " Aug 2021 Rate", " Oct 2020 Rate",
              " Other date"},
             "Set Mailing Date: ")
        .disableRadio(label::kDateOption, 6)
        // It reads "Other date" or the calendar's date, in the same room.
        .radioRoom(label::kDateOption, 6, 60)
        .radiosAcross(label::kDateOption, 6)
        // The date the rating uses, beside the button that picks another one.
        .put(rows::button(label::kOpenCalendar, "Open Calendar", "?AREA:MAILING", {0, 0}))
        .put(rows::prompt(label::kShowDate, "", "?AREA:MAILING", {0, 1}));
}

}  // namespace

// The list is built on the first call and lives to the end of the program, so the returned
// reference stays valid. Its order is the order in which extrasArea places the buttons.
const std::vector<DeclaredValueButton>& declaredValueButtons() {
    static const std::vector<DeclaredValueButton> kButtons = {
        {"?BTN:EXSVC:DECLVAL:050", 50},    {"?BTN:EXSVC:DECLVAL:100", 100},
        {"?BTN:EXSVC:DECLVAL:200", 200},   {"?BTN:EXSVC:DECLVAL:500", 500},
        {"?BTN:EXSVC:DECLVAL:5000", 5000},
    };
    return kButtons;
}

// Collects the rows of all areas in one LayoutRows and hands them over with take() at the end. A
// new area needs its own call here, before take().
std::vector<win::ControlDef> optionLayout() {
    LayoutRows r;
    sharedAreas(r);
    retailTabs(r);
    priorityTabs(r);
    letterTabs(r);
    parcelTabs(r);
    extrasArea(r);
    dateArea(r);
    return r.take();
}

// Selects by kind and not by label, so check boxes whose label begins with ?OPT are left out. The
// labels are copied in row order, and the result does not depend on the rows staying alive.
std::vector<std::string> layoutOptions(const std::vector<win::ControlDef>& rows) {
    std::vector<std::string> options;
    for (const win::ControlDef& def : rows) {
        if (def.kind == ControlKind::Option) {
            options.push_back(def.label);
        }
    }
    return options;
}

}  // namespace qm::tariffdesk::options
