// Drawn areas: filled panels, boxes with an outline, and lines.

#include "platform/qtui/src/adapter.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::Prop;

namespace {

// applyAll sends Fill but never LineColour, so Fill has to count for both colours, even for a
// line, which has no fill.
bool isColourProp(Prop p) {
    return p == Prop::Fill || p == Prop::LineColour;
}

Made makeArea(Shown&, ControlId, QWidget* host) {
    return {new AreaWidget(host)};
}

bool applyArea(Shown& s, ControlId id, QWidget* w, Prop prop) {
    // False hands the property on to applyCommon, which deals with hiding, font, tip and the like.
    if (!isColourProp(prop)) {
        return false;
    }
    const win::Control& c = s.c(id);
    // Both colours are read afresh whichever one changed, so the order of the two properties
    // doesn't matter.
    static_cast<AreaWidget*>(w)->setColours(qcolour(c.fill, w->palette()),
                                            qcolour(c.lineColour, w->palette()));
    return true;
}

Made makeLine(Shown&, ControlId, QWidget* host) {
    return {new LineWidget(host)};
}

bool applyLine(Shown& s, ControlId id, QWidget* w, Prop prop) {
    if (!isColourProp(prop)) {
        return false;
    }
    const QColor lc = qcolour(s.c(id).lineColour, w->palette());
    // A colour that comes out invalid is drawn black here, whereas an area is handed its colours
    // unchecked.
    static_cast<LineWidget*>(w)->setColour(lc.isValid() ? lc : QColor(Qt::black));
    return true;
}

}  // namespace

constinit const Adapter kPanelAdapter{
    .kind = win::ControlKind::Panel, .make = makeArea, .apply = applyArea};
constinit const Adapter kBoxAdapter{
    .kind = win::ControlKind::Box, .make = makeArea, .apply = applyArea};
constinit const Adapter kLineAdapter{
    .kind = win::ControlKind::Line, .make = makeLine, .apply = applyLine};

}  // namespace qm::qtui::detail
