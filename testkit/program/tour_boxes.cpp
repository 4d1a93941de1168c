#include "testkit/program/tour_boxes.hpp"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace qm::program {

BoxShowTimes::BoxShowTimes() {
    clock_.start();
    qApp->installEventFilter(this);
}

BoxShowTimes::~BoxShowTimes() {
    qApp->removeEventFilter(this);
}

qint64 BoxShowTimes::sinceShown(const QWidget* box) const {
    const auto it = shownAt_.find(box);
    return it == shownAt_.end() ? -1 : clock_.elapsed() - it->second;
}

bool BoxShowTimes::eventFilter(QObject* watched, QEvent* event) {
    // The show event comes as the box is asked to show, before its own loop runs: the time
    // from it on is the time the user looks at it.
    if (event->type() == QEvent::Show) {
        if (const auto* dialog = qobject_cast<const QDialog*>(watched);
            dialog != nullptr && dialog->isWindow()) {
            shownAt_[watched] = clock_.elapsed();
        }
    } else if (event->type() == QEvent::Destroy) {
        shownAt_.erase(watched);
    }
    return false;
}

}  // namespace qm::program
