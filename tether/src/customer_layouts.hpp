#pragma once
// The record layouts of the customer information file: the current layout 3 of table
// CustomerInfo (602 bytes and the comments memo), its older layouts 2 (529 bytes) and 1 (523
// bytes) that are converted, the version table CustInfoVersionCtrl (149 bytes), and the
// customer details group GCI (569 bytes) as a layout, so that the record is handed over field
// by field by name.

#include "platform/tps/schema.hpp"

namespace qm::tether {

inline constexpr int kCurrentLayout = 3;

const tps::TableSchema& customerLayout();   // layout 3
const tps::TableSchema& customerLayout2();  // "CU02"
const tps::TableSchema& customerLayout1();  // "CU01"
const tps::TableSchema& versionLayout();
const tps::TableSchema& detailsLayout();

}  // namespace qm::tether
