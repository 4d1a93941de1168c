/*
 * Builds the controls that several calculator windows share and paints their weight fields. The
 * builder functions touch no window: they return lists of definitions in which a control names its
 * parent by label, so the tabs hang under frame::kSheet and the radios under the kDisplayFormat
 * option. paintField works on a live window.
 */
#include "calculators/frame/weight_field.hpp"

#include "calculators/frame/scale_calculator.hpp"

namespace qm::calculators {

void paintField(win::Window& w, const char* label, FieldColours colours, const std::string& text) {
    w.setBackground(label, colours.background);
    w.setFontColour(label, colours.text);
    w.setText(label, text);
}

std::vector<win::ControlDef> normalTab(std::string caption) {
    return {{.kind = win::ControlKind::Tab,
             .label = "?TAB1:NORMAL",
             .text = std::move(caption),
             .parent = frame::kSheet}};
}

std::vector<win::ControlDef> unusedTabs() {
    return {
        {.kind = win::ControlKind::Tab,
         .label = "?TAB2:WRONGMODE",
         .text = "Wrong Mode",
         .parent = frame::kSheet},
        {.kind = win::ControlKind::Tab,
         .label = "?TAB3:NOCONNECTEDSCALE",
         .text = "No Scale",
         .parent = frame::kSheet},
    };
}

std::vector<win::ControlDef> displayFormatRows(const char* parent, int row) {
    using win::ControlKind;
    // The third radio has RADIO4 in its label but is choice 3, which formatOfChoice turns into
    // ounces. Only the option uses the caller's row; the radios' cells count from 0 inside it.
    return {
        {.kind = ControlKind::Option,
         .label = kDisplayFormat,
         .parent = parent,
         .cell = {row, 0, 1, 3}},
        {.kind = ControlKind::Radio,
         .label = "?OPTIONDISPLAYFORMAT:RADIO1",
         .text = "Lbs Decimal",
         .parent = kDisplayFormat,
         .cell = {0, 0}},
        {.kind = ControlKind::Radio,
         .label = "?OPTIONDISPLAYFORMAT:RADIO2",
         .text = "Lbs / Oz",
         .parent = kDisplayFormat,
         .cell = {0, 1}},
        {.kind = ControlKind::Radio,
         .label = "?OPTIONDISPLAYFORMAT:RADIO4",
         .text = "Oz Decimal",
         .parent = kDisplayFormat,
         .cell = {0, 2}},
    };
}

}  // namespace qm::calculators
