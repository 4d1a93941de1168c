#pragma once
// One QApplication for the test program: off screen unless a display is given. It is made on
// first use and ends with the test program's environment, before the exit handlers run (a
// QApplication left to them outlives parts of Qt it still needs).

#include <QApplication>

namespace qm::testkit {

QApplication& qtApp();

}  // namespace qm::testkit
