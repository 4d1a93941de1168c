// The checks of the customer window apart from its widgets: ZIP Codes, postal codes,
// telephone and fax numbers, e-mail addresses and the gaps Save finds.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tether/src/customer_layouts.hpp"
#include "tether/src/customer_rules.hpp"

namespace qm::tether {
namespace {

// Feeds the customer checks with tables and compares what comes back. Each entry check returns one
// EntryCheck: whether the entry passes, the text to show, the value to store if there is one, and
// the failure message, so a loop can compare all of them row by row. The Save checks work on a
// record built in memory: complete() makes one without gaps, a row spoils it, and findGap must
// name the message and the control that takes the focus.
TEST(CustomerRules, ZipCodes) {
    struct Case {
        const char* entry;
        bool ok;
        const char* shown;
        const char* stored;
    };
    // The digits alone count: " 303 01 12 34 " becomes 303011234 and is shown as 30301-1234, while
    // five digits get 0000 appended. "00412" has five digits and still fails, so the length is not
    // the whole rule. "ABCDE" has no digit left and is shown as nothing.
    const std::vector<Case> cases = {
        {"30301", true, "30301-0000", "303010000"},
        {"30301-1234", true, "30301-1234", "303011234"},
        {" 303 01 12 34 ", true, "30301-1234", "303011234"},
        {"00501", true, "00501-0000", "005010000"},
        {"00412", false, "00412", ""},
        {"3030", false, "3030", ""},
        {"303011", false, "303011", ""},
        {"", false, "", ""},
        {"ABCDE", false, "", ""},
    };
    for (const Case& c : cases) {
        const EntryCheck r = checkZipCode(c.entry);
        EXPECT_EQ(r.ok, c.ok) << c.entry;
        EXPECT_EQ(r.shown, c.shown) << c.entry;
        // A refused ZIP Code must store an empty text, not leave the value out: a missing value
        // would read "?" here and fail against the "" of those rows.
        EXPECT_EQ(r.stored.value_or("?"), c.stored) << c.entry;
        if (!c.ok) {
            EXPECT_EQ(r.failure.text, "Please enter either 5- or 9-digit zip code");
            EXPECT_EQ(r.failure.caption, "INFORMATION MISSING");
            EXPECT_TRUE(r.failure.beep);
        }
    }
    // A postal code is kept as typed, the blank inside it included; blanks alone count as no
    // entry.
    EXPECT_TRUE(checkPostalCode("K1A 0B1").ok);
    EXPECT_EQ(checkPostalCode("K1A 0B1").stored.value_or(""), "K1A 0B1");
    EXPECT_FALSE(checkPostalCode("   ").ok);
    EXPECT_EQ(checkPostalCode("   ").failure.text, "Please enter your postal code code");
}

TEST(CustomerRules, TelephoneAndFaxNumbers) {
    const CheckMessage bad{"BAD PHONE NUMBER", "Please enter the contact's phone number"};
    struct Case {
        const char* entry;
        bool required;
        bool foreign;
        bool ok;
        const char* shown;
        const char* stored;  // "?" left as it is
    };
    // Ten digits make a domestic number. Any other count of digits is refused and shown in groups
    // of three, three and four with the rest behind, so the eleven digits 14045551234 become "140
    // 455 5123 4". An optional entry without digits passes and stores an empty text. A foreign
    // number is kept as typed and fails only when it is required and blank.
    const std::vector<Case> cases = {
        {"404-555-1234", true, false, true, "(404) 555-1234", "4045551234"},
        {"(404) 555 1234", false, false, true, "(404) 555-1234", "4045551234"},
        {"212 555 12", true, false, false, "212 555 12", "?"},
        {"1-404-555-1234", true, false, false, "140 455 5123 4", "?"},
        {"", true, false, false, "", "?"},
        {"", false, false, true, "", ""},
        {"no digits", false, false, true, "", ""},
        {"+44 20 7946 0000", true, true, true, "+44 20 7946 0000", "+44 20 7946 0000"},
        {"  ", true, true, false, "", "?"},
        {"", false, true, true, "", ""},
        {"+44 20 7946 0001", false, true, true, "+44 20 7946 0001", "+44 20 7946 0001"},
    };
    for (const Case& c : cases) {
        const EntryCheck r = checkNumber(c.entry, c.required, c.foreign, bad);
        EXPECT_EQ(r.ok, c.ok) << c.entry;
        EXPECT_EQ(r.shown, c.shown) << c.entry;
        // A refused number has no value to store, which tells the caller to leave the record
        // alone; an accepted empty one has the value "", which clears the field.
        EXPECT_EQ(r.stored.value_or("?"), c.stored) << c.entry;
        if (!c.ok) {
            EXPECT_EQ(r.failure.caption, "BAD PHONE NUMBER");
            EXPECT_FALSE(r.failure.beep);
        }
    }
    EXPECT_EQ(showPhone("4045551234"), "(404) 555-1234");
    // A text that is not a ten-digit number comes back unchanged, so foreign numbers can pass
    // through the same call.
    EXPECT_EQ(showPhone("+44 20"), "+44 20");
    EXPECT_EQ(showZip("303010000"), "30301-0000");
}

TEST(CustomerRules, EmailAddresses) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"pat@acme.com", true}, {"a@b.c", false},
        {"ab@c.de", true},      {"pat.acme.com", false},
        {"pat@acmecom", false}, {"pat.x@acmecom", false},
        {"p@a.co   ", false},   {"", false},
    };
    for (const auto& [address, ok] : cases) {
        EXPECT_EQ(emailLooksValid(address), ok) << address;
    }
}

// Builds a record in which findGap finds nothing in either country state. ZIP stays empty after
// clear(), so findGap does not ask for it; the facility flag is not set either, and a row that
// wants the postmaster checked must set it.
tps::Record complete(bool foreign) {
    tps::Record r(customerLayout());
    r.clear();
    for (const char* f : {"COMPANY", "ADD1", "CITY", "STATE", "CONTACT", "EMAILADDRESS",
                          "PURCHASECONTACT", "FOREIGNCOUNTRY", "POSTMASTERCONTACT"}) {
        r.setString(f, "x");
    }
    for (const char* f : {"PHONE", "PURCHASEPHONE", "POSTMASTERPHONE"}) {
        r.setString(f, "4045551234");
    }
    r.setLong("ISFOREIGNCOUNTRY", foreign ? 1 : 0);
    return r;
}

TEST(CustomerRules, SaveFindsTheGapOfTheLastGroupThatHasOne) {
    struct Case {
        const char* what;
        bool foreign;
        bool same;
        std::function<void(tps::Record&)> change;
        const char* text;  // "" no gap
        const char* control;
    };
    // When several groups have gaps the last one is reported: with company and purchase contact
    // both empty, the purchase contact wins. If the purchasing contact is the same as the main
    // one, that group is passed over and the company is reported instead.
    const std::vector<Case> cases = {
        {"complete", false, false, [](tps::Record&) {}, "", ""},
        {"company", false, false, [](tps::Record& r) { r.setString("COMPANY", ""); },
         "Please enter the company/user name", "?CUS:COMPANY"},
        {"company and purchase contact", false, false,
         [](tps::Record& r) {
             r.setString("COMPANY", "");
             r.setString("PURCHASECONTACT", "");
         },
         "Please enter the purchase contact name", "?CUS:PURCHASECONTACT"},
        {"purchase contact with the same contact", false, true,
         [](tps::Record& r) {
             r.setString("COMPANY", "");
             r.setString("PURCHASECONTACT", "");
         },
         "Please enter the company/user name", "?CUS:COMPANY"},
        {"short domestic phone", false, false,
         [](tps::Record& r) { r.setString("PHONE", "55512"); },
         "Please enter the user contact's phone number", "?LOC:PHONE"},
        {"short foreign phone", true, false, [](tps::Record& r) { r.setString("PHONE", "55512"); },
         "", ""},
        {"foreign state", true, false, [](tps::Record& r) { r.setString("STATE", ""); },
         "Please enter the name of the state or territory", "?CUS:STATE"},
        {"foreign country", true, false, [](tps::Record& r) { r.setString("FOREIGNCOUNTRY", ""); },
         "Please enter the name of the country", "?CUS:FOREIGNCOUNTRY"},
        {"domestic state", false, false, [](tps::Record& r) { r.setString("STATE", ""); },
         "Please enter the initials of the state", "?CUS:STATE"},
        {"facility postmaster phone", false, false,
         [](tps::Record& r) {
             // The postmaster is checked only for a facility. The city is emptied as well to show
             // that the postmaster's group comes after the address.
             r.setLong("USPSFACILITY", 1);
             r.setString("POSTMASTERPHONE", "123");
             r.setString("CITY", "");
         },
         "Please enter the postmaster contact's phone number", "?LOC:POSTMASTERPHONE"},
        {"no facility, no postmaster", false, false,
         [](tps::Record& r) { r.setString("POSTMASTERCONTACT", ""); }, "", ""},
    };
    for (const Case& c : cases) {
        tps::Record r = complete(c.foreign);
        c.change(r);
        const auto gap = findGap(r, c.same);
        // No gap reads as two empty texts, which is what the rows without a gap expect.
        EXPECT_EQ(gap ? gap->text : "", c.text) << c.what;
        EXPECT_EQ(gap ? gap->control : "", c.control) << c.what;
    }
}

TEST(CustomerRules, FieldsHoldingOnlyZeroAreBlanked) {
    tps::Record r = complete(false);
    r.setString("COMPANY", "0");
    // ADD1 gets the same lone zero as the others to show that the blanking goes by a list of
    // fields and not by the value alone.
    r.setString("ADD1", "0");
    r.setString("ZIP", "0");
    blankZeroFields(r);
    EXPECT_EQ(r.getString("COMPANY"), "");
    EXPECT_EQ(r.getString("ZIP"), "");
    EXPECT_EQ(r.getString("ADD1"), "0") << "not among the fields Save blanks";
}

}  // namespace
}  // namespace qm::tether
