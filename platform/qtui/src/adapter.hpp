#pragma once
// One adapter per kind of control: how the Qt backend makes its widget, turns the widget's
// signals into the user's actions on the model, and shows a property. The adapters live one
// file per widget family; adapterFor finds a kind's adapter in a table indexed by the kind.

#include "platform/qtui/src/shown.hpp"

namespace qm::qtui::detail {

struct Made {
    QWidget* widget = nullptr;
    QAction* action = nullptr;  // menus and their items
};

struct Adapter {
    win::ControlKind kind;
    // Makes the widget inside its container (host).
    Made (*make)(Shown& s, win::ControlId id, QWidget* host);
    // Connects the widget's signals to the model; null for a widget the user cannot change.
    void (*connect)(Shown& s, win::ControlId id, QWidget* w) = nullptr;
    // Shows the kind's own properties; false leaves the property to applyCommon. Null when
    // the kind has none of its own.
    bool (*apply)(Shown& s, win::ControlId id, QWidget* w, win::Prop prop) = nullptr;
    // The widget is made in its place (a toolbar along the top): it goes into no grid.
    bool placesItself = false;
    // The kind is no ordinary widget of its container (tabs of a sheet, menus and their
    // items): it shows every property itself, outside the guard, and goes into no grid.
    bool ownsEverything = false;
};

const Adapter& adapterFor(win::ControlKind kind);

// The families' adapters.
extern const Adapter kPromptAdapter, kStringAdapter, kTextAdapter, kImageAdapter,
    kProgressAdapter;                                               // displays.cpp
extern const Adapter kEntryAdapter, kSpinAdapter;                   // fields.cpp
extern const Adapter kCheckAdapter, kRadioAdapter, kButtonAdapter;  // buttons.cpp
extern const Adapter kOptionAdapter, kGroupAdapter, kSheetAdapter, kTabAdapter,
    kToolbarAdapter;                                                 // containers.cpp
extern const Adapter kPanelAdapter, kBoxAdapter, kLineAdapter;       // areas.cpp
extern const Adapter kListAdapter, kDropListAdapter;                 // lists.cpp
extern const Adapter kMenuAdapter, kItemAdapter, kSeparatorAdapter;  // menus.cpp

}  // namespace qm::qtui::detail
