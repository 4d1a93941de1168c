#pragma once
// What the scale service shows of a slot's reading: the display text and its colours, the
// error texts, the model line, the diagnostic message and the property lines. Plain values
// from the reading and the driver, so that the window only places them.

#include <array>
#include <optional>
#include <string>

#include "platform/window/types.hpp"
#include "weighstation/drivers/scale_driver.hpp"

namespace qm::station {

namespace colours {
inline constexpr win::Colour kSilver = win::rgb(192, 192, 192);
inline constexpr win::Colour kGrey = win::rgb(128, 128, 128);
inline constexpr win::Colour kRed = win::rgb(255, 0, 0);
inline constexpr win::Colour kBrightGreen = win::rgb(0, 255, 0);
inline constexpr win::Colour kBlack = win::rgb(0, 0, 0);
inline constexpr win::Colour kBlue = win::rgb(0, 0, 255);
inline constexpr win::Colour kGreen = win::rgb(0, 128, 0);
inline constexpr win::Colour kMagenta = win::rgb(255, 0, 255);
}  // namespace colours

struct ReadingView {
    std::string display;
    win::Colour background = colours::kSilver;
    win::Colour text = colours::kGrey;
    std::string slotError;
    std::string singleError;
};

// The display of a reading code; none for a code outside 0 to 8 (the display stays).
std::optional<ReadingView> readingView(const SCALEREADING& r);

struct TitleView {
    std::string title;
    win::Colour titleColour = colours::kGrey;
    std::string userName;
    win::Colour userColour = colours::kGreen;
};
TitleView titleView(const SCALEREADING& r);

// The diagnostic message of reading codes 1, 2, 5, 6 and 7.
std::string diagnosticText(scale::cScaleDriver& d, const SCALEREADING& r);

struct PropertyLines {
    std::array<std::string, 3> text;
    std::array<win::Colour, 3> colour{colours::kBlue, win::kNoColour, colours::kBlue};
};
PropertyLines propertyLines(scale::cScaleDriver& d);

// What the information pane shows for a reading code.
enum class InfoPane { Unconnected, Properties, Diagnostic, Unchanged };
InfoPane infoPane(uint8_t readingCode);

}  // namespace qm::station
