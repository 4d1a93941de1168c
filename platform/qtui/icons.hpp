#pragma once
// Icons of our own drawing, painted at run time and found by name. A name may carry a folder
// and an extension ("Classes\Calendar\Left2.gif" finds "left2"); case does not count.

#include <QIcon>
#include <functional>
#include <string_view>

class QPainter;

namespace qm::qtui {

// Paints an icon into a square of the given side, in device pixels.
using IconPainter = std::function<void(QPainter& painter, int side)>;

// The icon of that name, or a null icon when none is known.
QIcon icon(std::string_view name);

}  // namespace qm::qtui
