#pragma once
// The window model shown with Qt widgets. A control with coordinates stands at its place in
// dialog units (window coordinates, as the window's table gives them); a control without
// them goes into its container's grid at its Cell, so a window whose layout is ours to design
// keeps it in its own declarative table. Everything here runs on the GUI thread; events may
// be posted to a window from any thread.

#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/ui.hpp"

class QWidget;
class QAction;

namespace qm::qtui {

namespace detail {
class MapKeeper;
}

class QtUi final : public win::Ui {
  public:
    // Needs a QApplication.
    QtUi();
    ~QtUi() override;
    QtUi(const QtUi&) = delete;
    QtUi& operator=(const QtUi&) = delete;

    void opened(win::Window& w) override;
    void closed(win::Window& w) override;
    void changed(win::Window& w, win::ControlId id, win::Prop prop) override;
    void added(win::Window& w, win::ControlId id) override;
    void eventBegins(win::Window& w) override;
    void eventEnds(win::Window& w) override;
    void wait(win::Window& w) override;
    void wake(win::Window& w) override;
    void setCursor(win::Cursor c) override;
    win::Cursor cursor() const override { return cursor_; }

    // Windows shown now, front last.
    std::vector<win::Window*> windows() const;
    // The top-level widget of a window, and the widget (or menu action) of a control.
    QWidget* topWidget(const win::Window& w) const;
    QWidget* widget(const win::Window& w, win::Ref control) const;
    QAction* action(const win::Window& w, win::Ref control) const;
    // A text of several lines as it stands painted: its lines, and whether they scroll
    // within the control. Nothing for a control of another kind.
    struct TextLines {
        std::vector<std::string> lines;
        bool scrolls = false;
    };
    std::optional<TextLines> shownLines(const win::Window& w, win::Ref control) const;
    // The sizes of the windows' pages are kept in this file, so that a window opened again
    // shows first with only its front pages made and makes the others after its first paint.
    // None kept (every page made before the first paint) unless given.
    void keepPageSizes(std::string path);
    // Pixels per dialog unit across and down, for the window's font.
    std::pair<double, double> dialogUnit(const win::Window& w) const;
    // What handlers in hand have hidden or shown so far goes to the widgets now, before a
    // dialog stands over the windows.
    void showHeldChanges();

    struct Shown;

  private:
    Shown* find(const win::Window* w) const;

    std::vector<std::unique_ptr<Shown>> shown_;
    std::unique_ptr<QObject> dispatcher_;  // lives on the GUI thread, runs wake-ups there
    std::unique_ptr<detail::MapKeeper> keeper_;
    QMetaObject::Connection focusConnection_;
    win::Cursor cursor_ = win::Cursor::Normal;
    std::string pageSizePath_;
};

}  // namespace qm::qtui
