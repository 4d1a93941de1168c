#pragma once
// The printed rate table: each queue row becomes a print row of finished texts (a label
// column, a second label column on landscape pages, twelve price columns), headed by words
// chosen for the table kind, printed on one of two page layouts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/report.hpp"
#include "tariffcore/src/display/rate_table.hpp"

namespace qm::tariff::display {

// The price columns of a printed page: a portrait page has 10, a landscape page 12. A print
// row carries the landscape page's number; a portrait page prints the first 10 of them.
inline constexpr int kPortraitPriceColumns = 10;
inline constexpr int kLandscapePriceColumns = 12;
inline constexpr size_t kPrintPriceColumns = kLandscapePriceColumns;

// RatePrintQ: one printed line.
struct PrintRow {
    std::string label;                                   // RPQ:FIELD13
    std::string label2;                                  // RPQ:FIELD14 (landscape only)
    std::array<std::string, kPrintPriceColumns> prices;  // RPQ:FIELD1 .. RPQ:FIELD12
};

// What a kind prints above its lines.
struct PrintHeadings {
    report::Orientation orientation = report::Orientation::Portrait;
    std::string weight;                                  // ZONEHEADERWEIGHT
    std::array<std::string, kPrintPriceColumns> fields;  // ZONEHEADERFIELD1 .. 12
    std::array<std::string, 8> top;                      // TOPHEADER1 .. 8
};

// The headings of a kind from 380 to 417, nullopt for any other.
std::optional<PrintHeadings> printHeadings(int32_t kind);
// The print row of one queue row (a kind from 380 to 417).
PrintRow printRow(int32_t kind, const RTTBL_QUEUE& row);
// Its label column alone, which the window shows for a kind whose list asks for it.
std::string printedLabel(int32_t kind, const RTTBL_QUEUE& row);
// The page layouts: portrait (50 lines a page) and landscape (39 lines).
report::Layout printLayout(report::Orientation o);
// "Printed on Monday, March 4, 2024, at 5:30pm from TariffDesk" for today and now.
std::string printedOnLine();

}  // namespace qm::tariff::display
