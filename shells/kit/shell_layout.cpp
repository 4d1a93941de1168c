/*
 * Builds the table of rows that describes each shell's window: its menus, tabs and buttons, with
 * the statistics name and the action of a row where it has them. Small makers fill one entry,
 * block functions return the runs of rows that both shells share, and conciergeRows and
 * almanacRows join them in order. Rows refer to each other by label, and a menu, sheet, tab or
 * group stands before the rows that name it as parent. The result depends on the shell alone; rows
 * meant for special editions are marked, not left out.
 */
#include "shells/kit/shell_layout.hpp"

namespace qm::shells {

namespace {

using win::ControlDef;
using win::ControlKind;
using Rows = std::vector<Entry>;

// An empty parent makes a top menu; a submenu such as ?HELPUPDATEPROGRAM names the menu it stands
// in.
Entry menu(const char* label, const char* text, const char* parent = "") {
    return {.control = {.kind = ControlKind::Menu, .label = label, .text = text, .parent = parent}};
}

// An item that does nothing (a service the suite does not offer) is kept in the table, for the
// procedure that addresses it, but the user never sees it; a menu left without items goes too.
Entry item(const char* label, const char* text, const char* parent, Action action = {},
           std::string_view stats = {}) {
    // Hiding follows from the action, so an item that is given an action later shows without
    // another change.
    return {.control = {.kind = ControlKind::Item,
                        .label = label,
                        .text = text,
                        .parent = parent,
                        .hidden = action.act == Act::None},
            .stats = stats,
            .action = action};
}

// The sheet is the parent of each tab, so a layout must append frameRows before its first tab.
Entry tab(const char* label, const char* text) {
    return {.control = {
                .kind = ControlKind::Tab, .label = label, .text = text, .parent = control::kSheet}};
}

Entry button(const char* label, const char* text, const char* parent, std::string_view stats,
             Action action) {
    // Unlike item, this does not hide a row by its action; the action has no default, so each
    // caller has to choose one.
    return {
        .control = {.kind = ControlKind::Button, .label = label, .text = text, .parent = parent},
        .stats = stats,
        .action = action};
}

// The name is kept as a view, so pass a literal or other text that outlives the tables.
Action tool(std::string_view program) {
    return {.act = Act::Tool, .program = program};
}

// The action holds the product number and a page together, so a product's page is fixed where its
// button is made.
Action maker(uint8_t product, Page fallback) {
    return {.act = Act::Maker, .product = product, .page = fallback};
}

Action page(Page p) {
    return {.act = Act::Page, .page = p};
}

// For acts that need nothing more; program, product, page and partner keep their defaults.
Action act(Act a) {
    return {.act = a};
}

Action partner(PartnerTool t) {
    return {.act = Act::Partner, .partner = t};
}

// Copies the rows, so a block built as a temporary can be passed.
void append(Rows& to, const Rows& rows) {
    to.insert(to.end(), rows.begin(), rows.end());
}

// The suite's tools that both shells start, by button caption and statistics name.
Entry tariffDesk(const char* label, const char* parent) {
    // The label differs from button to button but the statistics name does not, so Almanac's three
    // TariffDesk buttons share one name.
    return button(label, " TariffDesk", parent, "BtnDomRatesCalc", tool("TariffDesk"));
}
Entry sectorDesk(const char* label, const char* parent) {
    // The doubled && shows as one &; a single one would mark an access key.
    return button(label, " Zone Calculator && Charts", parent, "BtnSectorDesk", tool("SectorDesk"));
}
Entry overseasDesk(const char* label, const char* parent) {
    return button(label, "OverseasDesk", parent, "BtnIntlRatesCalc", tool("OverseasDesk"));
}

// The labels are fixed, so a layout can take this block only once. The tab and the calculator's
// caption are what differ between the shells.
Rows scaleToolRows(const char* tabLabel, const char* weightCalcCaption) {
    // The label ?BTNOPENSTEELYARD also stands in scale_panel.hpp as kOpenScaleService; a change
    // here has to be made there too.
    return {
        button("?BTNOPENSTEELYARD", " Open Steelyard", tabLabel, "BtnSteelyard",
               act(Act::ScaleService)),
        button("?BTNWTCOMPARE", " Compare Two Weights", tabLabel, "BtnCompareWeights",
               tool("MassMatch")),
        button("?BTNWTCALC", weightCalcCaption, tabLabel, "BtnWeightCalc", tool("MassReckoner")),
        button("?BTNWTCONVERT", " Convert Weight Units", tabLabel, "BtnCnvrtWeights",
               tool("UnitSwap")),
        button("?BTNWTCOUNT", " Piece Count", tabLabel, "BtnPieceCount", tool("PieceTally")),
    };
}

Rows makerProductRows(const char* tabLabel) {
    // Orrinda has an act of its own, while the other two share one act and are told apart by
    // product number, 3 and 13.
    return {
        button("?BTNORRINDA", " Orrinda", tabLabel, "BtnOrrinda", act(Act::Orrinda)),
        button("?BTNLEDGERWISE", " Ledgerwise", tabLabel, "BtnLedgerwise",
               maker(3, Page::Ledgerwise)),
        button("?BTNBAYFORTH", " Bayforth", tabLabel, "BtnBayforth", maker(13, Page::Bayforth)),
    };
}

// Stands apart from makerProductRows because Almanac puts it on the Package Processing tab and
// those products on Mail Management.
Entry crateway(const char* tabLabel) {
    return button("?BTNCRATEWAY", " Crateway", tabLabel, "BtnCrateway", maker(4, Page::Crateway));
}

// The menu is a parameter because Concierge has these items under Online and Almanac under a USPS
// menu of its own.
Rows postalSiteItems(const char* menuLabel) {
    return {
        item("?ONLINEUSPSWEBSITE", "US&PS Website", menuLabel, page(Page::PostalSite)),
        item("?ONLINEORDERUSPSSUPPLIES", "Order USPS &Supplies", menuLabel,
             page(Page::PostalSupplies)),
    };
}

// Concierge passes BtnSteelyard, the name its Open Steelyard button has as well; Almanac passes
// none, so there only the button carries it.
Rows fileMenuHead(std::string_view steelyardStats) {
    return {
        menu("?FILEMENU", "&File"),
        item("?FILEOPENSTEELYARD", "Open &Steelyard", "?FILEMENU", act(Act::ScaleService),
             steelyardStats),
        {.control = {.kind = ControlKind::Item,
                     .label = "?FILEOPENMESSAGEHUB",
                     .text = "Open &MessageHub",
                     .parent = "?FILEMENU",
                     .hidden = true}},
    };
}

// Not part of fileMenuHead, because Almanac puts its calendar item between the two.
Entry exitItem() {
    Entry e = item(control::kExit, "E&xit", "?FILEMENU", act(Act::Exit));
    // item takes no message, so it is set on the finished entry.
    e.control.message = "Exit this application";
    return e;
}

// Of the three update items only the full download has an action; it alone shows, and it keeps the
// submenu from being left empty.
Rows helpHead() {
    return {
        menu("?HELPMENU", "&Help"),
        item("?HELPUSERSGUIDE", "&User's Guide", "?HELPMENU", act(Act::UsersGuide)),
        item("?HELPCHECKFORUPDATES", "Check for Updates", "?HELPMENU", act(Act::LatestVersion)),
        menu("?HELPUPDATEPROGRAM", "Update &Program", "?HELPMENU"),
        item("?HELPUPDATEPROGRAMCHANGESONLY", "&Changes Only", "?HELPUPDATEPROGRAM"),
        item("?HELPUPDATEPROGRAMFULLDOWNLOAD", "&Full Download", "?HELPUPDATEPROGRAM",
             page(Page::SoftwareUpdate)),
        item("?HELPUPDATEPROGRAMUPDATEDESTINATIONFILESONLY", "&Update Destination Files Only",
             "?HELPUPDATEPROGRAM"),
    };
}

// The parent is the only difference: Concierge has the item in its support submenu, Almanac
// directly under Help.
Entry learningItem(const char* parent) {
    return item("?HELPONLINELEARNINGCENTER", "&Online Learning Center", parent,
                page(Page::Learning));
}

Rows helpTail() {
    return {
        item("?HELPMAKEASUGGESTION", "Make a Suggestion", "?HELPMENU", page(Page::Suggestion)),
        item("?HELPABOUT", "&About...", "?HELPMENU", act(Act::About)),
    };
}

// Ends inside the product information submenu, so a shell can add an item of its own right after
// it, as Concierge does with its home page.
Rows customerAndProductHead() {
    return {
        item("?FILECUSTOMERINFOSCREEN", "&Customer Info Screen", "?HELPMENU",
             act(Act::CustomerInfo)),
        menu("?HELPPRODUCTINFORMATION", "Product &Information", "?HELPMENU"),
        item("?HELPPRODUCTINFORMATIONQUILLMARKHOMEPAGE", "&Quillmark Home Page",
             "?HELPPRODUCTINFORMATION", page(Page::MakerHome)),
    };
}

// The sheet, and below it the test button, the debug string and the close button.
Rows frameRows() {
    // The cell is row 0, column 1, two rows high and one column wide, so the sheet ends just above
    // the Close button at {2, 1}.
    return {
        {.control = {.kind = ControlKind::Sheet, .label = control::kSheet, .cell = {0, 1, 2, 1}}},
    };
}

// The test button does nothing and stands on no tab: the delivered build does not show it, nor
// the debug string, which the window still keeps (what was pressed last). The close button's
// caption was a placeholder; the user sees what it does.
Rows bottomRows() {
    return {
        {.control = {.kind = ControlKind::Button,
                     .label = "?BTNTEST",
                     .text = "TEST:  UploadStatistics",
                     .cell = {1, 0},
                     .hidden = true}},
        {.control = {.kind = ControlKind::String,
                     .label = control::kDebug,
                     .text = "*** DEBUG ***",
                     .cell = {2, 0},
                     .hidden = true}},
        {.control = {.kind = ControlKind::Button,
                     .label = control::kClose,
                     .text = "Close",
                     .cell = {2, 1},
                     .tip = "Close this program, or Esc or Alt-F4"}},
    };
}

Rows conciergeRows() {
    Rows r = fileMenuHead("BtnSteelyard");
    r.push_back(exitItem());
    // The site item has no text here because its caption and site depend on the edition and stand
    // in the edition's row. The separator is marked as well, or the standard edition would open
    // this menu with a bare line.
    append(r, {
                  menu("?ONLINEMENU", "&Online"),
                  {.control = {.kind = ControlKind::Item,
                               .label = control::kScaleMakerSite,
                               .parent = "?ONLINEMENU"},
                   .action = page(Page::ScaleMaker),
                   .specialEditionOnly = true},
                  {.control = {.kind = ControlKind::Separator,
                               .label = "?ONLINESEPARATOR",
                               .parent = "?ONLINEMENU"},
                   .specialEditionOnly = true},
              });
    append(r, postalSiteItems("?ONLINEMENU"));
    append(r, helpHead());
    // Four of these items have no action and so are hidden; the support session and the learning
    // center remain, and with them the submenu.
    append(r, {
                  menu("?HELPGETSUPPORT", "Get Support for Concierge", "?HELPMENU"),
                  item("?HELPSEARCHKNOWLEDGEBASE", "Search &Knowledge Base", "?HELPGETSUPPORT"),
                  item("?HELPGETSUPPORT:EMAILREQUEST", "eMail Request for Help", "?HELPGETSUPPORT"),
                  item("?HELPGETSUPPORT:MAKESUGGESTION", "Make a Suggestion", "?HELPGETSUPPORT"),
                  item("?HELPGETSUPPORT:SUBMITQUESTION", "Su&bmit a Question Online",
                       "?HELPGETSUPPORT"),
                  item("?HELPGETSUPPORT:JOINSUPPORTSESSION", "&Join a Support Session",
                       "?HELPGETSUPPORT", act(Act::RemoteSupport)),
                  learningItem("?HELPGETSUPPORT"),
              });
    append(r, customerAndProductHead());
    r.push_back(item("?HELPPRODUCTINFORMATIONCONCIERGEHOMEPAGE", "Concierge &Home Page",
                     "?HELPPRODUCTINFORMATION", page(Page::Product)));
    append(r, helpTail());
    append(r, frameRows());
    // The label of the TariffDesk button is Concierge's firstButton, which gets the focus, so the
    // two change together. Nimbrel is given an empty statistics name.
    append(r, {
                  tab("?TABCALCS", "Postal Calculators"),
                  tariffDesk("?BTNDOMESTICRATESCALC", "?TABCALCS"),
                  sectorDesk("?BTNSECTORDESK", "?TABCALCS"),
                  overseasDesk("?BTNINTERNATIONALRATESCALC", "?TABCALCS"),
                  button("?BTNADDRCHECKCALC", " PointVerify", "?TABCALCS", "BtnAddrCheck",
                         tool("PointVerify")),
                  button("?BTNNIMBREL", "Nimbrel", "?TABCALCS", {}, page(Page::Nimbrel)),
                  tab("?TABSCALE", "Scale Utilities"),
              });
    append(r, scaleToolRows("?TABSCALE", " Weight Calculator"));
    r.push_back(tab("?TABAPPS", "Postal Production"));
    r.push_back(crateway("?TABAPPS"));
    append(r, makerProductRows("?TABAPPS"));
    r.push_back(button("?BTNCALENDAR", "Pop-Up Calendar", "?TABAPPS", "BtnPopUpCalendar",
                       act(Act::Calendar)));
    append(r, bottomRows());
    return r;
}

Entry identification(const char* label, std::string_view text) {
    // The text is copied into the row, so the view need not outlive this call.
    return {.control = {.kind = ControlKind::String,
                        .label = label,
                        .text = std::string(text),
                        .parent = "?TABPOSTALREFERENCE"}};
}

Entry referenceButton(Reference r) {
    // Label, caption and statistics name come from the reference library's entry, so they are
    // changed there. The document in the action tells the buttons apart, as all of them have the
    // same act.
    const ReferenceEntry& e = referenceEntry(r);
    return {.control = {.kind = ControlKind::Button,
                        .label = std::string(e.control),
                        .text = std::string(e.caption),
                        .parent = "?TABPOSTALREFERENCE"},
            .stats = e.statisticsName,
            .action = {.act = Act::Reference, .document = r}};
}

// The library's buttons under the string that names their manual.
Rows almanacReferenceRows() {
    // Nothing in a row ties a button to its manual's string: all have the tab as parent, so only
    // this order keeps them together.
    return {
        identification("?STRDMMIDENTIFICATION", kDmmIdentification),
        referenceButton(Reference::DmmHtml),
        referenceButton(Reference::DmmPdf),
        referenceButton(Reference::DmmOnline),
        identification("?STRIMMIDENTIFICATION", kImmIdentification),
        referenceButton(Reference::ImmHtml),
        referenceButton(Reference::ImmPdf),
        referenceButton(Reference::ImmOnline),
        referenceButton(Reference::SupportRulings),
    };
}

Rows almanacRows() {
    Rows r = fileMenuHead({});
    r.push_back(item("?FILEOPENCALENDAR", "Open Pop-Up Calendar", "?FILEMENU", act(Act::Calendar)));
    r.push_back(exitItem());
    r.push_back(menu("?USPSMENU", "&USPS"));
    append(r, postalSiteItems("?USPSMENU"));
    append(r, helpHead());
    r.push_back(learningItem("?HELPMENU"));
    append(r, customerAndProductHead());
    append(r, helpTail());
    append(r, frameRows());
    // The same tools stand on several tabs, so their labels carry numbers to stay distinct. The
    // numbers do not follow the tabs: OverseasDesk ends in 2 here and has no number on Mail
    // Management. ?BTNDOMESTICRATESCALC1 is this shell's firstButton and must keep that name.
    append(r, {
                  tab("?TABPOSTALREFERENCE", "Postal Reference"),
                  tariffDesk("?BTNDOMESTICRATESCALC1", "?TABPOSTALREFERENCE"),
                  sectorDesk("?BTNSECTORDESK1", "?TABPOSTALREFERENCE"),
                  overseasDesk("?BTNINTERNATIONALRATESCALC2", "?TABPOSTALREFERENCE"),
              });
    append(r, almanacReferenceRows());
    append(r, {
                  tab("?TABMAILMANAGEMENT", "Mail Management"),
                  tariffDesk("?BTNDOMESTICRATESCALC2", "?TABMAILMANAGEMENT"),
                  sectorDesk("?BTNSECTORDESK2", "?TABMAILMANAGEMENT"),
                  overseasDesk("?BTNINTERNATIONALRATESCALC", "?TABMAILMANAGEMENT"),
              });
    append(r, makerProductRows("?TABMAILMANAGEMENT"));
    // Only the group is marked for special editions; its two buttons are tied to it as their
    // parent and carry no mark. The address check differs from Concierge's in label and caption
    // but starts the same tool under the same statistics name.
    append(r, {
                  {.control = {.kind = ControlKind::Group,
                               .label = control::kOrvaleGroup,
                               .text = "Orvale",
                               .parent = "?TABMAILMANAGEMENT"},
                   .specialEditionOnly = true},
                  button("?BTNROUTEWELL2010", "Routewell", control::kOrvaleGroup,
                         "BtnRoutewell2010", partner(PartnerTool::Routewell)),
                  button("?BTNLABELCRAFT", "Labelcraft", control::kOrvaleGroup, "BtnLabelcraft",
                         partner(PartnerTool::Labelcraft)),
                  tab("?TABPACKAGEPROCESSING", "Package Processing"),
                  tariffDesk("?BTNDOMESTICRATESCALC3", "?TABPACKAGEPROCESSING"),
                  sectorDesk("?BTNSECTORDESK3", "?TABPACKAGEPROCESSING"),
                  crateway("?TABPACKAGEPROCESSING"),
                  tab("?TABUTILITIES", "Utilities"),
                  button("?BTNCHECKADDRESS", "Address Check && ZIP+4", "?TABUTILITIES",
                         "BtnAddrCheck", tool("PointVerify")),
                  button("?BTNCALENDAR", "Handy Pop-Up Calendar", "?TABUTILITIES",
                         "BtnPopUpCalendar", act(Act::Calendar)),
                  tab("?TABSCALEUTILITIES", "Scale Utilities"),
              });
    append(r, scaleToolRows("?TABSCALEUTILITIES", "Weight Calculator (Add/Subtract)"));
    append(r, bottomRows());
    return r;
}

}  // namespace

const std::vector<Entry>& shellLayout(const ShellConstants& shell) {
    // The first call builds both tables, whichever shell asks. C++ runs such an initialization
    // once even when threads meet here, and the returned reference stays valid until the program
    // ends.
    static const Rows concierge = conciergeRows();
    static const Rows almanac = almanacRows();
    return shell.id == ShellId::Concierge ? concierge : almanac;
}

}  // namespace qm::shells
