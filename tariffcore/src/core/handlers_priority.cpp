// Table handlers of Priority Mail Express (mail class 203) and Priority Mail (204). Every price
// is a price per piece by zone; the weight tables are keyed by the rounded weight (or, for
// cubic pieces, the cubic tier), the regional-box, tray-box and Critical Mail tables by the
// piece code.

#include <string>
#include <string_view>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/table_handlers.hpp"
#include "tariffcore/src/core/table_reading.hpp"

namespace qm::tariff {
namespace {

constexpr KeySpec kWeight{"WEIGHT", KeySource::LookupValue};

constexpr TableGeneration kExpressTables[] = {
    {101, 14, "Expr$Retail", " [Expr:Retail]", {kWeight}, &kZoneMapLong},
    {102, 14, "Expr$CommBase", " [Expr:CommBase]", {kWeight}, &kZoneMapLong},
    {103, 14, "Expr$CommPlus", " [Expr:CommPlus]", {kWeight}, &kZoneMapLong},
};

// The regional boxes of commercial base (204) and commercial plus (205) share one table and
// one row per box.
constexpr TableGeneration kPriorityTables[] = {
    {201, 14, "Priority$Retail", " [Priority:Retail]", {kWeight}, &kZoneMapLong},
    {202, 14, "Priority$CommBase", " [Priority:ComBase]", {kWeight}, &kZoneMapLong},
    {203, 14, "Priority$CommPlus", " [Priority:ComPlus]", {kWeight}, &kZoneMapLong},
    {204,
     14,
     "Priority$CommP$RegBox",
     " [Priority:Regional Boxes]",
     {{{"BOXES", KeySource::PieceCode}}},
     &kZoneMapShort},
    {205,
     14,
     "Priority$CommP$RegBox",
     " [Priority:Regional Boxes]",
     {{{"BOXES", KeySource::PieceCode}}},
     &kZoneMapShort},
    {206, 14, "Priority$CommP$Cubic", " [Priority:Cubic]", {kWeight}, &kZoneMapLong},
    {207,
     14,
     "Priority$CommP$PMOD",
     " [Priority:PMOD]",
     {{{"ENTRY", KeySource::EntryCode}, {"ITEMCODE", KeySource::PieceCode}}},
     &kZoneMapShort},
    {208,
     14,
     "Priority$CommP$CritMail",
     " [Priority:Critical Mail]",
     {{{"PIECETYPE", KeySource::PieceCode}}},
     &kZoneMapShort},
};

// A failed read of the Critical Mail table (208) says so without the "I/O Error: " opening
// that every other table's failure text has.
class PriorityTableHandler : public TableGenerationHandler {
  public:
    PriorityTableHandler() : TableGenerationHandler(kPriorityTables) {}

    bool Handle(TYPRTQUERYDATA& q) const override {
        const bool ok = TableGenerationHandler::Handle(q);
        constexpr std::string_view kOpening = "I/O Error: ";
        if (!ok && q.W_TPSRATETABLEDESIGNATION == kCriticalMail &&
            q.H_COMPLETIONCODE == result::kReadFailed) {
            const std::string text = q.H_ERRORDIAGNOSTIC.str();
            if (text.starts_with(kOpening)) {
                q.H_ERRORDIAGNOSTIC.set(std::string_view(text).substr(kOpening.size()));
            }
        }
        return ok;
    }

  private:
    static constexpr int16_t kCriticalMail = 208;
};

}  // namespace

const TableHandler& expressTableHandler() {
    // Made at the first rating that needs it, never destroyed (ratings may run at exit).
    static const auto* const handler = new TableGenerationHandler(kExpressTables);
    return *handler;
}

const TableHandler& priorityTableHandler() {
    static const auto* const handler = new PriorityTableHandler;
    return *handler;
}

}  // namespace qm::tariff
