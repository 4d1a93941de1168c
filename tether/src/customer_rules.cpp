/*
 * Decides what an entry of the customer window may hold and which required fields of the record
 * are still empty. The entry checks take the typed text and hand back the text to show, the text
 * to store and a message; the caller does the showing and storing. The Save groups serve twice:
 * findGap walks them over a record, and isRequired looks a control up in them for the prompt
 * marks. Apart from blankZeroFields, nothing here changes a record.
 */
#include "tether/src/customer_rules.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/runtime/fixed_text.hpp"

namespace qm::tether {
namespace {

std::string digitsOf(std::string_view text) {
    std::string d;
    // The cast is needed because isdigit is undefined for negative values, which accented letters
    // can have as plain char.
    std::copy_if(text.begin(), text.end(), std::back_inserter(d),
                 [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    return d;
}

bool allDigits(std::string_view s, size_t n) {
    return s.size() == n && digitsOf(s).size() == n;
}

// Breaks up a number of the wrong length so that the user can count its digits: 5551234 reads "555
// 123 4", and twelve digits end in a fourth group of two.
std::string grouped(const std::string& d) {
    std::string out;
    size_t at = 0;
    for (size_t width : {3u, 3u, 4u}) {
        if (at >= d.size()) {
            break;
        }
        out += (out.empty() ? "" : " ") + d.substr(at, width);
        at += width;
    }
    if (at < d.size()) {
        out += " " + d.substr(at);
    }
    return out;
}

const CheckMessage kZipMissing{"INFORMATION MISSING", "Please enter either 5- or 9-digit zip code",
                               true};
const CheckMessage kPostalMissing{"INFORMATION MISSING", "Please enter your postal code code",
                                  true};

// One required field of a Save group: the field, its message and the control it selects.
struct Required {
    std::string_view field;
    std::string_view text;
    std::string_view control;
    bool tenDigits = false;  // a domestic telephone must hold ten characters
};

using Group = std::vector<Required>;

// The order matters: firstGap stops at the first empty field, so the user is led through the form
// in this sequence. Telephones name the ?LOC: entry, since that is the control on the window.
const Group kDomesticA = {
    {"COMPANY", "Please enter the company/user name", "?CUS:COMPANY"},
    {"ADD1", "Please enter the street address", "?CUS:ADD1"},
    {"CITY", "Please enter the name of the city", "?CUS:CITY"},
    {"STATE", "Please enter the initials of the state", "?CUS:STATE"},
    {"CONTACT", "Please enter the user contact name", "?CUS:CONTACT"},
    {"PHONE", "Please enter the user contact's phone number", "?LOC:PHONE", true},
    {"EMAILADDRESS", "Please enter the user contact's email address", "?CUS:EMAILADDRESS"},
};
const Group kForeignA = {
    {"COMPANY", "Please enter the company/user name", "?CUS:COMPANY"},
    {"ADD1", "Please enter the street address", "?CUS:ADD1"},
    {"CITY", "Please enter the name of the city", "?CUS:CITY"},
    {"FOREIGNCOUNTRY", "Please enter the name of the country", "?CUS:FOREIGNCOUNTRY"},
    {"STATE", "Please enter the name of the state or territory", "?CUS:STATE"},
    {"CONTACT", "Please enter the user contact name", "?CUS:CONTACT"},
    {"PHONE", "Please enter the user contact's phone number", "?LOC:PHONE"},
    {"EMAILADDRESS", "Please enter the user contact's email address", "?CUS:EMAILADDRESS"},
};
const Group kGroupB = {
    {"PURCHASECONTACT", "Please enter the purchase contact name", "?CUS:PURCHASECONTACT"},
    {"PURCHASEPHONE", "Please enter the purchase contact's phone number", "?LOC:PURCHASEPHONE",
     true},
};
const Group kGroupC = {
    {"POSTMASTERCONTACT", "Please enter the postmaster contact name", "?CUS:POSTMASTERCONTACT"},
    {"POSTMASTERPHONE", "Please enter the postmaster contact's phone number",
     "?LOC:POSTMASTERPHONE", true},
};

// A domestic number that is not ten characters long counts as missing and gets the same message as
// a blank one. For a foreign company the tenDigits mark has no effect, which lets groups B and C
// be shared.
std::optional<Gap> firstGap(const tps::Record& cus, const Group& group, bool domestic) {
    for (const Required& r : group) {
        const std::string value = cus.getString(r.field);
        if (value.empty() || (domestic && r.tenDigits && value.size() != 10)) {
            return Gap{std::string(r.text), std::string(r.control)};
        }
    }
    return std::nullopt;
}

}  // namespace

EntryCheck checkZipCode(std::string_view entry) {
    std::string d = digitsOf(entry);
    // Kept before the zeros are added, so that a refused entry shows only the digits the user
    // typed.
    const std::string kept = d;
    if (d.size() == 5) {
        d += "0000";
    }
    // The length is tested first, so substr and stoi always get three digits. 30301 becomes
    // 303010000 and passes with 303; 00401 becomes 004010000 and fails with 4.
    if (d.size() == 9 && std::stoi(d.substr(0, 3)) >= 5) {
        return {.ok = true, .shown = showZip(d), .stored = d, .failure = {}};
    }
    // Storing an empty string, not nothing, blanks the record's ZIP on failure. checkNumber
    // differs: its failures leave the record's old number in place.
    return {.ok = false, .shown = kept, .stored = std::string(), .failure = kZipMissing};
}

EntryCheck checkPostalCode(std::string_view entry) {
    const std::string text = rt::clip(entry);
    if (text.empty()) {
        return {.ok = false, .shown = "", .stored = std::string(), .failure = kPostalMissing};
    }
    return {.ok = true, .shown = text, .stored = text, .failure = {}};
}

EntryCheck checkNumber(std::string_view entry, bool required, bool foreign, CheckMessage failure) {
    if (foreign) {
        const std::string text = rt::clip(entry);
        if (required && text.empty()) {
            return {.ok = false, .shown = text, .stored = std::nullopt, .failure = failure};
        }
        return {.ok = true, .shown = text, .stored = text, .failure = {}};
    }
    const std::string d = digitsOf(entry);
    if (d.empty()) {
        if (required) {
            return {.ok = false, .shown = "", .stored = std::nullopt, .failure = failure};
        }
        return {.ok = true, .shown = "", .stored = std::string(), .failure = {}};
    }
    if (d.size() == 10) {
        return {.ok = true, .shown = showPhone(d), .stored = d, .failure = {}};
    }
    // With a leading 1, 1-404-555-1234 has eleven digits, so it fails and is shown as "140 455
    // 5123 4".
    return {.ok = false, .shown = grouped(d), .stored = std::nullopt, .failure = failure};
}

bool emailLooksValid(std::string_view address) {
    const std::string_view a = rt::clipView(address);
    const size_t at = a.find('@');
    return a.size() >= 7 && at != std::string_view::npos &&
           a.find('.', at + 1) != std::string_view::npos;
}

std::string showPhone(std::string_view stored) {
    const std::string s = rt::clip(stored);
    // Anything but exactly ten digits, such as a foreign number, passes through unformatted.
    if (!allDigits(s, 10)) {
        return s;
    }
    return "(" + s.substr(0, 3) + ") " + s.substr(3, 3) + "-" + s.substr(6);
}

std::string showZip(std::string_view stored) {
    const std::string s = rt::clip(stored);
    return allDigits(s, 9) ? s.substr(0, 5) + "-" + s.substr(5) : s;
}

void blankZeroFields(tps::Record& cus) {
    for (std::string_view f : {"COMPANY", "CITY", "STATE", "ZIP", "DANDBNO", "CONTACT",
                               "EMAILADDRESS", "PURCHASECONTACT", "POSTMASTERCONTACT"}) {
        // Only a lone "0" is blanked, not "00". It has to happen before findGap, which would take
        // "0" for a filled field.
        if (cus.getString(f) == "0") {
            cus.setString(f, "");
        }
    }
}

bool isRequired(std::string_view control) {
    if (control == "?LOC:ENTEREDZIPCODE") {
        return true;  // its own check refuses it blank, whatever the country
    }
    // Both A groups are searched whatever the present country, so the answer depends on the label
    // alone.
    for (const Group* g : {&kDomesticA, &kForeignA, &kGroupB, &kGroupC}) {
        for (const Required& r : *g) {
            if (r.control == control) {
                return true;
            }
        }
    }
    return false;
}

std::optional<Gap> findGap(const tps::Record& cus, bool sameContact) {
    const bool domestic = cus.getLong("ISFOREIGNCOUNTRY") == 0;
    std::optional<Gap> gap = firstGap(cus, domestic ? kDomesticA : kForeignA, domestic);
    // A later group's gap replaces an earlier one: with both the company and the purchase contact
    // blank, the user is told of the purchase contact first and of the company at the next Save.
    if (!sameContact) {
        if (auto b = firstGap(cus, kGroupB, domestic)) {
            gap = b;
        }
    }
    if (domestic && cus.getLong("USPSFACILITY") != 0) {
        if (auto c = firstGap(cus, kGroupC, domestic)) {
            gap = c;
        }
    }
    return gap;
}

}  // namespace qm::tether
