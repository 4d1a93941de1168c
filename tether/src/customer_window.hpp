#pragma once
// The customer information window (APPINFO:CUSTOMERINFOWINDOW): the user enters or corrects
// the record in memory; each checked entry is checked as it is accepted and again on Save,
// which then looks for gaps in the whole record and stores it. The checks themselves are in
// customer_rules.hpp; this class only moves values between the controls and the record.

#include <cstdint>
#include <string>

#include "platform/window/manager.hpp"
#include "tether/src/customer_file.hpp"

namespace qm::tether {

class CustomerWindow final : public win::WindowManager {
  public:
    inline static const std::string kCaption = " Customer Information Screen";

    CustomerWindow(CustomerFile& file, std::string displayName, std::string moduleText);

    win::Level Init() override;
    win::Level TakeAccepted() override;

    bool saved() const { return saved_; }

    // A telephone or fax entry and its rule (in the source file).
    struct NumberRule;

  private:
    void loadEntries();
    void applyCountryState();
    void updatePostmasterGroup();
    bool foreign() const;
    // The check of one control (true when it has none); a failure shows its box and selects
    // the control.
    bool check(win::ControlId control);
    bool checkZip();
    bool checkNumber(const NumberRule& rule);
    bool checkEmail();
    bool fail(const std::string& control, const struct CheckMessage& message);
    void copyBoundFields();
    void save();

    CustomerFile& file_;
    std::string displayName_;
    std::string moduleText_;
    bool saved_ = false;
};

// APPINFO:CUSTOMERINFOWINDOW over the file: the update window instead when a newer library
// owns the file, the open when it is not open, else the window. 1 when saved (or the saved
// copy of a newer library's file serves).
uint8_t customerInfoWindow(CustomerFile& file, const std::string& displayName,
                           const std::string& moduleText, const std::string& moduleVersionText);

}  // namespace qm::tether
