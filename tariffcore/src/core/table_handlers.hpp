#pragma once
// The table handlers of the engine, one accessor each (defined in the handler's own source
// file); core/table_handler_list.cpp lists them with their classes.

#include "tariffcore/src/core/table_dispatch.hpp"

namespace qm::tariff {

const TableHandler& boundPrintedMatterTableHandler();
const TableHandler& retailGroundTableHandler();
const TableHandler& firstClassTableHandler();
const TableHandler& marketingTableHandler();
const TableHandler& parcelSelectTableHandler();
const TableHandler& expressTableHandler();
const TableHandler& priorityTableHandler();
const TableHandler& mediaLibraryTableHandler();
const TableHandler& parcelReturnTableHandler();

}  // namespace qm::tariff
