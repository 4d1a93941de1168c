/*
 * Runs the form in which the user edits the customer record, and decides whether it may be opened
 * at all. The entries are filled from the record in memory, and accepted input goes back to it at
 * once: plain fields through copyBoundFields, the ZIP Code, telephone and fax numbers through
 * their checks. The country and facility boxes change which controls are shown and which checks
 * apply, so the record must receive them before anything asks for the country. Save repeats the
 * checks over the whole window, looks for gaps, and only then writes the record to the file.
 */
#include "tether/src/customer_window.hpp"

#include <array>
#include <vector>

#include "platform/runtime/hooks.hpp"
#include "tether/src/customer_rules.hpp"
#include "tether/src/update_window.hpp"

namespace qm::tether {
namespace {

using win::ControlKind;

constexpr std::string_view kUsa = "U.S.A.";
constexpr win::Colour kEnabledBack = 0xFFFFFF;
constexpr win::Colour kEnabledText = 0x000000;
constexpr win::Colour kDisabledBack = 0xC0C0C0;
constexpr win::Colour kDisabledText = 0x808080;
// What the prompt of an entry that must be filled ends with; the form's legend explains it.
constexpr std::string_view kRequiredMark = "*";

// Entries and check boxes that hold a record field as it stands.
struct Bound {
    std::string_view control;
    std::string_view field;
    bool number = false;  // a check box
};
// The ?LOC: entries are left out on purpose: ZIP Code, telephone and fax numbers are shown in
// another form than they are stored, so only their checks may write them to the record. The
// same-contact box is missing too, as no record field holds it.
constexpr std::array kBound = {
    Bound{"?CUS:COMPANY", "COMPANY"},
    Bound{"?CUS:FOREIGNCOUNTRY", "FOREIGNCOUNTRY"},
    Bound{"?CUS:ADD1", "ADD1"},
    Bound{"?CUS:ADD2", "ADD2"},
    Bound{"?CUS:CITY", "CITY"},
    Bound{"?CUS:STATE", "STATE"},
    Bound{"?CUS:USPSFACILITY", "USPSFACILITY", true},
    Bound{"?CUS:POSTMASTERCONTACT", "POSTMASTERCONTACT"},
    Bound{"?CUS:POSTMASTEREXTENSION", "POSTMASTEREXTENSION"},
    Bound{"?CUS:ISFOREIGNCOUNTRY", "ISFOREIGNCOUNTRY", true},
    Bound{"?CUS:CONTACT", "CONTACT"},
    Bound{"?CUS:EXTENSION", "EXTENSION"},
    Bound{"?CUS:EMAILADDRESS", "EMAILADDRESS"},
    Bound{"?CUS:PURCHASECONTACT", "PURCHASECONTACT"},
    Bound{"?CUS:PURCHASEEXTENSION", "PURCHASEEXTENSION"},
    Bound{"?CUS:PURCHASEEMAILADDRESS", "PURCHASEEMAILADDRESS"},
    Bound{"?CUS:COMMENTS", "COMMENTS"},
};

// When a number is checked at all: the purchasing telephone is passed over if the user contact
// serves for both, the postmaster's unless the company is a domestic postal facility.
enum class Applies { Always, UnlessSameContact, DomesticFacility };

}  // namespace

// A telephone or fax entry: the record field it fills and its message.
struct CustomerWindow::NumberRule {
    std::string_view control;
    std::string_view field;
    // A blank entry fails only when this is set; a domestic number of the wrong length fails
    // either way.
    bool required;
    Applies applies;
    CheckMessage failure;
};

namespace {

const std::array<CustomerWindow::NumberRule, 5>& numberRules();

// The window's table. No coordinates: the cells lay it out, the address and the postmaster on
// the left, the two contacts beside them, so that the whole form with every part shown stands
// on a laptop's screen.
constexpr int kContacts = 4;  // the column of the contact groups

// The order of the table carries meaning: markedRequired takes a prompt to belong to the entry
// right after it, and a group stands before the controls that name it as parent. A new entry
// should therefore be added together with its prompt, in the place where the user should reach it.
std::vector<win::ControlDef> customerControls() {
    using K = ControlKind;
    // A cell is row, column, then the rows and columns it spans, counted from 0 inside the parent
    // when there is one. The contacts span rows 0 to 9, so the comments start at row 10 and cover
    // columns 1 to 4.
    return {
        {.kind = K::Prompt, .text = "&Company:", .cell = {0, 0}},
        {.kind = K::Entry, .label = "?CUS:COMPANY", .cell = {0, 1, 1, 3}, .picture = "@s40"},
        {.kind = K::Prompt, .text = "Cou&ntry:", .cell = {1, 0}},
        {.kind = K::Entry, .label = "?CUS:FOREIGNCOUNTRY", .cell = {1, 1}, .picture = "@s20"},
        {.kind = K::Check, .label = "?CUS:ISFOREIGNCOUNTRY", .text = "  Not USA", .cell = {1, 2}},
        {.kind = K::Prompt,
         .text =
             "Please check if your company is\nlocated not in the U.S.A. but in\nanother country.",
         .cell = {1, 3}},
        {.kind = K::Prompt, .text = "Address &1:", .cell = {2, 0}},
        {.kind = K::Entry, .label = "?CUS:ADD1", .cell = {2, 1, 1, 3}, .picture = "@s40"},
        {.kind = K::Prompt, .text = "Address &2:", .cell = {3, 0}},
        {.kind = K::Entry, .label = "?CUS:ADD2", .cell = {3, 1, 1, 3}, .picture = "@s40"},
        {.kind = K::Prompt, .text = "C&ity:", .cell = {4, 0}},
        {.kind = K::Entry, .label = "?CUS:CITY", .cell = {4, 1}, .picture = "@s30"},
        {.kind = K::Prompt, .label = "?STATEPROMPT", .text = "State:", .cell = {4, 2}},
        {.kind = K::Entry, .label = "?CUS:STATE", .cell = {4, 3}, .picture = "@s2"},
        {.kind = K::Prompt, .label = "?ZIPPROMPT", .text = "ZIP+4 Code:", .cell = {5, 0}},
        {.kind = K::Entry, .label = "?LOC:ENTEREDZIPCODE", .cell = {5, 1}, .picture = "@s10"},
        {.kind = K::Check,
         .label = "?CUS:USPSFACILITY",
         .text = "This is a USPS Facility",
         .cell = {6, 1}},
        {.kind = K::Prompt,
         .label = "?FACILITYTEXT",
         .text = "Please check here if you are\na United States Postal Service\nfacility.",
         .cell = {6, 2, 1, 2}},
        // Shown for a USPS facility only, it keeps its room meanwhile: checking the box moves
        // nothing and grows nothing.
        {.kind = K::Group,
         .label = "?GROUPUSPS",
         .text = "Postmaster",
         .cell = {7, 0, 1, 4},
         .reserved = true},
        {.kind = K::Prompt, .text = "Postmaster:", .parent = "?GROUPUSPS", .cell = {0, 0}},
        {.kind = K::Entry,
         .label = "?CUS:POSTMASTERCONTACT",
         .parent = "?GROUPUSPS",
         .cell = {0, 1},
         .picture = "@s40"},
        {.kind = K::Prompt, .text = "Pho&ne:", .parent = "?GROUPUSPS", .cell = {1, 0}},
        {.kind = K::Entry,
         .label = "?LOC:POSTMASTERPHONE",
         .parent = "?GROUPUSPS",
         .cell = {1, 1},
         .picture = "@s14"},
        {.kind = K::Prompt, .text = "Ext:", .parent = "?GROUPUSPS", .cell = {1, 2}},
        {.kind = K::Entry,
         .label = "?CUS:POSTMASTEREXTENSION",
         .parent = "?GROUPUSPS",
         .cell = {1, 3},
         .picture = "@s10"},
        // One column beside the whole address, so that Tab finishes the address, its ZIP Code
        // and postmaster before it goes on to the contacts.
        {.kind = K::Group, .label = "?CONTACTS", .cell = {0, kContacts, 10, 1}, .boxed = false},
        {.kind = K::Group,
         .label = "?USERGROUP",
         .text = "User Contact Information",
         .parent = "?CONTACTS",
         .cell = {0, 0}},
        {.kind = K::Prompt,
         .text = "Please specify principal user or technical expert",
         .parent = "?USERGROUP",
         .cell = {0, 0, 1, 4}},
        {.kind = K::Prompt, .text = "Con&tact:", .parent = "?USERGROUP", .cell = {1, 0}},
        {.kind = K::Entry,
         .label = "?CUS:CONTACT",
         .parent = "?USERGROUP",
         .cell = {1, 1, 1, 3},
         .picture = "@s40"},
        {.kind = K::Prompt, .text = "P&hone:", .parent = "?USERGROUP", .cell = {2, 0}},
        {.kind = K::Entry,
         .label = "?LOC:PHONE",
         .parent = "?USERGROUP",
         .cell = {2, 1},
         .picture = "@s20"},
        {.kind = K::Prompt, .text = "&Ext:", .parent = "?USERGROUP", .cell = {2, 2}},
        {.kind = K::Entry,
         .label = "?CUS:EXTENSION",
         .parent = "?USERGROUP",
         .cell = {2, 3},
         .picture = "@s10"},
        {.kind = K::Prompt, .text = "&Fax:", .parent = "?USERGROUP", .cell = {3, 0}},
        {.kind = K::Entry,
         .label = "?LOC:FAX",
         .parent = "?USERGROUP",
         .cell = {3, 1},
         .picture = "@s20"},
        {.kind = K::Prompt, .text = "&Email:", .parent = "?USERGROUP", .cell = {4, 0}},
        {.kind = K::Entry,
         .label = "?CUS:EMAILADDRESS",
         .parent = "?USERGROUP",
         .cell = {4, 1, 1, 3},
         .picture = "@s50"},
        {.kind = K::Group,
         .label = "?PURCHASEGROUP",
         .text = "Purchase Contact Information",
         .parent = "?CONTACTS",
         .cell = {1, 0}},
        {.kind = K::Check,
         .label = "?LOC:SAMECONTACTINFO",
         .text = " Same as User Contact Information",
         .parent = "?PURCHASEGROUP",
         .cell = {0, 0, 1, 4}},
        {.kind = K::Prompt, .text = "Cont&act:", .parent = "?PURCHASEGROUP", .cell = {1, 0}},
        {.kind = K::Entry,
         .label = "?CUS:PURCHASECONTACT",
         .parent = "?PURCHASEGROUP",
         .cell = {1, 1, 1, 3},
         .picture = "@s40"},
        {.kind = K::Prompt, .text = "Pho&ne:", .parent = "?PURCHASEGROUP", .cell = {2, 0}},
        {.kind = K::Entry,
         .label = "?LOC:PURCHASEPHONE",
         .parent = "?PURCHASEGROUP",
         .cell = {2, 1},
         .picture = "@s20"},
        {.kind = K::Prompt, .text = "Ext:", .parent = "?PURCHASEGROUP", .cell = {2, 2}},
        {.kind = K::Entry,
         .label = "?CUS:PURCHASEEXTENSION",
         .parent = "?PURCHASEGROUP",
         .cell = {2, 3},
         .picture = "@s10"},
        {.kind = K::Prompt, .text = "Fa&x:", .parent = "?PURCHASEGROUP", .cell = {3, 0}},
        {.kind = K::Entry,
         .label = "?LOC:PURCHASEFAX",
         .parent = "?PURCHASEGROUP",
         .cell = {3, 1},
         .picture = "@s20"},
        {.kind = K::Prompt, .text = "E&mail:", .parent = "?PURCHASEGROUP", .cell = {4, 0}},
        {.kind = K::Entry,
         .label = "?CUS:PURCHASEEMAILADDRESS",
         .parent = "?PURCHASEGROUP",
         .cell = {4, 1, 1, 3},
         .picture = "@s50"},
        {.kind = K::Prompt, .text = "C&omments:", .cell = {10, 0}},
        {.kind = K::Entry,
         .label = "?CUS:COMMENTS",
         .cell = {10, 1, 1, kContacts},
         .picture = "@s500"},
        // Over two columns, so that the prompts' column stays as narrow as the form's prompts.
        {.kind = K::Prompt, .text = "Program information:", .cell = {11, 0, 1, 2}},
        {.kind = K::String, .label = "?LOC:PROGRAMNAME", .cell = {11, 2, 1, 2}},
        {.kind = K::String, .label = "?GLO:DLLVERSIONDISPLAYMSG", .cell = {11, kContacts}},
        {.kind = K::Prompt, .text = std::string(kRequiredMark) + "  Required", .cell = {12, 0}},
        {.kind = K::Button, .label = "?OK", .text = "Save", .cell = {12, 3}},
        {.kind = K::Button, .label = "?CANCEL", .text = "&Cancel", .cell = {12, kContacts}},
    };
}

// A prompt as it reads before the entry it names: marked when the entry must be filled.
std::string promptFor(std::string_view text, std::string_view entry) {
    // The mark follows the text after a blank, so "State:" becomes "State: *". Since
    // applyCountryState replaces whole prompts, it has to come through here as well or the mark
    // would be lost.
    return isRequired(entry) ? std::string(text) + " " + std::string(kRequiredMark)
                             : std::string(text);
}

// Each prompt stands just before its entry in the table.
std::vector<win::ControlDef> markedRequired(std::vector<win::ControlDef> controls) {
    // Written as i + 1 < size so that the last control has no neighbour read past the end and an
    // empty table does not wrap around.
    for (size_t i = 0; i + 1 < controls.size(); ++i) {
        // Explanations, the legend and other prompts that no entry follows keep their text.
        if (controls[i].kind == ControlKind::Prompt && controls[i + 1].kind == ControlKind::Entry) {
            controls[i].text = promptFor(controls[i].text, controls[i + 1].label);
        }
    }
    return controls;
}

// Built on first use and shared by loadEntries and check. A blank fax is accepted and stored
// blank, but a domestic fax of seven digits fails like a telephone number would.
const std::array<CustomerWindow::NumberRule, 5>& numberRules() {
    static const std::array<CustomerWindow::NumberRule, 5> rules = {{
        {"?LOC:POSTMASTERPHONE",
         "POSTMASTERPHONE",
         true,
         Applies::DomesticFacility,
         {"BAD PHONE NUMBER", "Please enter the postmaster's phone number"}},
        {"?LOC:PHONE",
         "PHONE",
         true,
         Applies::Always,
         {"BAD PHONE NUMBER", "Please enter the contact's phone number"}},
        {"?LOC:FAX",
         "FAX",
         false,
         Applies::Always,
         {"BAD FAX NUMBER", "Check the contact's fax number"}},
        {"?LOC:PURCHASEPHONE",
         "PURCHASEPHONE",
         true,
         Applies::UnlessSameContact,
         {"BAD PHONE NUMBER", "Please enter the purchase contact's phone number"}},
        {"?LOC:PURCHASEFAX",
         "PURCHASEFAX",
         false,
         Applies::Always,
         {"BAD FAX NUMBER", "Check the purchase contact's fax number"}},
    }};
    return rules;
}

}  // namespace

CustomerWindow::CustomerWindow(CustomerFile& file, std::string displayName, std::string moduleText)
    : file_(file), displayName_(std::move(displayName)), moduleText_(std::move(moduleText)) {}

// Fills the form in a fixed order: the record is read, the window opened, the entries loaded, and
// the country applied last, because that step may clear or replace entries just loaded.
win::Level CustomerWindow::Init() {
    window().setCaption(kCaption);
    window().add(markedRequired(customerControls()));
    setCloseControl("?CANCEL");
    // Edits go straight into the record in memory, so reading the row again drops what an earlier,
    // cancelled window left there.
    file_.readFirst();
    window().setText("?LOC:PROGRAMNAME", displayName_);
    window().setText("?GLO:DLLVERSIONDISPLAYMSG", moduleText_);
    Open();
    loadEntries();
    updatePostmasterGroup();
    applyCountryState();
    return win::Level::Benign;
}

// Reads the record, not the check box, so after a click copyBoundFields must run before this gives
// the new answer.
bool CustomerWindow::foreign() const {
    return file_.record().getLong("ISFOREIGNCOUNTRY") != 0;
}

// Also called from save, to show the purchasing fields it has just copied.
void CustomerWindow::loadEntries() {
    const tps::Record& r = file_.record();
    for (const Bound& b : kBound) {
        if (b.number) {
            window().setValue(b.control, r.getLong(b.field));
        } else {
            window().setValue(b.control, r.getString(b.field));
        }
    }
    // Foreign codes and numbers are shown as stored, since ten digits from abroad must not be
    // dressed up as (404) 555-1234.
    const bool asTyped = foreign();
    window().setValue("?LOC:ENTEREDZIPCODE",
                      asTyped ? r.getString("ZIP") : showZip(r.getString("ZIP")));
    for (const NumberRule& n : numberRules()) {
        const std::string stored = r.getString(n.field);
        window().setValue(n.control, asTyped ? stored : showPhone(stored));
    }
}

void CustomerWindow::updatePostmasterGroup() {
    window().setHidden("?GROUPUSPS", file_.record().getLong("USPSFACILITY") == 0);
}

// Fits the form to the record's country, both at opening and after a click on the box. The country
// field tells whether the country has just changed: it holds "U.S.A." exactly while the record is
// domestic, so a mismatch with the box means that the ZIP Code and state belong to the other kind
// of address.
void CustomerWindow::applyCountryState() {
    tps::Record& r = file_.record();
    // Both the record and the entries are cleared. With the record alone, the next copyBoundFields
    // would bring the old state back from its entry.
    const auto blankAddressCodes = [&] {
        r.setString("ZIP", "");
        r.setString("STATE", "");
        window().setValue("?LOC:ENTEREDZIPCODE", "");
        window().setValue("?CUS:STATE", "");
    };
    if (foreign()) {
        window().enable("?CUS:FOREIGNCOUNTRY");
        window().setBackground("?CUS:FOREIGNCOUNTRY", kEnabledBack);
        window().setFontColour("?CUS:FOREIGNCOUNTRY", kEnabledText);
        // True only just after a switch from domestic. A foreign record loaded from the file has
        // its own country here and keeps its state and postal code.
        if (r.getString("FOREIGNCOUNTRY") == kUsa) {
            r.setString("FOREIGNCOUNTRY", "");
            window().setValue("?CUS:FOREIGNCOUNTRY", "");
            blankAddressCodes();
        }
        window().select("?CUS:FOREIGNCOUNTRY");
        window().setText("?STATEPROMPT", promptFor("State/Terr:", "?CUS:STATE"));
        window().setText("?ZIPPROMPT", promptFor("Postal Code:", "?LOC:ENTEREDZIPCODE"));
        // Twenty characters, the full width of STATE in the current layout, for names of states or
        // territories; the domestic branch goes back to two for the initials.
        window().setPicture("?CUS:STATE", "@s20");
        // A foreign company cannot be a USPS facility. The box is cleared along with the record,
        // because copyBoundFields reads hidden controls too and would set the field again.
        r.setLong("USPSFACILITY", 0);
        window().setValue("?CUS:USPSFACILITY", 0);
        window().hide("?CUS:USPSFACILITY");
        window().hide("?FACILITYTEXT");
    } else {
        // Must be tested before the next statement writes "U.S.A.", after which the change could
        // no longer be seen.
        if (r.getString("FOREIGNCOUNTRY") != kUsa) {
            blankAddressCodes();
        }
        r.setString("FOREIGNCOUNTRY", kUsa);
        window().setValue("?CUS:FOREIGNCOUNTRY", std::string(kUsa));
        window().disable("?CUS:FOREIGNCOUNTRY");
        window().setBackground("?CUS:FOREIGNCOUNTRY", kDisabledBack);
        window().setFontColour("?CUS:FOREIGNCOUNTRY", kDisabledText);
        window().setText("?STATEPROMPT", promptFor("State:", "?CUS:STATE"));
        window().setText("?ZIPPROMPT", promptFor("ZIP+4 Code:", "?LOC:ENTEREDZIPCODE"));
        window().setPicture("?CUS:STATE", "@s2");
        window().unhide("?CUS:USPSFACILITY");
        window().unhide("?FACILITYTEXT");
    }
    // Comes after both branches, since the foreign one may just have cleared the facility field
    // that decides whether the postmaster group shows.
    updatePostmasterGroup();
}

// Copies every bound control, not just the one accepted, so the record matches the window
// whichever control had the focus. ZIP Code, telephone and fax numbers are not among them and stay
// as their last check left them.
void CustomerWindow::copyBoundFields() {
    tps::Record& r = file_.record();
    for (const Bound& b : kBound) {
        if (b.number) {
            r.setLong(b.field, window().value(b.control).toLong());
        } else {
            r.setString(b.field, window().value(b.control).text());
        }
    }
}

// Always returns false, so that a check can end in "ok or fail". The focus goes to the control
// only after the box is closed.
bool CustomerWindow::fail(const std::string& control, const CheckMessage& message) {
    if (message.beep) {
        rt::beep();
    }
    rt::message(message.text, message.caption, static_cast<rt::Buttons>(rt::Button::Ok),
                rt::Icon::Exclamation);
    window().select(control);
    return false;
}

bool CustomerWindow::checkZip() {
    const std::string entry = window().value("?LOC:ENTEREDZIPCODE").text();
    const EntryCheck c = foreign() ? checkPostalCode(entry) : checkZipCode(entry);
    // The entry is rewritten even when the check fails, so the user sees the digits that were
    // counted.
    window().setValue("?LOC:ENTEREDZIPCODE", c.shown);
    // A refused domestic ZIP Code arrives here as an empty string and blanks the record's ZIP, so
    // a bad entry cannot leave the previous code behind it.
    if (c.stored) {
        file_.record().setString("ZIP", *c.stored);
    }
    return c.ok || fail("?LOC:ENTEREDZIPCODE", c.failure);
}

bool CustomerWindow::checkNumber(const NumberRule& rule) {
    // Taken from the window because the same-contact choice is not kept in the record.
    const bool same = window().value("?LOC:SAMECONTACTINFO").toLong() != 0;
    const bool facility = !foreign() && file_.record().getLong("USPSFACILITY") != 0;
    // A number that does not apply is neither checked nor stored; the entry and the record keep
    // what they have.
    if ((rule.applies == Applies::UnlessSameContact && same) ||
        (rule.applies == Applies::DomesticFacility && !facility)) {
        return true;
    }
    const std::string control(rule.control);
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    const EntryCheck c =
        tether::checkNumber(window().value(control).text(), rule.required, foreign(), rule.failure);
    window().setValue(control, c.shown);
    // Nothing to store means a refused number: the record keeps its former one while the entry
    // shows the refused digits.
    if (c.stored) {
        file_.record().setString(rule.field, *c.stored);
    }
    return c.ok || fail(control, c.failure);
}

bool CustomerWindow::checkEmail() {
    const std::string address = window().value("?CUS:EMAILADDRESS").text();
    // Stored before it is judged, so an address that looks wrong still reaches the record in
    // memory, though not the file, as Save stops at the failed check.
    file_.record().setString("EMAILADDRESS", address);
    return emailLooksValid(address) ||
           fail("?CUS:EMAILADDRESS",
                {"INFORMATION MISSING", "Please enter the user contact's email address", true});
}

// Finds the check by the control's label. Controls without one count as good, which lets Save call
// this for each control in the window, prompts and groups included.
bool CustomerWindow::check(win::ControlId control) {
    const std::string label = window().label(control);
    if (label == "?LOC:ENTEREDZIPCODE") {
        return checkZip();
    }
    if (label == "?CUS:EMAILADDRESS") {
        return checkEmail();
    }
    for (const NumberRule& n : numberRules()) {
        if (label == n.control) {
            return checkNumber(n);
        }
    }
    return true;
}

// Handles each accepted control: first the record is brought up to date, then whatever depends on
// it. The level of the base class is returned in every case, as a failed check shows itself by its
// message and the focus, not by the result.
win::Level CustomerWindow::TakeAccepted() {
    const win::Level level = WindowManager::TakeAccepted();
    const std::string label = window().label(field());
    // Runs before the branches below, because applyCountryState and updatePostmasterGroup read the
    // new state of their boxes from the record.
    for (const Bound& b : kBound) {
        if (label == b.control) {
            copyBoundFields();
        }
    }
    if (label == "?CUS:ISFOREIGNCOUNTRY") {
        applyCountryState();
    } else if (label == "?CUS:USPSFACILITY") {
        updatePostmasterGroup();
    } else if (label == "?OK") {
        // The button is not a bound control, so the loop above copied nothing for it. The country
        // and facility must be current before the checks, which ask the record for them.
        copyBoundFields();
        // Every control's check in the window's order; the first failure ends the pass.
        for (win::ControlId id = 1; id <= static_cast<win::ControlId>(window().count()); ++id) {
            // Leaving here keeps the window open with the focus on the control that failed;
            // nothing has been written to the file.
            if (!check(id)) {
                return level;
            }
        }
        save();
    } else {
        // The result is not needed, since a failed check has already told the user and moved the
        // focus.
        check(field());
    }
    return level;
}

// Called only after every check has passed. It still looks for gaps, because the checks cover the
// codes, numbers and e-mail but not plain fields such as the company or city.
void CustomerWindow::save() {
    tps::Record& r = file_.record();
    blankZeroFields(r);
    const bool same = window().value("?LOC:SAMECONTACTINFO").toLong() != 0;
    // A gap ends the attempt with the window open; the record in memory has changed, the file has
    // not.
    if (const auto gap = findGap(r, same)) {
        fail(gap->control, {"INFORMATION MISSING", gap->text, true});
        return;
    }
    // Copied only once no gap is left, so the purchasing fields repeat a complete user contact.
    if (same) {
        r.setString("PURCHASECONTACT", r.getString("CONTACT"));
        r.setString("PURCHASEEXTENSION", r.getString("EXTENSION"));
        r.setString("PURCHASEEMAILADDRESS", r.getString("EMAILADDRESS"));
        // Reads the user contact's entry and runs it through the number check to get its stored
        // form: "(404) 555-1234" becomes 4045551234. The message is left empty because only the
        // stored text is used.
        const auto copied = [&](std::string_view field, std::string_view from, bool required) {
            const EntryCheck c = tether::checkNumber(window().value(std::string(from)).text(),
                                                     required, foreign(), {});
            // If the check gives nothing to store, the purchasing field is blanked, so an older
            // number of another contact does not stay.
            r.setString(field, c.stored.value_or(""));
        };
        copied("PURCHASEPHONE", "?LOC:PHONE", true);
        copied("PURCHASEFAX", "?LOC:FAX", false);
        loadEntries();
    }
    // Tries the write several times before it reports a failure, so the box shows the error of the
    // last attempt.
    if (const auto failed = file_.store()) {
        rt::message(
            "Customer information could not be saved to file: " + std::to_string(failed->code) +
                " " + failed->text,
            "Process Error", static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Exclamation);
    } else {
        // Set only after a successful write; customerInfoWindow turns it into its result.
        saved_ = true;
    }
    // Closes the window after a failed write as well, so the user is not held in the form by a
    // file that cannot be written.
    post(win::events::CloseWindow);
}

// Returns 1 when the record was saved, or when the file is a newer library's and a saved copy
// serves in its place; otherwise 0.
uint8_t customerInfoWindow(CustomerFile& file, const std::string& displayName,
                           const std::string& moduleText, const std::string& moduleVersionText) {
    // Asked before fileOpen, because a newer library's file must lead to the update window and
    // never to the form, where Save would write to it.
    if (file.newer() != NewerFile::None) {
        showUpdateWindow(file, moduleVersionText);
        return file.newer() == NewerFile::SavedCopy ? 1 : 0;
    }
    // The result is 0 whether or not the file opens now; the form is not shown in this call.
    if (!file.fileOpen()) {
        file.openForWindow();
        return 0;
    }
    CustomerWindow w(file, displayName, moduleText);
    w.Run();
    // Cancelling gives 0, and so does a Save whose write failed.
    return w.saved() ? 1 : 0;
}

}  // namespace qm::tether
