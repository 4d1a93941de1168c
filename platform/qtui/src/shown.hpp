#pragma once
// Inside the Qt backend: what it keeps for each shown window, and the helpers that every
// control adapter uses (colours, fonts, keys, the containers a control goes into).

#include <QAction>
#include <QEventLoop>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/qtui/qt_ui.hpp"
#include "platform/qtui/src/tab_sheet.hpp"
#include "platform/qtui/src/widgets.hpp"
#include "platform/window/layout_rules.hpp"
#include "platform/window/window.hpp"

class QGridLayout;
class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace qm::qtui {

class TopWidget;

namespace detail {
class MapKeeper;
}

struct QtUi::Shown {
    QtUi* ui = nullptr;
    win::Window* window = nullptr;
    TopWidget* top = nullptr;
    detail::ContentArea* body = nullptr;  // under the menu bar and toolbars, scrolls content
    QWidget* content = nullptr;
    // The window's row of dialog buttons, under the content and outside the area that scrolls,
    // and which row of the window's grid it holds; none when the window keeps none apart.
    QWidget* foot = nullptr;
    int footRow = win::layout::kNoButtonRow;
    int footSpare = 0;  // the foot's column that takes its spare width, before its first button
    QMenuBar* menuBar = nullptr;
    QMdiArea* mdi = nullptr;                 // a frame's area, that holds its child windows
    QMdiSubWindow* sub = nullptr;            // a child window's place in its frame's area
    bool ownIcon = false;                    // an icon of the window's own, not the program's
    std::vector<QPointer<QWidget>> widgets;  // by control number - 1
    std::vector<QPointer<QAction>> actions;  // menus and their items
    std::map<win::ControlId, QShortcut*> shortcuts;
    std::map<win::ControlId, detail::ListModel*> models;
    std::map<win::ControlId, QPointer<QAction>> toolActions;  // what a toolbar holds
    QTimer* timer = nullptr;
    QEventLoop* loop = nullptr;
    double du = 1;
    double dv = 1;
    int applying = 0;  // programmatic changes under way: the widgets' signals are not the user's
    // The field whose Enter has just accepted (or refused) what was typed: the key goes on to
    // the window, which must not accept the field a second time.
    win::ControlId entered = win::kNoControl;
    bool allowClose = false;
    bool layoutQueued = false;
    // The controls in the order Tab goes through them; empty until asked for.
    std::vector<win::ControlId> tabOrder;
    // The grid cells of all controls while the window's widgets are first made (the table
    // does not change meanwhile); empty after.
    std::vector<win::Cell> cells;
    // Events of the window being handled now, and the controls hidden or shown meanwhile,
    // each with whether its widget is hidden: a handler that hides a group and shows it
    // again costs the window no new layout.
    int handling = 0;
    std::map<win::ControlId, bool> heldHidden;
    // The lists whose rows changed meanwhile: their columns are fitted once.
    std::set<win::ControlId> unfitted;
    // The client size the model asked for (none: the content's own), and whether the model
    // placed the window; the window is fitted again once its procedure has set it up.
    std::optional<QSize> askedClient;
    bool askedPlace = false;
    // Where the layer asked the window's frame to stand, in the desktop's pixels, until the
    // desktop has framed the window there, and the watch that waits for the frame.
    std::optional<QPoint> askedAt;
    QTimer* framing = nullptr;
    // The window's last size that this layer gave it, and the client size the user gave it by
    // resizing it through the desktop (none: it has the size the layer fitted to its content).
    QSize laidSize;
    std::optional<QSize> userClient;
    // What keeps the window on the screen whatever its window manager did with it.
    detail::MapKeeper* keeper = nullptr;
    bool settled = false;
    // The caption each control shows with its Alt letter marked (by id - 1), from the
    // window's Mnemonics; empty before the window is built.
    std::vector<std::string> markedCaptions;
    // Where the hints of the window's pages are kept (empty: nowhere), the signature they are
    // kept under and what was kept for it when the window opened.
    std::string pageSizePath;
    std::string pageSignature;
    std::optional<detail::PageHintMap> keptPages;
    // The pages whose controls are not made yet, each with those controls in table order, and
    // for each control the page that holds it while it is not made (none: made). They are made
    // after the window's first paint, or at once when something needs them.
    std::map<win::ControlId, std::vector<win::ControlId>> unmade;
    std::vector<win::ControlId> unmadeIn;
    // The pages' hints have been noted since the window opened.
    bool pagesNoted = false;

    QWidget* at(win::ControlId id) const {
        return id >= 1 && static_cast<size_t>(id) <= widgets.size()
                   ? widgets[static_cast<size_t>(id - 1)].data()
                   : nullptr;
    }
    QAction* actionAt(win::ControlId id) const {
        return id >= 1 && static_cast<size_t>(id) <= actions.size()
                   ? actions[static_cast<size_t>(id - 1)].data()
                   : nullptr;
    }
    const win::Control& c(win::ControlId id) const { return window->control(id); }
    // The user's signals count only while the backend is not changing the widgets itself.
    bool users() const { return applying == 0; }
    // What the desktop moves, shows and raises: the child's place in its frame, else the
    // window's own widget.
    QWidget* outer() const;
};

// The window's own widget: its close box, keys, activation and moves go to the model.
class TopWidget final : public QWidget {
  public:
    TopWidget(QtUi::Shown* s, QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f), s_(s) {}
    QtUi::Shown& shown() const { return *s_; }

    // The model takes the place the user gave the window.
    void reportPlace();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    QtUi::Shown* s_;
};

namespace detail {

using Shown = QtUi::Shown;

struct Applying {
    explicit Applying(Shown& s) : s_(s) { ++s_.applying; }
    ~Applying() { --s_.applying; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;
    Shown& s_;
};

// ---- Conversions ----------------------------------------------------------------------
QColor qcolour(win::Colour c, const QPalette& pal);
QFont qfont(const win::Font& f, const QFont& base);
win::Key fromQt(const QKeyEvent& e);
QKeySequence sequence(win::Key k);
// A caption as a widget that underlines mnemonics takes it: only "&" before a letter or digit
// marks one; any other "&" ("Keys & IDs") shows as itself, as does "&&".
QString caption(const std::string& text);
// A prompt without a field to name shows its text without the mnemonic mark ("&&" is "&").
QString withoutMnemonic(const std::string& text);
// The letter a caption's mnemonic marks, upper-cased ("&Check": C), or none.
QChar mnemonicOf(const std::string& text);
// A control's caption as its widget takes it, with the Alt letter it takes in the window.
QString captionOf(const Shown& s, win::ControlId id);
// The captions of the window's controls with their Alt letters marked.
std::vector<std::string> markedCaptionsOf(const win::Window& w);
// The window's letters are shared out again after a caption changed: the controls whose
// letter moved show their captions anew.
void shareLetters(Shown& s);
void setForeground(QWidget* w, QColor c);
void setBackground(QWidget* w, QColor c);

// ---- Containers -----------------------------------------------------------------------
// The widget that holds the children of a control (the window's content for none).
QWidget* hostOf(Shown& s, win::ControlId parent);
// The grid of a container, made on first use; null when it has a layout of another kind.
QGridLayout* gridOf(QWidget* host);
// The gap a grid keeps between its rows in that container's font.
int rowGap(const QWidget* host);
QMenuBar* menuBarOf(Shown& s);
// The widget Tab (forward) or Shift+Tab takes the keyboard to from the one that has it, in the
// order of the layout rules; null when the keyboard is in none of the window's controls.
QWidget* nextInTabOrder(Shown& s, bool forward);
// The widget of the first stop of Tab within a container (a group's chosen radio for its
// radios); null when nothing in it takes the keyboard.
QWidget* firstStopIn(Shown& s, win::ControlId container);
// A key the window takes before the field with the focus sees it (a default button's Enter)
// first ends what the user typed there, as the field's own Enter would: accepted or refused.
void endTyping(Shown& s);
// Lays the placed controls out again once the changes in hand are done.
void layoutSoon(Shown& s);

// ---- Pages made after the first paint (pages.cpp) ---------------------------------------
// Which pages of the window wait to be made: those not in front whose hints were kept for the
// window as it opens now. Before its widgets are made.
void planPages(Shown& s);
// Whether a control waits with its page.
bool unmade(const Shown& s, win::ControlId id);
// The pages that wait ask for their kept sizes. After the widgets are made.
void holdPages(Shown& s);
// Makes the page that holds a control, if it waits (a control of the page, or the page's tab).
void makePageOf(Shown& s, win::ControlId id);
// A page that came to the front of its sheet: made if it waits and is the one the window
// shows, or the user chose it.
void makeFrontPage(Shown& s, win::ControlId tab, bool byUser);
// Once the window is first painted (or a moment after it opened, if it is not painted), the
// pages that wait are made, and the pages' hints are noted for the next opening.
void afterFirstPaint(Shown& s);
// The hints of the pages as the shown window has them are kept for its next opening, where
// they changed; once per opening.
void notePages(Shown& s);
// Makes the pages that wait once the window is first painted. After the window is shown.
void watchFirstPaint(Shown& s);
// Prompts name the field that follows them: their mnemonic moves the focus there.
void setBuddies(Shown& s);

// ---- Fitting (fitting.cpp) -------------------------------------------------------------
// The room the screen of a widget has for windows.
QRect availableArea(const QWidget* w);
// The width a window's title bar needs for its caption whole beside its own buttons.
int captionRoom(const QWidget* top);
// The frame the window manager puts round a window: as it stands once shown, else an
// estimate from the style's title bar.
QSize frameOf(const QWidget* top);
// The most room a child window can have in its frame's area: the area as it is, and what the
// frame can still grow by on its screen.
QSize roomInFrame(const QMdiSubWindow& child);
// A child window stands within its frame's area, moved back as far as it reaches beyond it
// (the frame's area shows no scroll bars: what lies beyond is out of the user's reach).
void keepInFrame(QMdiSubWindow& child);
// The frame's area grows (within the screen) so that a child window that opens in it fits;
// where the screen ends first, the child moves back into the area (keepInFrame).
void makeRoomFor(QMdiSubWindow& child);
// A child window that made its frame grow is closing: the frame goes back to the size it had
// before, and makes room again for the children that stay (which may need some of it).
void giveRoomBack(QMdiSubWindow& child);
// A shown window whose content outgrew it (controls a routine showed) grows to what it asks,
// as far as its screen allows.
void growToContent(QWidget* top);
// Row stretch, natural heights and entry widths by the model's layout rules.
void applyGrowth(Shown& s);
// A text of a fixed height in a box of lines takes the height of its lines, at most `room`
// pixels, and its box keeps what it leaves empty under its last line: true for such a text,
// false for a control that keeps its fixed height.
bool holdLinesOfBox(Shown& s, win::ControlId id, QWidget* widget, int room);
// Sizes the window as asked (the client area under menu bar and toolbars, in pixels) or to
// its content, within the room its screen has; what does not fit scrolls.
void fitWindow(Shown& s, std::optional<QSize> client);
// A shown window stays within its screen's available area, frame and all.
void keepOnScreen(Shown& s);
// Centres a window that the model did not place over the window it stands over, or on its
// screen.
void centre(Shown& s);
// The desktop's pixels to each of the window's (two at twice the scale), and a place of the
// window's pixels in the desktop's.
qreal pixelRatio(const Shown& s);
QPoint desktopPixels(const Shown& s, QPointF at);
// Puts a window's frame (title bar and border included) with its top left corner at a pixel
// of the desktop's, whether or not the desktop has framed the window yet, and keeps asking for
// that place until the window stands framed there; a child window in its frame's area at the
// window's pixel that covers it. Every move of a window goes through here.
void placeFrameAtPixel(Shown& s, QPoint pixel);
// The same at a place in the window's pixels.
void placeFrame(Shown& s, QPoint at);
// A window being placed asks for its frame's place again after its size changed: a resize
// tells the desktop where the client area is as Qt knows it, which until the window manager
// has framed the window is where the frame was asked to stand, and a window manager that
// takes the request after it framed the window would put the client there, the frame a title
// bar higher.
void keepAskedPlace(Shown& s);
// Where the window's frame stands in the desktop's pixels, as the model keeps it: while the
// window is on its way to the place asked for, that place.
QPoint framePixel(const Shown& s);
// Once the desktop has framed a shown window (some time after it was mapped, and only then is
// it known where the frame stands), the frame goes where the layer asked it to stand, and the
// whole frame within the screen.
void watchFraming(Shown& s);

// The widgets take the visibility of every control held while an event was handled, where
// it ended otherwise than their own.
void showHeld(Shown& s);
// The same for one control and the controls that hold it (a control that takes the focus).
void showHeldAround(Shown& s, win::ControlId id);
// The columns of the lists whose rows changed while events were handled fit their texts.
void fitHeldColumns(Shown& s);

// The radios of an option show its choice.
void resyncOption(Shown& s, win::ControlId option);

// ---- Properties shown the same way for every kind of widget ---------------------------
// The properties that change what a control shows as its text or value.
inline bool showsValue(win::Prop p) {
    return p == win::Prop::Text || p == win::Prop::Value || p == win::Prop::Picture ||
           p == win::Prop::Range;
}
void applyCommon(Shown& s, win::ControlId id, QWidget* w, win::Prop prop);
void applyShortcut(Shown& s, win::ControlId id);
// Shows a property of any control through its kind's adapter.
void apply(Shown& s, win::ControlId id, win::Prop prop);
// Makes the widget of a control, puts it in its container and connects its signals.
void build(Shown& s, win::ControlId id);
void applyAll(Shown& s, win::ControlId id);

}  // namespace detail
}  // namespace qm::qtui
