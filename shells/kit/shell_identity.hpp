#pragma once
// The identity library as a shell's window uses it: the start-up with the program's
// identity, the customer-information check and window, the customer's details for the support
// pages, and the About box. The program uses
// libTether.so's exports (tetherIdentity, shell_program.hpp); tests answer for it.

#include <cstdint>

struct ASG;
struct GCI;

namespace qm::shells {

class ShellIdentity {
  public:
    virtual ~ShellIdentity() = default;
    // APPINFO:INITIALIZE: whether the customer information could be read; fatal set when the
    // library cannot go on (no shelf folder).
    virtual bool initialize(const ASG& group, bool& fatal) = 0;
    virtual bool validateCustomerInfo() = 0;
    // The customer information window in its first mode: true when the user supplied it.
    virtual bool customerInfoWindow() = 0;
    // APPINFO:CUSTOMERINFOREFUSED: the customer file or its shelf cannot serve, and the library
    // has told the user why, naming the file, the folder and the setting.
    virtual bool customerInfoRefused() = 0;
    // APPINFO:GETCUSTOMERINFODETAILS into a cleared group (version 1, 569 bytes).
    virtual GCI customerDetails() = 0;
    virtual void aboutBox() = 0;
};

}  // namespace qm::shells
