#pragma once
// For smoke tests: the steps that fill in the customer information window as a person would
// (every required field, the purchasing contact the same as the main one) and save it.
//
//   program::Smoke smoke;
//   tether::test::fillCustomerWindow(smoke).press(shellTitle, "?BTNDOMESTICRATESCALC");

#include <string>

#include "testkit/program/smoke.hpp"

namespace qm::tether::test {

inline const std::string kCustomerWindowCaption = " Customer Information Screen";

// The fields only; the caller presses "?OK" (or looks first).
inline program::Smoke& fillCustomerFields(program::Smoke& smoke) {
    const std::string& c = kCustomerWindowCaption;
    return smoke.set(c, "?CUS:COMPANY", "Acme Mail")
        .set(c, "?CUS:ADD1", "1 Main St")
        .set(c, "?CUS:CITY", "Atlanta")
        .set(c, "?CUS:STATE", "GA")
        .set(c, "?LOC:ENTEREDZIPCODE", "30301")
        .set(c, "?CUS:CONTACT", "Pat")
        .set(c, "?LOC:PHONE", "4045551234")
        .set(c, "?CUS:EMAILADDRESS", "pat@acme.com")
        .set(c, "?LOC:SAMECONTACTINFO", "1");
}

inline program::Smoke& fillCustomerWindow(program::Smoke& smoke) {
    return fillCustomerFields(smoke).press(kCustomerWindowCaption, "?OK");
}

}  // namespace qm::tether::test
