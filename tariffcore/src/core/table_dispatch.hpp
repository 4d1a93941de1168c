#pragma once
// From a family's table designator to a price: the designator names used in diagnostic texts,
// the table handler of each mail class, and the small bit operations the handlers share.
//
// Every table handler has one row, with its mail classes, in core/table_handler_list.cpp:
//
//   {{mail_class::kMedia, mail_class::kLibrary}, mediaLibraryTableHandler},
//
// RateTableHandler() then routes every lookup of those classes to it; a class without a
// handler is answered false with the query untouched.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/text_buffer.hpp"

#include "tariffcore/rate_groups.h"
#include "tariffcore/src/core/class_table.hpp"

namespace qm::tariff {

// The designator's name ("eTPS:MediaMail"), or "#<code>Unrecognized eTps code number" for a
// code without one.
std::string TableDesignatorName(int16_t code);
// The same appended to a text built in place.
std::string_view knownTableDesignatorName(int16_t code);  // empty for a code without a name
template <size_t N>
void appendTableDesignatorName(qm::rt::TextBuffer<N>& out, int16_t code) {
    if (const std::string_view name = knownTableDesignatorName(code); !name.empty()) {
        out.append(name);
    } else {
        out.append("#").appendNumber(code).append("Unrecognized eTps code number");
    }
}

class TableHandler {
  public:
    virtual ~TableHandler() = default;
    // Reads the row the query's designator, rate case and lookup value name and leaves the
    // price in the query; false with the completion code set when it cannot.
    virtual bool Handle(TYPRTQUERYDATA& q) const = 0;
};

// The rows of core/table_handler_list.cpp.
std::span<const ClassRow<TableHandler>> tableHandlerRows();

// The handler registered for a mail class code, or nullptr.
const TableHandler* tableHandlerFor(int mailClass);

// Tariff:RateTableHandler: the handler of I_MAILCLASS, or false with the query untouched.
bool RateTableHandler(TYPRTQUERYDATA& q);

// Bit operations of the handlers (any bit of the mask tests true; a set ORs the mask in).
bool TestWorkBit(const TYPRTQUERYDATA& q, int32_t bits);
void SetWorkBit(TYPRTQUERYDATA& q, int32_t bits);
void SetStatusBit(TYPRTQUERYDATA& q, int32_t bits);
bool PeriodTestIndicatorA(const TYPPERIODQUERYDATA& q, int32_t bits);
void PeriodSetStatus(TYPPERIODQUERYDATA& q, int32_t bits);

}  // namespace qm::tariff
