#pragma once
// How the weight calculators paint a field that shows a weight, a difference or a total, or
// that has nothing to show, and the tabs that every tool but the piece counter carries
// without ever choosing them.

#include <string>
#include <vector>

#include "platform/window/control.hpp"
#include "platform/window/window.hpp"

namespace qm::calculators {

struct FieldColours {
    win::Colour background;
    win::Colour text;
};
inline constexpr FieldColours kWeightShown{0x000000, 0x00FF00};      // green on black
inline constexpr FieldColours kDifferenceShown{0x000000, 0x00FFFF};  // yellow on black
inline constexpr FieldColours kNothingShown{0xC0C0C0, 0x808080};     // grey on silver
// What an empty field reads: "N/A" and three blanks in the comparer, two in the converter
// and the adding machine.
inline constexpr const char* kNoWeight3 = "N/A   ";
inline constexpr const char* kNoWeight2 = "N/A  ";

void paintField(win::Window& w, const char* label, FieldColours colours, const std::string& text);

// ?TAB1:NORMAL with the tool's caption, then the two tabs never chosen by the program.
std::vector<win::ControlDef> normalTab(std::string caption);
std::vector<win::ControlDef> unusedTabs();

// The display format option of the comparer and the adding machine (choices 1 to 3), on a
// tab at a row of its grid.
inline constexpr const char* kDisplayFormat = "?OPTIONDISPLAYFORMAT";
std::vector<win::ControlDef> displayFormatRows(const char* parent, int row);

}  // namespace qm::calculators
