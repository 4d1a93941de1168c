#pragma once
// The list layout of the rate table window for each table kind, made from the kind's record:
// which queue column each list column shows, under which heading (group headings over runs of
// columns, two-line headings), how wide and through which picture; and the window's widths.

#include <cstdint>
#include <optional>

#include "platform/window/list_source.hpp"
#include "tariffcore/src/display/rate_table_kinds.hpp"

namespace qm::tariff::display {

// The layout of a kind from 380 to 417; nullopt for any other kind (the list keeps its
// designed layout).
std::optional<win::ListFormat> listLayout(int32_t kind);

// The width of a format's columns side by side (those of a row's last line), in dialog units.
int columnsWidth(const win::ListFormat& f);
// Room in a list beside its columns for its vertical bar and frame, in dialog units.
inline constexpr int kListBarRoom = 12;

// The window's widths by kind: its list never narrower than its columns and kListBarRoom.
WindowWidths windowWidths(int32_t kind);

}  // namespace qm::tariff::display
