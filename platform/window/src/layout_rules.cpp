/*
 * Works out the layout of a window from its control table alone, without measuring or drawing.
 * inGrid and gridOf decide which controls take a cell and in whose grid; gridCells gives them
 * rows, and the stretch, button row and tab order rules build on those cells. Growth adds which
 * controls can use more height. The remaining functions are separate rules for radio columns,
 * field widths, tab strips, window size and the narrow form. Control ids start at 1, so the tables
 * here are indexed by id - 1.
 */
#include "platform/window/layout_rules.hpp"

#include <algorithm>
#include <optional>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/window/pictures.hpp"

namespace qm::win::layout {

namespace {

// False for the kinds that never take a cell in a grid, whatever holds them.
bool ownWidgetOfContainer(ControlKind kind) {
    switch (kind) {
        case ControlKind::Tab:
        case ControlKind::Menu:
        case ControlKind::Item:
        case ControlKind::Separator:
        case ControlKind::Toolbar:
            return false;
        default:
            return true;
    }
}

std::optional<rt::Picture> pictureOf(const Control& c) {
    if (c.kind != ControlKind::Entry && c.kind != ControlKind::Spin) {
        return std::nullopt;
    }
    return rt::Picture::parse(c.picture);
}

// Times as the runtime counts them: hundredths of a second after midnight, plus one.
constexpr int32_t timeOfDay(int hours, int minutes, int seconds) {
    // 10:58:58 is 39538 seconds and so 3953801. Midnight is 1, which leaves 0 for no time.
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + 1;
}

}  // namespace

// Sheets are not among these: the tabs of a sheet host the controls, and gridOf passes over the
// sheet itself on its way up.
bool hostsChildren(ControlKind kind) {
    switch (kind) {
        case ControlKind::Tab:
        case ControlKind::Group:
        case ControlKind::Option:
        case ControlKind::Panel:
        case ControlKind::Toolbar:
            return true;
        default:
            return false;
    }
}

bool holdsGrid(ControlKind kind) {
    return hostsChildren(kind) && kind != ControlKind::Toolbar;
}

// The nearest holder counts, at whatever depth; a control with no such holder above it belongs to
// the window's own grid.
ControlId gridOf(const Window& w, ControlId id) {
    for (ControlId p = w.parent(id); p != kNoControl; p = w.parent(p)) {
        if (hostsChildren(w.kind(p))) {
            return p;
        }
    }
    return kWindowGrid;
}

// A control given a position of its own stays out of the grid, and so does what a toolbar holds.
// An id that names no control is in no grid.
bool inGrid(const Window& w, ControlId id) {
    const Control& c = w.control(id);
    if (c.id == kNoControl || c.rect.placed() || !ownWidgetOfContainer(c.kind)) {
        return false;
    }
    const ControlId host = gridOf(w, id);
    return host == kWindowGrid || holdsGrid(w.kind(host));
}

// Finds the containers whose grid has at least one Text control and beside it nothing but strings
// and prompts. One button is enough to rule a container out, hidden or not, and the window's own
// grid is never among them.
std::set<ControlId> gridsOfLines(const Window& w) {
    std::set<ControlId> withText;
    std::set<ControlId> mixed;
    for (size_t i = 1; i <= w.count(); ++i) {
        const ControlId id = static_cast<ControlId>(i);
        if (!inGrid(w, id)) {
            continue;
        }
        const ControlKind k = w.kind(id);
        const ControlId grid = gridOf(w, id);
        if (k == ControlKind::Text) {
            withText.insert(grid);
        } else if (k != ControlKind::String && k != ControlKind::Prompt) {
            mixed.insert(grid);
        }
    }
    std::set<ControlId> out;
    for (const ControlId grid : withText) {
        if (grid != kWindowGrid && !mixed.contains(grid)) {
            out.insert(grid);
        }
    }
    return out;
}

Cell radioCell(int index, int count) {
    // Radios fill a column downwards before the next begins. Two columns round up, so with 9
    // radios the first takes 5 and index 5 starts the second. The floor of 1 keeps an empty group
    // from dividing by zero.
    const int perColumn = count > kLongOption ? (count + 1) / 2 : std::max(count, 1);
    return {index % perColumn, index / perColumn};
}

// Takes the fewest columns that keep within mostRows, then evens them out: 9 radios with at most 4
// rows need 3 columns and stand 3 to a column, not 4, 4 and 1. A mostRows of 0 or less means one
// column.
Cell radioCell(int index, int count, int mostRows) {
    const int columns = mostRows > 0 ? std::max(1, (count + mostRows - 1) / mostRows) : 1;
    const int perColumn = std::max(1, (count + columns - 1) / columns);
    return {index % perColumn, index / perColumn};
}

Cell gridCell(const Window& w, ControlId id) {
    if (id < 1 || static_cast<size_t>(id) > w.count()) {
        return w.control(id).cell;
    }
    // This works out the cells of the whole window for one control; a loop over many controls does
    // better to call gridCells once.
    return gridCells(w)[static_cast<size_t>(id - 1)];
}

// One pass in the window's order, so a control without a row depends on the siblings listed before
// it. Controls outside a grid keep their cell as it was given.
std::vector<Cell> gridCells(const Window& w) {
    const size_t n = w.count();
    std::vector<Cell> cells(n);
    // The row after the last one taken so far in each container's grid, by container number
    // (0 for the window's own grid): a cell without a row takes the row after the previous
    // child's of its container.
    std::vector<int> next(n + 1, 0);
    for (ControlId id = 1; static_cast<size_t>(id) <= n; ++id) {
        Cell& cell = cells[static_cast<size_t>(id - 1)];
        cell = w.control(id).cell;
        if (!inGrid(w, id)) {
            continue;
        }
        int& row = next[static_cast<size_t>(gridOf(w, id))];
        if (cell.row < 0) {
            cell.row = row;
        }
        // A span below 1 would let the next control without a row land on this one.
        cell.rowSpan = std::max(1, cell.rowSpan);
        // A control sent back to an earlier row does not pull the count back: after rows 3 and 0,
        // the next one without a row takes row 4.
        row = std::max(row, cell.row + cell.rowSpan);
    }
    return cells;
}

namespace {

// Which controls can use more height, by control number - 1. A parent comes before its
// children in the table, so going from the last control to the first settles every child
// before its container takes its part.
std::vector<bool> tallControls(const Window& w) {
    const size_t n = w.count();
    std::vector<bool> tall(n, false);
    for (size_t i = n; i >= 1; --i) {
        const ControlId id = static_cast<ControlId>(i);
        const Control& c = w.control(id);
        // A fixed height ends the growth here: it also clears the mark that a growing child has
        // set on this container, so nothing is passed further up.
        if (c.rect.height != kAuto) {
            tall[i - 1] = false;
            continue;
        }
        if (c.kind == ControlKind::List || c.kind == ControlKind::Text) {
            tall[i - 1] = true;
        }
        // A hidden control keeps its own mark but gives its container no reason to grow.
        if (!tall[i - 1] || c.hidden) {
            continue;
        }
        ControlId holder = kNoControl;
        // A tab has no cell, so it hands its growth straight to its sheet, which passes it on
        // through the grid it stands in.
        if (c.kind == ControlKind::Tab) {
            holder = c.parent;
        } else if (inGrid(w, id)) {
            holder = gridOf(w, id);
        }
        if (holder != kNoControl) {
            tall[static_cast<size_t>(holder - 1)] = true;
        }
    }
    return tall;
}

}  // namespace

// The marks are worked out once, here; a change to the window's controls afterwards needs a new
// Growth. growsTall and standsAtTop build one for each call, so loops should hold their own.
Growth::Growth(const Window& w) : w_(w), tall_(tallControls(w)) {}

bool Growth::tall(ControlId id) const {
    return id >= 1 && static_cast<size_t>(id) <= tall_.size() && tall_[static_cast<size_t>(id - 1)];
}

// A container with nothing inside that can grow keeps to the top of its room instead of being
// drawn out over empty space.
bool Growth::atTop(ControlId id) const {
    const ControlKind k = w_.kind(id);
    const bool container = k == ControlKind::Group || k == ControlKind::Option ||
                           k == ControlKind::Sheet || k == ControlKind::Panel;
    return container && !tall(id);
}

bool growsTall(const Window& w, ControlId id) {
    return Growth(w).tall(id);
}

bool standsAtTop(const Window& w, ControlId id) {
    return Growth(w).atTop(id);
}

GridStretch gridStretch(const Window& w, ControlId container) {
    return stretchOf(gridStretches(w), container);
}

GridStretch stretchOf(const std::map<ControlId, GridStretch>& all, ControlId container) {
    const auto it = all.find(container);
    // A container with no control in its grid still gets one row, and that row stretches.
    return it != all.end() ? it->second : GridStretch{{1}};
}

// Each grid gets one spare row after its last used one, and a 1 marks a row that takes extra
// height. Two plain controls below each other give 0, 0, 1, so the spare row keeps them together
// at the top; if the second is a list the result is 0, 1, 0.
std::map<ControlId, GridStretch> gridStretches(const Window& w) {
    const std::vector<Cell> cells = gridCells(w);
    const Growth growth(w);
    std::vector<ControlId> inGrids;
    std::map<ControlId, GridStretch> out;
    for (ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        if (!inGrid(w, id)) {
            continue;
        }
        inGrids.push_back(id);
        const Cell& cell = cells[static_cast<size_t>(id - 1)];
        std::vector<int>& rows = out[gridOf(w, id)].rows;
        // Rows only ever grow here, since a later control may stand higher than one already
        // counted.
        rows.resize(std::max(rows.size(), static_cast<size_t>(cell.row + cell.rowSpan) + 1), 0);
    }
    std::map<ControlId, bool> anyTall;
    for (const ControlId id : inGrids) {
        if (growth.tall(id) && !w.control(id).hidden) {
            // The row where it ends: rows it shares with controls beside it above stay
            // together.
            const Cell& cell = cells[static_cast<size_t>(id - 1)];
            const ControlId container = gridOf(w, id);
            out[container].rows[static_cast<size_t>(cell.row + cell.rowSpan - 1)] = 1;
            anyTall[container] = true;
        }
    }
    for (auto& [container, g] : out) {
        // The spare row takes the extra height only where no visible control can use it.
        g.rows.back() = anyTall[container] ? 0 : 1;
    }
    return out;
}

// Finds the last row of the window's own grid if it holds just buttons and one-line texts, with at
// least one button. Hidden controls count like the others, and a frame has no such row.
int buttonRow(const Window& w) {
    if (w.frame()) {
        return kNoButtonRow;
    }
    const std::vector<Cell> cells = gridCells(w);
    std::vector<ControlId> own;
    int last = -1;
    for (ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        if (inGrid(w, id) && gridOf(w, id) == kWindowGrid) {
            own.push_back(id);
            const Cell& cell = cells[static_cast<size_t>(id - 1)];
            last = std::max(last, cell.row + cell.rowSpan - 1);
        }
    }
    // A button row closes off something above it, so a window with a single row, or none, has no
    // button row.
    if (last < 1) {
        return kNoButtonRow;
    }
    bool button = false;
    for (const ControlId id : own) {
        const Cell& cell = cells[static_cast<size_t>(id - 1)];
        if (cell.row + cell.rowSpan - 1 != last) {
            continue;
        }
        const ControlKind k = w.kind(id);
        const bool oneLine = k == ControlKind::Prompt || k == ControlKind::String;
        // A control reaching down from an earlier row spoils the row as well: a list over rows 0
        // and 1 beside a button in row 1 leaves no button row.
        if (cell.row != last || (k != ControlKind::Button && !oneLine)) {
            return kNoButtonRow;
        }
        button = button || k == ControlKind::Button;
    }
    return button ? last : kNoButtonRow;
}

// Sample texts for a field to be measured with, the widest of which sets its width. The result is
// empty for a control that is no entry or spin box, or whose picture is not a number, date or
// time.
std::vector<std::string> widestTexts(const Control& c) {
    const std::optional<rt::Picture> p = pictureOf(c);
    if (!p) {
        return {};
    }
    std::vector<std::string> out;
    switch (p->kind()) {
        case rt::Picture::Kind::Number:
            // A digit stands for each character of the picture, so the places of commas and the
            // point are counted at full digit width.
            out.push_back(std::string(static_cast<size_t>(p->width()), '0'));
            break;
        case rt::Picture::Kind::Date:
            // Months differ in width where the picture names them.
            for (int32_t month = 1; month <= 12; ++month) {
                out.push_back(p->format(rt::date(month, 28, 2088)));
            }
            break;
        case rt::Picture::Kind::Time:
            // The hours cover both halves of the day and one- and two-digit hours on a twelve-hour
            // clock, since 22 may be shown as 10.
            for (const int32_t t : {timeOfDay(10, 58, 58), timeOfDay(12, 58, 58),
                                    timeOfDay(22, 58, 58), timeOfDay(23, 58, 58)}) {
                out.push_back(p->format(t));
            }
            break;
    }
    // Pictures that leave out the part that varies give the same text several times; each is
    // measured once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The width of a text picture, held to kMostCharacters so that a long text does not ask for an
// endless field; 0 when the picture sets no width.
int roomInCharacters(const Control& c) {
    if (c.kind != ControlKind::Entry && c.kind != ControlKind::Spin) {
        return 0;
    }
    return static_cast<int>(
        std::min<size_t>(textPictureWidth(c.picture).value_or(0), kMostCharacters));
}

namespace {

// Captions to a row, each row filled while the next caption fits within `limit`.
std::vector<int> rowsWithin(const std::vector<int>& widths, int limit) {
    std::vector<int> rows;
    int used = 0;
    for (const int w : widths) {
        // The first caption opens a row even when it is wider than the limit, so no row is empty
        // and an overlong caption stands alone.
        if (rows.empty() || used + w > limit) {
            rows.push_back(0);
            used = 0;
        }
        ++rows.back();
        used += w;
    }
    return rows;
}

}  // namespace

// Evens out the rows of a tab strip without adding one. Widths 50, 40, 30 and 20 in a room of 125
// would fill as 3 and 1; the narrowest limit that still needs two rows is 90, which gives 2 and 2.
std::vector<int> stripRows(const std::vector<int>& widths, int room) {
    const std::vector<int> filled = rowsWithin(widths, room);
    // The narrowest limit that needs no more rows than filling each row up to the room does.
    int low = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    // A caption wider than the room raises the upper limit to its own width. Throughout the
    // search, high is a limit that needs no more rows than the plain filling, so its rows can be
    // returned at the end.
    int high = std::max(low, room);
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (rowsWithin(widths, mid).size() <= filled.size()) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return rowsWithin(widths, high);
}

Fit fit(Size wanted, Size minimum, Size available) {
    // The wanted size is raised to the minimum and then cut to the room, and the minimum is cut
    // too, so that it never asks for more than there is. Wanting 100 with a minimum of 150 in a
    // room of 120 gives 120 for both, and that direction scrolls.
    const auto axis = [](int want, int least, int room) {
        const int smallest = std::min(least, room);
        return std::pair{std::min(std::max(want, smallest), room), smallest};
    };
    const auto [width, minWidth] = axis(wanted.width, minimum.width, available.width);
    const auto [height, minHeight] = axis(wanted.height, minimum.height, available.height);
    return Fit{.size = {width, height},
               .minimum = {minWidth, minHeight},
               .scrollsAcross = minimum.width > available.width,
               .scrollsDown = minimum.height > available.height};
}

namespace {

// Where a child stands in its container: grid cells, or dialog units for one placed there.
struct Box {
    ControlId id;
    int left;
    int top;
    int right;
    int bottom;
};

// Declared ahead because readBands and readBoxes call each other, down to boxes that no longer
// split.
void readBoxes(std::vector<Box> boxes, std::vector<ControlId>& out);

// Splits the boxes into bands along one direction where no box reaches from one band into
// the next; false when they form one band.
bool readBands(std::vector<Box>& boxes, bool rows, std::vector<ControlId>& out) {
    const auto start = [rows](const Box& b) { return rows ? b.top : b.left; };
    const auto end = [rows](const Box& b) { return rows ? b.bottom : b.right; };
    std::stable_sort(boxes.begin(), boxes.end(),
                     [&](const Box& a, const Box& b) { return start(a) < start(b); });
    std::vector<std::vector<Box>> bands;
    int reach = 0;
    for (const Box& b : boxes) {
        // The end of a box is exclusive, so boxes that only touch fall into separate bands. Rows
        // 0-1, 0-2 and 1-2 form one band because the second bridges the others; a box starting at
        // 2 opens the next.
        if (bands.empty() || start(b) >= reach) {
            bands.emplace_back();
            reach = end(b);
        } else {
            reach = std::max(reach, end(b));
        }
        bands.back().push_back(b);
    }
    if (bands.size() < 2) {
        return false;
    }
    for (std::vector<Box>& band : bands) {
        readBoxes(std::move(band), out);
    }
    return true;
}

void readBoxes(std::vector<Box> boxes, std::vector<ControlId>& out) {
    // Rows are tried before columns. With A over two rows at the left and B above C at the right,
    // no row splits off, but the columns do: the order is A, B, C.
    if (boxes.size() > 1 && (readBands(boxes, true, out) || readBands(boxes, false, out))) {
        return;
    }
    // Boxes that interlock in both directions are read by their top edge, then from the left.
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    for (const Box& b : boxes) {
        out.push_back(b.id);
    }
}

// Appends what the container holds, each control followed at once by its own contents. A hidden
// container is skipped together with all inside it, since the walk never enters it.
void readContainer(const Window& w, ControlId container, std::vector<ControlId>& out) {
    std::vector<ControlId> unplaced;
    std::vector<Box> cells;
    std::vector<Box> placed;
    for (ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        const Control& c = w.control(id);
        // What is hidden takes no stop, and no room that would keep the rest from its rows.
        if (c.parent != container || c.hidden) {
            continue;
        }
        if (inGrid(w, id)) {
            const Cell cell = gridCell(w, id);
            cells.push_back({id, cell.column, cell.row, cell.column + std::max(1, cell.columnSpan),
                             cell.row + std::max(1, cell.rowSpan)});
        } else if (c.rect.placed() && c.kind != ControlKind::Tab) {
            // A size left open counts as one unit, so that the box still covers something when
            // bands are formed.
            const int width = c.rect.width == kAuto ? 1 : std::max(1, c.rect.width);
            const int height = c.rect.height == kAuto ? 1 : std::max(1, c.rect.height);
            placed.push_back({id, c.rect.x, c.rect.y, c.rect.x + width, c.rect.y + height});
        } else {
            unplaced.push_back(id);
        }
    }
    // Controls without a cell or position come first, then the grid, then those placed by hand.
    std::vector<ControlId> order = unplaced;
    readBoxes(std::move(cells), order);
    readBoxes(std::move(placed), order);
    for (const ControlId id : order) {
        out.push_back(id);
        readContainer(w, id, out);
    }
}

}  // namespace

// The list holds prompts and containers along with the fields; hidden controls are left out.
std::vector<ControlId> tabOrder(const Window& w) {
    std::vector<ControlId> out;
    out.reserve(w.count());
    readContainer(w, kNoControl, out);
    return out;
}

bool takesNarrowForm(const Window& w, int availableWidth) {
    const NarrowForm& form = w.narrowForm();
    // True only for the change itself: a window already narrow, or one with no moves to make,
    // answers false, and a width equal to the limit keeps the wide form.
    return !w.narrow() && !form.moves.empty() && availableWidth < form.below;
}

}  // namespace qm::win::layout
