#pragma once
// One QApplication for the test program: off screen unless a display is given. It is made on
// first use and ends with the test program's environment, before the exit handlers run (a
// QApplication left to them outlives parts of Qt it still needs).

#include <QApplication>
#include <QPointF>

class QWidget;

namespace qm::testkit {

QApplication& qtApp();

// A left click at `at` (in w's coordinates): a press and a release sent to w as the desktop
// sends them. Focus is not given: a synthesised press takes none, where a real one may.
void leftClick(QWidget* w, QPointF at);

}  // namespace qm::testkit
