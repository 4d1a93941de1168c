#pragma once
// The rules by which a backend lays out what a window's table leaves to it, and fits a window
// to the screen. Every backend follows the same rules, so they live beside the model and are
// tested without one.
//
//  - A control without coordinates goes into the grid of its container, at its cell; a cell
//    without a row takes the row after the previous child's of that container.
//  - A control stands at its natural height. Only a list, a multi-line text and a container
//    that holds one of them can use more; extra height goes to the grid rows where such a
//    control ends. A grid without one keeps its rows together and leaves the extra height
//    below its last row, never between rows.
//  - The radios of an option stand one under another; a long option's (more than
//    kLongOption) in two columns, the first half on the left, so that it is not a screen high.
//  - An entry is never narrower than the widest text its picture shows; a list is never lower
//    than its headings and kLeastListRows rows, so that a window made small or scrolled keeps
//    its lists usable.
//  - A window is as large as it asks (or as its content wants), but never larger than the
//    screen's available area; content whose smallest size does not fit that area scrolls.
//  - A tab strip whose captions do not fit its width stands in rows, never behind scroll
//    arrows.
//
//   const GridStretch g = layout::gridStretch(w, layout::kWindowGrid);
//   for (size_t row = 0; row < g.rows.size(); ++row) grid.setRowStretch(row, g.rows[row]);

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/window/window.hpp"

namespace qm::win::layout {

// The grid of the window itself, where controls without a container go.
inline constexpr ControlId kWindowGrid = kNoControl;

// True for the kinds whose widget holds the widgets of their children: tabs, groups, options,
// panels and toolbars.
bool hostsChildren(ControlKind kind);
// True for the kinds whose children go into a grid of their own: those above but toolbars,
// which hold their children in a row of their own.
bool holdsGrid(ControlKind kind);
// The container whose grid holds a control: its nearest ancestor that holds a grid, or
// kWindowGrid.
ControlId gridOf(const Window& w, ControlId id);
// True when the control goes into its container's grid: it has no coordinates and is an
// ordinary widget of its container (not a tab, a menu, a menu item or a toolbar).
bool inGrid(const Window& w, ControlId id);
// The containers whose grids hold only texts to read, one of them at least of several lines
// (a box of lines that describe a result): their rows stand as the lines of one text, without
// the gap that rows of entries and choices keep between them.
std::set<ControlId> gridsOfLines(const Window& w);
// The control's cell with its row resolved.
Cell gridCell(const Window& w, ControlId id);
// gridCell of every control, by control number - 1, in one pass over the table: a backend
// that places all the controls of a large window asks for this once.
std::vector<Cell> gridCells(const Window& w);

// Where radio `index` (from 0) of an option of `count` radios stands in the option's grid.
inline constexpr int kLongOption = 12;
Cell radioCell(int index, int count);
// The same for an option whose radios stand in as many columns as keep it at most `mostRows`
// high, each column as full as the first, filled one after another: a form of many choices
// that must fit a laptop's screen. A limit of 0 or less keeps one column.
Cell radioCell(int index, int count, int mostRows);

// True when the control can use more height than its natural one: a list or a multi-line
// text without a fixed height, or a container with such a control shown in it.
bool growsTall(const Window& w, ControlId id);
// True when the control stands at the top of a cell taller than it: a container (group,
// option, sheet, panel) at its natural height. Other controls of one line stand in the middle,
// level with the prompts and fields beside them.
bool standsAtTop(const Window& w, ControlId id);

// The two above for every control of a window, worked out once.
class Growth {
  public:
    explicit Growth(const Window& w);
    bool tall(ControlId id) const;
    bool atTop(ControlId id) const;

  private:
    const Window& w_;
    std::vector<bool> tall_;  // by control number - 1
};

// The stretch of each row of a container's grid: one entry per row the children take, plus
// one for the spare row below the last, which takes the extra height when no row does.
struct GridStretch {
    std::vector<int> rows;
    friend bool operator==(const GridStretch&, const GridStretch&) = default;
};
GridStretch gridStretch(const Window& w, ControlId container);
// gridStretch of every grid of the window at once, by container (kWindowGrid for the window's
// own); a container whose grid holds no control has none here, and its stretch is {1}.
std::map<ControlId, GridStretch> gridStretches(const Window& w);
// One container's stretch out of those.
GridStretch stretchOf(const std::map<ControlId, GridStretch>& all, ControlId container);

// The row of the window's own grid that holds its dialog buttons (OK, Cancel, Save, Close):
// its last row, when that row holds a button and nothing but buttons and one-line texts, no
// control of a row above reaches into it, and rows stand above it. A backend keeps that row
// outside the area that scrolls, so that a window too large for its screen still shows the
// buttons that end it. kNoButtonRow when the window has none (a frame, whose area holds its
// children, has none).
inline constexpr int kNoButtonRow = -1;
int buttonRow(const Window& w);

// The texts an entry or spin box must have room for, from its picture: one text of the widest
// digits for a number, the widest dates or times for a date or time picture. Empty for a text
// picture or none: see roomInCharacters.
std::vector<std::string> widestTexts(const Control& c);
inline constexpr int kLeastListRows = 4;

// The characters an entry with a text picture has room for ("@s20": 20), at most
// kMostCharacters: a longer text scrolls within its field, as no screen holds 500 characters
// on one line. 0 for any other picture.
inline constexpr int kMostCharacters = 50;
int roomInCharacters(const Control& c);

// The rows of a tab strip whose captions, `widths` side by side, take more than `room`: how
// many captions each row holds, in their order. The rows are as even as they go (the widest
// as narrow as their count allows), and no row is wider than `room` unless a caption alone is.
// One row of all when they fit; none without captions.
std::vector<int> stripRows(const std::vector<int>& widths, int room);

// The order in which Tab goes through a window's controls: as the screen reads, left to
// right and top to bottom. Within each container its children stand in rows where no child
// spans from one row into the next, else in columns where none spans across, each row or
// column read the same way, and a container's own children follow it before what stands
// after it. So a window of two halves side by side (a left half of rows beside a right column
// as tall as the window) is read half by half; a form of prompts and fields, row by row.
// Children that the grid does not place (a sheet's tabs, an option's radios, a toolbar's
// buttons) keep their table order. A hidden control and what it holds are left out.
std::vector<ControlId> tabOrder(const Window& w);

// True when a window laid out on a screen whose available width is `availableWidth` dialog
// units (less the window's frame) stands in its narrow form: it has one, not taken yet, and
// that width is less than what its wide form needs.
bool takesNarrowForm(const Window& w, int availableWidth);

// Sizes in the backend's pixels.
struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Fit {
    Size size;
    Size minimum;
    bool scrollsAcross = false;
    bool scrollsDown = false;
    friend bool operator==(const Fit&, const Fit&) = default;
};
// A window that asks for `wanted` and whose content needs at least `minimum`, on a screen
// whose available area (less the window's frame) is `available`.
Fit fit(Size wanted, Size minimum, Size available);

}  // namespace qm::win::layout
