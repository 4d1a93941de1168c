#pragma once
// The checks of the customer window, apart from its widgets: the ZIP Code and postal code, the
// telephone and fax numbers, the e-mail address, and the gaps that Save looks for in the whole
// record. Each check says what the entry shows afterwards and what the record receives.

#include <optional>
#include <string>
#include <string_view>

#include "platform/tps/record.hpp"

namespace qm::tether {

// A failed check's message box.
struct CheckMessage {
    std::string caption;
    std::string text;
    bool beep = false;  // the system error beep before the box
};

struct EntryCheck {
    bool ok = false;
    std::string shown;                  // what the entry shows afterwards
    std::optional<std::string> stored;  // what the record field receives; none: left as it is
    CheckMessage failure;               // when not ok
};

// A domestic ZIP Code: its digits, five of them completed with "0000", must be nine digits
// whose first three read at least 5. Shown as 30301-0000, stored as 303010000.
EntryCheck checkZipCode(std::string_view entry);
// A foreign postal code: anything but blank, stored as typed.
EntryCheck checkPostalCode(std::string_view entry);

// A telephone or fax number. Domestic: its digits; none is a blank number (a failure when
// required); ten are shown (###) ###-#### and stored as digits; any other count is shown in
// groups of three, three, four and the rest and fails. Foreign: stored as typed; a required
// number fails only when blank. `failure` is the message of the control that checks it.
EntryCheck checkNumber(std::string_view entry, bool required, bool foreign, CheckMessage failure);

// The user contact's e-mail: at least 7 characters, an "@", and a "." somewhere after it.
bool emailLooksValid(std::string_view address);

// Ten stored digits as the domestic entries show them; anything else as it is.
std::string showPhone(std::string_view stored);
// Nine stored digits as 30301-0000; anything else as it is.
std::string showZip(std::string_view stored);

// The first gap Save finds in the record, with the control that gets the focus.
struct Gap {
    std::string text;
    std::string control;  // the control's label
};
// The fields whose whole content is "0" are blanked first (the record is changed).
void blankZeroFields(tps::Record& cus);
// Groups A (company, address, user contact), B (purchasing contact, unless the same contact
// serves) and C (postmaster, domestic postal facilities): the first gap of the last group that
// has one.
std::optional<Gap> findGap(const tps::Record& cus, bool sameContact);

// Whether the window's control (by label) must be filled: a field that Save looks for in any
// group (the country of a foreign company among them), and the ZIP Code or postal code.
bool isRequired(std::string_view control);

}  // namespace qm::tether
