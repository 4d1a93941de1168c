#pragma once
// The row builders: one per table (or table version) of the rate data file, each copying the
// rows of the working rate case into the caller's queue and setting the table kind. Most are
// descriptors over one reader (weight-keyed tables, Marketing Mail tables read whole or as a
// fixed grid); the Bound Printed Matter presort, regional box, Critical Mail, tray box and
// destination-entry tables have builders of their own.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/display/rate_table.hpp"

namespace qm::tariff::display {

class RowBuilder {
  public:
    virtual ~RowBuilder() = default;
    virtual void build(BuildContext& ctx) const = 0;
    // The table it reads and every field it names, for the check against the catalogue.
    virtual std::string_view table() const = 0;
    virtual std::vector<std::string_view> fields() const = 0;
};

// The builder of a table by its name as the designator table writes it; the regular
// Marketing Mail flat tables of RATE016 on have two, "<table> automation" and
// "<table> non-automation". Null for a name no builder carries.
const RowBuilder* findBuilder(std::string_view name);
// Every builder, for the tests that run them all.
std::vector<const RowBuilder*> allBuilders();

// ---- shared by the builders ----

// The rows of the working rate case in key order; a failed read ends them like the table's
// end does.
std::vector<RateRow> rowsOfRateCase(const BuildContext& ctx, std::string_view table);

// A number through one of the runtime's numeric pictures ("n4.1").
std::string picture(double value, std::string_view pic);
// The value read back from its picture text (rounding as the runtime's picture does).
double throughPicture(double value, std::string_view pic);

// Tariff:RtTblEntryName: "None", "DNDC" ... for 601 to 613 (605 and others blank).
rt::FixedText<5> entryName(int32_t entry);
// Tariff:RtTblContainerName: "Full Tray" ... for the tray and sack codes 323 to 329.
rt::FixedText<20> containerName(int32_t itemCode);
// Tariff:RtTblZoneHeaders: col01, col13 and col14 of a Bound Printed Matter presort row.
void labelZoneRow(RTTBL_QUEUE& row, int32_t destination);

// A builder under its name, and the first of a list that carries a name (or null).
struct NamedBuilder {
    std::string_view name;
    std::unique_ptr<const RowBuilder> builder;
};
const RowBuilder* findNamed(std::span<const NamedBuilder> builders, std::string_view name);

// Marketing Mail builders (the letter, parcel and flat tables keyed by entry and weight code).
const std::vector<NamedBuilder>& marketingBuilders();

}  // namespace qm::tariff::display
