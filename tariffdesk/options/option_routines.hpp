#pragma once
// The option routines of TariffDesk's main window: every tab turns its visible choices into
// the window's option state (the six codes, the indicator words, the dimensional mode), shows,
// hides, enables and re-captions the controls that depend on them, and asks for a rating.
//
// A routine is a member of OptionRoutines, made for one event over the window's frame and the
// routines' own lasting values (OptionMemory). A routine returns true to stop the handler that
// called it. However many routines an event runs, the rating it asks for is posted once, when
// the event's routine returns (flush()).
//
//   OptionRoutines r(frame, memory);
//   bool stop = r.selectPriceTab();
//   r.flush();   // posts user event 1222 when a routine asked for a rating

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.hpp"
#include "platform/window/window.hpp"
#include "tariffdesk/options/option_tables.hpp"
#include "tariffdesk/plugin.hpp"

namespace qm::tariffdesk::options {

// What the routines keep between events besides the frame's option state.
struct OptionMemory {
    uint8_t nonstandardCount = 0;                 // LOC:NONSTDCOUNT: classes found (0 or 1)
    std::array<uint8_t, 2> nonstandardClasses{};  // LOC:NONSTDCLASSES: class numbers from index 0
    // The radio groups of the option rows, each set to its first radio at the window's start.
    std::vector<std::string> options{};
};

class OptionRoutines {
  public:
    OptionRoutines(DeskFrame& frame, OptionMemory& memory)
        : frame_(frame), w_(frame.window()), s_(frame.state()), memory_(memory) {}

    // Posts the one rating the routines of this event asked for.
    void flush();
    void requestCompute() { computeRequested_ = true; }

    // ---- Window start and the frame's named points ----------------------------------------
    bool startValues();
    bool opened();
    bool highlightSelections();
    bool finishInit() { return false; }

    // ---- Tabs and the routines that serve every tab ---------------------------------------
    bool selectPriceTab();
    bool selectRetailTab();
    bool selectCommercialTab();
    bool selectPriorityMailTab();
    bool selectParcelSelectTab();
    bool applyWeightUnit();
    bool takeDimensions();
    bool takeRateType();
    bool setRateTypeCaptions(int kind, bool hide);
    bool highlightRateType();
    bool enablePriorityMailTabs();
    bool takeZone();
    bool setExtrasAvailability(int kind);
    void setSimpleSamplesTab(bool on);

    // ---- Retail ---------------------------------------------------------------------------
    bool retailExpressOptions();
    bool retailPriorityMailOptions();
    bool retailFirstClassOptions();
    bool retailFirstClassParcelOptions();
    bool retailGroundOptions();
    bool retailMediaMailOptions();
    bool retailLibraryMailOptions();

    // ---- Commercial Priority Mail Express and Priority Mail --------------------------------
    bool commercialExpressOptions();
    bool commercialPriorityMailOptions();
    bool regionalBoxOptions();
    bool cubicOptions();
    bool criticalMailOptions();
    bool pmodOptions();

    // ---- Commercial First-Class, Package Service, Standard/Marketing Mail ------------------
    bool commercialFirstClassOptions();
    bool firstClassPackageOptions();
    bool standardMailOptions();
    bool marketingMailOptions();

    // ---- Commercial parcels and the remaining classes --------------------------------------
    bool parcelSelectLightweightOptions();
    bool parcelSelectDestinationOptions();
    bool parcelSelectPresortOptions();
    bool commercialMediaMailOptions();
    bool commercialLibraryMailOptions();
    bool boundPrintedMatterOptions();
    bool parcelReturnOptions();
    bool computeSimpleSamples();

    // ---- Extra services, nonstandard size, peak season -------------------------------------
    void setExtraServiceInputs();
    void classifyNonstandardSize();
    void addPeakSurcharge(PriceTexts& texts);
    bool requestRecompute();
    bool takeDeclaredValueButton(double amount);
    bool resetExtraServices();
    bool resetDeliveryGroup();
    bool resetInsuranceGroup();
    bool copyQueryString();

    // ---- Mailing date and rate-case options ------------------------------------------------
    bool setMailingDate();
    bool checkMailingDate();
    bool applyRateCaseOptions();

    bool since(std::string_view mmddyyyy) const { return onOrAfter(s_.mailingDate, mmddyyyy); }

  private:
    // Shared steps 1 to 5 of a tab routine; false when the tab is for the second rate type
    // only and the first is chosen (the option state keeps its previous codes).
    bool beginTab(const TabFrame& tab);
    bool chooseRateType(int radioChosen);
    void setCodes(const CodeSet& codes);
    // Steps 6 to 8 of a tab routine: the service line, the indicator words cleared, the codes.
    void tabCodes(std::string_view service, const CodeSet& codes);
    void setCode(rt::FixedText<5>& field, int code) const;
    bool pieceFrom(std::string_view option, const RadioCodes& map);
    void expressOptions(const ExpressTab& tab);
    void priorityParcelOptions(const PriorityTab& tab);
    void nonstandardStep();
    int32_t oversizeBalloon(std::string_view oversize, std::string_view balloon);
    void marketingLabelChecks(int shape, int sort);
    std::string commercialPrompt(std::string_view service) const;
    int commercialPrice() const;
    void setService(std::string_view prompt);
    void commercialMediaLibrary(const MediaLibraryTab& tab);
    void retailMediaLibrary(const RetailMediaTab& tab);
    // Standard/Marketing Mail: the rules shared by both rule sets.
    void standardCodes(bool carrierRoute, bool marketing);
    void standardFullService();
    void standardCheckOptions(bool marketing);
    void standardSortCaptions();
    void standardSortOptions();
    void marketingSortOptions();
    void clearAllExtraServices();
    void clearGroup(const ExtraGroup group);
    void applyDateRules(std::span<const DateRule> rules);
    void apply(const Target& target, const Change& change);
    void applyMarketingDateOptions();
    void showMailingDate(int32_t date, bool fullMonth);

    // Controls by label.
    bool checked(std::string_view label) const;
    void setChecked(std::string_view label, bool on);
    int choice(std::string_view label) const { return w_.choice(label); }
    void choose(std::string_view label, int n);
    // A choice of radio `from` becomes radio `to`.
    void moveChoice(std::string_view option, int from, int to);
    win::ControlId radio(std::string_view option, int n) const;
    win::ControlId resolve(const Target& target) const;
    void showIf(std::string_view label, bool shown) { w_.setHidden(label, !shown); }
    void enableIf(std::string_view label, bool enabled) { w_.setDisabled(label, !enabled); }
    void showRadio(std::string_view option, int n, bool shown);
    void enableRadio(std::string_view option, int n, bool enabled);
    void captionRadio(std::string_view option, int n, std::string_view caption);
    double number(std::string_view label) const { return w_.value(label).real(); }

    DeskFrame& frame_;
    win::Window& w_;
    OptionState& s_;
    OptionMemory& memory_;
    bool computeRequested_ = false;
};

}  // namespace qm::tariffdesk::options
