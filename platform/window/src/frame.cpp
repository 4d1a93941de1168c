/*
 * Keeps the process-wide list of open frames and lays out a frame's child windows. Window runs
 * report frames through detail::frameOpened and detail::frameClosed, and openFrame answers from
 * that list. arrangeChildren gathers the visible children, has arrangedRects work out one
 * rectangle per child, and applies them by index. The ready-made menu entries carry a Standard
 * value that names their action.
 */
#include "platform/window/frame.hpp"

#include <algorithm>
#include <cmath>

#include "platform/window/src/frames.hpp"

namespace qm::win {

namespace {

// How far each cascaded window stands right of and below the one before: the third starts at 28,
// 28.
constexpr int kCascadeStep = 14;

// The frames open now, newest last; one list per process, with the frames that the suite's
// libraries open.
std::vector<Window*>& frames() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new std::vector<Window*>();
    return *object;
}

ControlDef standardItem(const char* label, const char* text, const std::string& menu,
                        Standard standard) {
    return {.kind = ControlKind::Item,
            .label = label,
            .text = text,
            .parent = menu,
            .standard = standard};
}

}  // namespace

// One rectangle per window, in window order. Shares are whole-number divisions, so a remainder
// stays uncovered at the right or bottom: three windows across a width of 100 get 33 each.
std::vector<Rect> arrangedRects(Arrangement how, Rect area, size_t count) {
    std::vector<Rect> out;
    const int n = static_cast<int>(count);
    if (n == 0) {
        return out;
    }
    // The grid is as near square as the count allows: 5 windows give 3 columns and 2 rows, the
    // last row holding 2 windows of half the width each.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const int rows = (n + columns - 1) / columns;
    for (int i = 0; i < n; ++i) {
        switch (how) {
            case Arrangement::Tile: {
                // The last row takes what the full rows leave, across the whole width.
                const int row = i / columns;
                const int inRow = row == rows - 1 ? n - row * columns : columns;
                const int column = i % columns;
                out.push_back({area.x + column * (area.width / inRow),
                               area.y + row * (area.height / rows), area.width / inRow,
                               area.height / rows});
                break;
            }
            case Arrangement::TileVertically:
                out.push_back({area.x + i * (area.width / n), area.y, area.width / n, area.height});
                break;
            case Arrangement::TileHorizontally:
                out.push_back(
                    {area.x, area.y + i * (area.height / n), area.width, area.height / n});
                break;
            case Arrangement::Cascade:
                out.push_back({area.x + i * kCascadeStep, area.y + i * kCascadeStep,
                               area.width * 2 / 3, area.height * 2 / 3});
                break;
        }
    }
    return out;
}

Window* openFrame() {
    const std::vector<Window*>& f = frames();
    return f.empty() ? nullptr : f.back();
}

// Children are placed relative to the frame, so the area starts at 0, 0 and only the frame's size
// is used. Without a known size there is nothing to divide, and the children stay where they are.
void arrangeChildren(Window& frame, Arrangement how) {
    const Rect client = frame.windowRect();
    if (client.width == kAuto || client.height == kAuto) {
        return;
    }
    std::vector<Window*> shown = childWindows(frame);
    // Hidden children take no share, or they would leave holes among the visible ones.
    std::erase_if(shown, [](const Window* w) { return w->windowHidden(); });
    const std::vector<Rect> rects =
        arrangedRects(how, Rect{0, 0, client.width, client.height}, shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        shown[i]->setWindowRect(rects[i]);
    }
}

// The items name their menu by its label, so the same string has to serve as the menu's label and
// the items' parent.
std::vector<ControlDef> windowMenu() {
    const std::string menu = "?WINDOWMENU";
    return {
        {.kind = ControlKind::Menu, .label = menu, .text = "&Window", .windowList = true},
        standardItem("?WINDOWTILE", "&Tile", menu, Standard::TileWindows),
        standardItem("?WINDOWCASCADE", "&Cascade", menu, Standard::CascadeWindows),
    };
}

ControlDef printSetupItem(const std::string& menu) {
    return standardItem("?PRINTSETUP", "P&rint Setup...", menu, Standard::PrintSetup);
}

namespace detail {

void frameOpened(Window& frame) {
    frames().push_back(&frame);
}

void frameClosed(Window& frame) {
    // Frames may close in any order; openFrame then falls back to the newest one left.
    std::erase(frames(), &frame);
}

}  // namespace detail

}  // namespace qm::win
