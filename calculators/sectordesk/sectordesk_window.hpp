#pragma once
// SectorDesk: the zone between a From and a To ZIP Code on a mailing date, whether each ZIP
// Code is legal and its area name, the matrix indicator explained, the publication in force,
// and the zone chart of either ZIP Code. Signed on to the bridge as program 1002, so that the
// shells find it; a second start brings the first forward and opens no window.

#include <string>

#include "calculators/sectordesk/zone_calls.hpp"
#include "common/program_codes.hpp"
#include "common/rate_case_line.hpp"
#include "common/window_link.hpp"
#include "kit/desktop/bridge_presence.hpp"
#include "kit/desktop/date_texts.hpp"
#include "kit/program/program.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "sectorgrid/zone_query.hpp"

namespace qm::calculators {

namespace sectordesk {
inline constexpr int32_t kProgramCode = common::program_code::kSectorDesk;
inline constexpr const char* kSettingsFile = "SectorDeskLocal.Ini";
inline constexpr const char* kProcedure = "Main";
inline constexpr const char* kDefaultOrigin = "60601";
inline constexpr const char* kFromZip = "?LOC:FROMZIP";
inline constexpr const char* kToZip = "?LOC:TOZIP";
inline constexpr const char* kFromCity = "?LOC:FROMCITY";
inline constexpr const char* kToCity = "?LOC:TOCITY";
inline constexpr const char* kFromChart = "?BTNFROMZIP:ZONECHART";
inline constexpr const char* kToChart = "?BTNTOZIP:ZONECHART";
inline constexpr const char* kMailingDate = "?LOC:MAILINGDATE";
inline constexpr const char* kCalendar = "?BUTTON1";
inline constexpr const char* kDateText = "?STRING2";
inline constexpr const char* kForcePm = "?FORCEPM";
inline constexpr const char* kResult = "?LOC:RESULTMSG";
inline constexpr const char* kLegend = "?LOC:RESULTMSG2";
inline constexpr const char* kError = "?PRMPERRMAG";
inline constexpr const char* kMatrixDate = "?PRMP:MATRIXDATE";
inline constexpr const char* kClose = "?CLOSE";

// The legend of a matrix indicator on a mailing date; empty for an indicator without one.
std::string matrixLegend(int indicator, int32_t mailingDate);
}  // namespace sectordesk

class SectorDeskWindow final : public win::WindowManager {
  public:
    // Opens the calendar popup on no date and returns the answer.
    using Calendar = std::function<int32_t()>;

    SectorDeskWindow(program::Context& context, ZoneCalls& zones, Calendar calendar = {});

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeAccepted() override;
    win::Level TakeNewSelection() override;
    win::Level TakeRefused() override;
    win::Level TakeWindowEvent() override;

    int32_t mailingDate() const { return mailingDate_; }
    int32_t signOnResult() const { return bridge_.result(); }

  private:
    // The From side and the To side of the window.
    struct Side {
        const char* field;
        const char* city;
        const char* chart;
        bool legal = false;
    };

    void build();
    std::string zipOf(const Side& side);
    void checkZip(Side& side, bool isFrom);
    void computeZone();
    void showPublication();
    void dateRoutine();
    void takeDate(int32_t date);
    void dateNotTaken(const std::string& why);
    void typed(Side& side, bool isFrom);
    void showChart(const Side& side);

    program::Context& context_;
    ZoneCalls& zones_;
    Calendar calendar_;
    std::string settingsFile_;
    win::WindowSettings settings_;
    std::string defaultOrigin_;
    sectorgrid::ZoneQuery query_;
    common::WindowLink link_;
    desktop::BridgePresence bridge_;
    common::MailingDateRange dates_;
    int32_t mailingDate_ = 0;
    bool zoneData_ = true;  // a publication of the zone data is in force today
    Side from_{sectordesk::kFromZip, sectordesk::kFromCity, sectordesk::kFromChart};
    Side to_{sectordesk::kToZip, sectordesk::kToCity, sectordesk::kToChart};
};

}  // namespace qm::calculators
