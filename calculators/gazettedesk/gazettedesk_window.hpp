#pragma once
// GazetteDesk: the periodicals calculator. A mailing date and a periodicals mailing described
// by option groups give at once the prices of five price lines from the rate engine (In-County
// piece and pound, outside-county piece and pound, bundle, pallet, tray or sack) with the rate
// case's values. Every change posts the recompute event; the recompute prices the lines in
// order on one query and stops at the first line that fails.

#include <functional>
#include <string>

#include "calculators/gazettedesk/periodicals_query.hpp"
#include "common/rate_case_line.hpp"
#include "common/window_link.hpp"
#include "kit/desktop/bridge_presence.hpp"
#include "kit/desktop/date_texts.hpp"
#include "kit/program/program.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"

namespace qm::calculators {

namespace gazettedesk {
inline constexpr win::EventCode kRecompute = 1222;
inline constexpr const char* kProcedure = "Periodicals";
inline constexpr const char* kInstanceGuard = "__$$$-GazetteDeskWindow-$$$__";
inline constexpr const char* kTitle = "Quillmark's GazetteDesk (2020-11-06) -- ";

inline constexpr const char* kEffDate = "?OPT:SETEFFDATE";
inline constexpr const char* kMailPiece = "?OPT:MAILPIECE";
inline constexpr const char* kEntryZone = "?OPT:PIECE:ENTRYZONE";
inline constexpr const char* kPieceLevel = "?OPT:PIECE:BUNDLELEVEL";
inline constexpr const char* kAgriculture = "?OPT:AGRICULTURE";
inline constexpr const char* kAdvertising = "?OPT:ADVERTISING";
inline constexpr const char* kBundleLevel = "?OPT:BUNDLE:LEVEL";
inline constexpr const char* kBundleContainer = "?OPT:BUNDLE:CONTAINERLEVEL";
inline constexpr const char* kContainerEntry = "?OPT:CONTAINER:ENTRY";
inline constexpr const char* kPalletLevel = "?OPT:CONTAINER:PALLETLEVEL";
inline constexpr const char* kTraySackLevel = "?OPT:CONTAINER:TRAYSACKLEVEL";
inline constexpr const char* kTrayLevel = "?OPT:CONTAINER:TRAYLEVEL";
inline constexpr const char* kAutomation = "?OPT:AUTOMATION";
inline constexpr const char* kEntryInCounty = "?OPT:ENTRYINCOUNTY";
inline constexpr const char* kInCountyPiece = "?OPT:INCOUNTY:MAILPIECE";
inline constexpr const char* kInCountyPresort = "?OPT:INCOUNTY:PRESORT";
inline constexpr const char* kLetterNonbarcoded = "?CHCK:LTR:NONBARCODE";
inline constexpr const char* kFlatNonbarcoded = "?CHCK:FLAT:NONBARCODE";
inline constexpr const char* kFlatNonmachinable = "?CHCK:FLAT:NONMACH";

inline constexpr const char* kInCountyPiecePrice = "?SINCNTY:PIECEPRICE";
inline constexpr const char* kInCountyPoundPrice = "?SINCNTY:POUNDPRICE";
inline constexpr const char* kInCountyQuery = "?SINCNTY:QUERY";
inline constexpr const char* kPiecePrice = "?SPIECE:PIECEPRICE";
inline constexpr const char* kPoundPrice = "?SPIECE:POUNDPRICE";
inline constexpr const char* kPieceQuery = "?SPIECE:QUERY";
inline constexpr const char* kBundlePrice = "?SBUNDLE:PIECEPRICE";
inline constexpr const char* kBundleQuery = "?SBUNDLE:QUERY";
inline constexpr const char* kPalletPrice = "?SPALLET:PIECEPRICE:2";
inline constexpr const char* kPalletQuery = "?SPALLET:QUERY";
inline constexpr const char* kTrayPrice = "?STRAYSACK:PIECEPRICE";
inline constexpr const char* kTrayQuery = "?STRAYSACK:QUERY";
inline constexpr const char* kPreferred = "?PREFERREDDISCOUNT";
inline constexpr const char* kDduDiscount = "?SDDUDISCOUNT";
inline constexpr const char* kRideAlongPiece = "?SRIDEALONG:PIECE";
inline constexpr const char* kRideAlongFirm = "?SRIDEALONG:FIRM";
inline constexpr const char* kNonAdvert = "?SNONADVERTADJUST";
inline constexpr const char* kFsim = "?FSIMDISCOUNT";

inline constexpr const char* kCalendar = "?BTNOPENCALENDAR";
// The sixth date choice: the date picked in the calendar.
inline constexpr const char* kCalendarRadio = "?OPT:SETEFFDATE:CALENDAR";
inline constexpr const char* kSheet = "?SHEET1";
inline constexpr const char* kDatePrompt = "?PRMP:SHOWEFFECTIVEDATE";
inline constexpr const char* kRateCasePrompt = "?PRMP:RATECASE";
inline constexpr const char* kErrorPrompt = "?PRMP:ERRORMSG";
inline constexpr const char* kErrorLabel = "?PROMPT:ERROR";
inline constexpr const char* kClose = "?CLOSE";

// The radio of an option group's choice n ("?OPT:MAILPIECE:2").
std::string radio(const char* option, int choice);
}  // namespace gazettedesk

// The rate engine's calls beside the periodicals entry.
struct RateCaseCalls {
    int32_t (*effectiveDateOf)(const char* rateCaseId) = nullptr;
    int32_t (*latestSupported)() = nullptr;
    uint8_t (*servesDate)(int32_t date) = nullptr;  // 1 when a rate case serves the date
};
RateCaseCalls engineRateCaseCalls();

class GazetteDeskWindow final : public win::WindowManager {
  public:
    // Opens the calendar popup at a date and returns the answer.
    using Calendar = std::function<int32_t(int32_t startDate)>;

    GazetteDeskWindow(program::Context& context, Calendar calendar = {},
                      PeriodicalsEntry entry = PeriodicalsQuery::defaultEntry(),
                      RateCaseCalls rateCases = engineRateCaseCalls());

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeAccepted() override;
    win::Level TakeNewSelection() override;
    win::Level TakeWindowEvent() override;

    int32_t mailingDate() const { return mailingDate_; }
    bool inCounty() const { return inCounty_; }
    // A text another program sent over the bridge while this one runs: "MailingDate=mm/dd/yyyy"
    // makes that the mailing date, and the date line says where it came from.
    void takeHandedText(std::string_view text);

  private:
    void build();
    void selectDefaults();
    void tabRoutine();
    void inCountyPieceRoutine();
    void automationRoutine();
    void effectiveDateRoutine();
    void calendarRoutine();
    // The mailing dates the calendar and a handed date may bring: those the engine rates.
    common::MailingDateRange ratedDates() const;
    void otherDate(int32_t date);
    void takeMailingDate(int32_t date);
    common::TodayChoice dateOfChoice(int choice) const;
    void optionDateRoutine();
    void computeAll();
    bool priceInCounty();
    bool pricePieceAndPound();
    bool priceBundle();
    bool pricePallet();
    bool priceTraySack();
    void showQuery(const char* label);
    void failed(const std::string& prefix);
    void succeeded();
    int chosen(const char* option) const;
    bool ticked(const char* check) const;

    program::Context& context_;
    Calendar calendar_;
    RateCaseCalls rateCases_;
    win::WindowSettings settings_;
    PeriodicalsQuery query_;
    int32_t mailingDate_ = 0;
    bool newestForToday_ = false;  // "Today" rates on the newest rate case: none serves today
    bool inCounty_ = false;
    common::WindowLink link_;
    desktop::BridgePresence bridge_;
};

}  // namespace qm::calculators
