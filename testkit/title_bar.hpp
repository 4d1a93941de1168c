#pragma once
// Whether a child window's title bar inside its frame has room for its whole caption, measured
// in bold (the wider of the faces a title bar may use) against the label room the style gives
// the title bar beside its buttons.

class QMdiSubWindow;

namespace qm::testkit {

bool titleBarHoldsCaption(const QMdiSubWindow& sub);

}  // namespace qm::testkit
