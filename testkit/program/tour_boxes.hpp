#pragma once
// A look of the desktop tour at the boxes a program shows: each is painted within a second of
// its showing, as the user meets it. A box shown while the program goes on with other work on
// the window thread (a connection, a printing system's answer) stays black on the screen for
// as long as that work lasts.
//
//   BoxShowTimes shown;                 // before the program shows its first box
//   ... once the box is painted:
//   if (shown.sinceShown(box) > kBoxPaintedWithinMs) { fault(...); }
//
// GUI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <map>

class QWidget;

namespace qm::program {

// How soon after its showing a box is painted on the screen.
inline constexpr qint64 kBoxPaintedWithinMs = 1000;

// When each dialog and message box of the application was shown.
class BoxShowTimes final : public QObject {
  public:
    BoxShowTimes();
    ~BoxShowTimes() override;
    BoxShowTimes(const BoxShowTimes&) = delete;
    BoxShowTimes& operator=(const BoxShowTimes&) = delete;

    // Milliseconds since the box was last shown; -1 when it was never seen shown.
    qint64 sinceShown(const QWidget* box) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QElapsedTimer clock_;
    std::map<const QObject*, qint64> shownAt_;
};

}  // namespace qm::program
