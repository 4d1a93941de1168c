#include "testkit/program/desktop_tour.hpp"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "platform/window/pictures.hpp"
#include "platform/window/user.hpp"
#include "switchboard/switchboard.h"
#include "testkit/program/tour_drop_lists.hpp"
#include "testkit/program/tour_letters.hpp"
#include "testkit/program/tour_texts.hpp"

namespace qm::program {

namespace {

constexpr int32_t kShowSignal = 201;
// The share of a window's pixels that must be on the screen as the window draws them: a
// blinking text cursor or a focus frame drawn a moment later may differ, a window that was
// never painted differs nearly everywhere.
constexpr double kPaintedShare = 0.97;
// How often the tour looks for a message box: one it expects (a print's) is answered, one it
// does not is a fault.
constexpr int kBoxWatchMs = 200;
// QLineEdit keeps this many pixels free on each side of its text.
constexpr int kLineEditMargin = 2;
// The screen on which a main window's content must show without scrolling.
constexpr QSize kLaptopScreen(1366, 768);
// The smallest screen on which every other window shows without scrolling, but those the
// README names as too large for it.
constexpr QSize kSmallScreen(1024, 768);

// At the desktop's normal scale on a screen of 1366x768 or more a main window needs no
// scrolling, nor a tab strip scroll arrows; a smaller screen or a larger scale may need them.
bool atNormalScaleOn(const QWidget* top, QSize smallest) {
    const QRect screen = top->screen()->geometry();
    return screen.width() >= smallest.width() && screen.height() >= smallest.height() &&
           top->devicePixelRatioF() <= 1;
}

bool atNormalScaleOnALaptop(const QWidget* top) {
    return atNormalScaleOn(top, kLaptopScreen);
}

std::string sizeText(QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// Where the window stands on the screen with its frame; a child window of a frame (an MDI
// child) stands inside its frame's window.
QRect placeOf(const QWidget* top) {
    return top->isWindow() ? top->frameGeometry()
                           : QRect(top->mapToGlobal(QPoint(0, 0)), top->size());
}

std::string windowName(const std::string& caption, const QWidget* top) {
    return "window '" + caption + "' (" + sizeText(placeOf(top).size()) + ")";
}

void pumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

QImage asRgb(const QImage& i) {
    return i.convertToFormat(QImage::Format_RGB32);
}

size_t colourCount(const QImage& i, size_t enough) {
    std::set<QRgb> colours;
    for (int y = 0; y < i.height() && colours.size() < enough; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(i.constScanLine(y));
        colours.insert(line, line + i.width());
    }
    return colours.size();
}

double sameShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) {
        return 0;
    }
    size_t same = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            same += (la[x] & 0xFFFFFF) == (lb[x] & 0xFFFFFF) ? 1 : 0;
        }
    }
    return static_cast<double>(same) / (static_cast<double>(a.width()) * a.height());
}

bool mapped(const QWidget* top) {
    const QWindow* handle = top->window()->windowHandle();
    return handle != nullptr && handle->isExposed() && top->isVisible();
}

QImage onScreen(QWidget* top) {
    if (top->isWindow()) {
        return asRgb(top->screen()->grabWindow(top->winId()).toImage());
    }
    const QPoint at = top->mapTo(top->window(), QPoint(0, 0));
    return asRgb(
        top->screen()
            ->grabWindow(top->window()->winId(), at.x(), at.y(), top->width(), top->height())
            .toImage());
}

// The pixels a line edit has for its text.
int textRoom(const QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->contentsRect();
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    return r.width() - m.left() - m.right() - 2 * kLineEditMargin;
}

// The width a closed drop list has for the text of its choice.
int choiceRoom(const QComboBox* c) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    return c->style()
        ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c)
        .width();
}

QLineEdit* lineEditOf(QWidget* widget) {
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        return e;
    }
    return widget != nullptr ? widget->findChild<QLineEdit*>() : nullptr;
}

std::vector<std::string> numberTexts(const rt::Picture& p, double low, double high) {
    if (low < high) {
        return {p.format(low), p.format(high)};
    }
    std::vector<std::string> out;
    for (int digits = 15; digits >= 1; --digits) {
        const double nines = std::pow(10.0, digits) - 1;
        const std::string text = p.format(nines);
        if (text.find('#') == std::string::npos) {
            out.push_back(text);
            const std::string negative = p.format(-nines);
            if (negative.find('#') == std::string::npos) {
                out.push_back(negative);
            }
            break;
        }
    }
    return out;
}

std::vector<std::string> dateTexts(const rt::Picture& p) {
    std::vector<std::string> out;
    for (int month = 1; month <= 12; ++month) {
        out.push_back(p.format(rt::date(month, 28, 2022)));
    }
    return out;
}

std::vector<std::string> timeTexts(const rt::Picture& p) {
    // Hundredths of a second after midnight, plus one: 12:59 and 23:59:59.
    return {p.format(12 * 360000 + 59 * 6000 + 1), p.format(23 * 360000 + 59 * 6000 + 5901)};
}

// The pixels a button has for its caption, and the pixels the caption (and its icon) needs.
std::pair<int, int> captionRoom(const QAbstractButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = b->rect();
    opt.text = b->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(b) != nullptr) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(b) != nullptr) {
        contents = QStyle::SE_RadioButtonContents;
    }
    const int room = b->style()->subElementRect(contents, &opt, b).width();
    int needs = b->fontMetrics().horizontalAdvance(readText(b->text()));
    if (!b->icon().isNull()) {
        needs += b->iconSize().width() + 4;
    }
    return {room, needs};
}

// The same for a fixed text: the width of its longest line, or, wrapped, the height of all.
std::pair<int, int> captionRoom(const QLabel* l) {
    if (l->wordWrap()) {
        return {l->height(), l->heightForWidth(l->width())};
    }
    const QRect r = l->contentsRect().marginsRemoved(
        QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
    // A label with a buddy underlines its mnemonic instead of showing the '&'.
    const QString shown = l->buddy() != nullptr ? readText(l->text()) : l->text();
    int needs = 0;
    for (const QString& line : shown.split('\n')) {
        needs = std::max(needs, l->fontMetrics().horizontalAdvance(line));
    }
    return {r.width() - std::max(l->indent(), 0), needs};
}

// The kinds of control the keyboard must reach, and those that carry a caption of their own.
bool takesInput(win::ControlKind k) {
    using K = win::ControlKind;
    return k == K::Entry || k == K::Spin || k == K::Check || k == K::Radio || k == K::Button ||
           k == K::List || k == K::DropList;
}

bool hasCaption(win::ControlKind k) {
    using K = win::ControlKind;
    return k == K::Prompt || k == K::Check || k == K::Radio || k == K::Button;
}

// The widget that has the keyboard in the window (its focus widget also while the window is
// not the active one).
QWidget* keyboardIn(QWidget* top) {
    return top->window()->focusWidget();
}

// The focus comes into a widget (and an entry selects its text) only in the active window:
// the window is made the active one, as the window a user types into is, before the keyboard
// is tried. A box that closed a moment ago may still hold the activation.
void bringToFront(QWidget* top) {
    QWidget* window = top->window();
    window->raise();
    window->activateWindow();
    for (int i = 0; i < 100 && !window->isActiveWindow(); ++i) {
        pumpFor(20);
    }
}

void pressTab(QWidget* at, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, modifiers);
    QApplication::sendEvent(at, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, modifiers);
    QApplication::sendEvent(at, &release);
}

void pressKey(QWidget* at, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(at, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(at, &release);
}

// A click as the user's, past the end of an entry's text: the caret goes after its last
// character (a right-aligned text ends at the right edge too).
void clickAtEnd(QLineEdit* edit) {
    edit->setFocus(Qt::MouseFocusReason);
    const QPoint at(edit->width() - 3, edit->height() / 2);
    const QPointF global = edit->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
}

// Characters that a field of the picture takes, as a user types them.
QString sampleFor(const std::string& picture) {
    const std::optional<rt::Picture> p = rt::Picture::parse(picture);
    if (p && p->kind() == rt::Picture::Kind::Number) {
        return QStringLiteral("12");
    }
    return p && !win::textPictureWidth(picture) ? QStringLiteral("1") : QStringLiteral("ab");
}

// Types the sample where the keyboard is, key by key.
void typeInto(QWidget* top, const QString& sample) {
    for (const QChar c : sample) {
        QWidget* at = keyboardIn(top);
        if (at != nullptr) {
            pressKey(at, c.unicode(), QString(c));
        }
    }
}

// The screen's reading order of the widgets that take the keyboard: at each level of the
// window's widgets, its children in rows where none reaches from one row into the next, else
// in columns, each row or column read the same way, a child's own widgets before the next.
struct Placed {
    QWidget* widget;
    QRect rect;
};

bool holdsStop(QWidget* w, const std::set<QWidget*>& stops) {
    return std::any_of(stops.begin(), stops.end(),
                       [w](QWidget* s) { return s == w || w->isAncestorOf(s); });
}

void readPlaced(std::vector<Placed> kids, const std::set<QWidget*>& stops,
                std::vector<QWidget*>& out);
void readWidget(QWidget* node, const std::set<QWidget*>& stops, std::vector<QWidget*>& out);

bool readBands(std::vector<Placed>& kids, bool rows, const std::set<QWidget*>& stops,
               std::vector<QWidget*>& out) {
    const auto start = [rows](const Placed& p) { return rows ? p.rect.top() : p.rect.left(); };
    const auto end = [rows](const Placed& p) { return rows ? p.rect.bottom() : p.rect.right(); };
    std::stable_sort(kids.begin(), kids.end(),
                     [&](const Placed& a, const Placed& b) { return start(a) < start(b); });
    std::vector<std::vector<Placed>> bands;
    int reach = 0;
    for (const Placed& p : kids) {
        if (bands.empty() || start(p) > reach) {
            bands.emplace_back();
            reach = end(p);
        } else {
            reach = std::max(reach, end(p));
        }
        bands.back().push_back(p);
    }
    if (bands.size() < 2) {
        return false;
    }
    for (std::vector<Placed>& band : bands) {
        readPlaced(std::move(band), stops, out);
    }
    return true;
}

void readPlaced(std::vector<Placed> kids, const std::set<QWidget*>& stops,
                std::vector<QWidget*>& out) {
    if (kids.size() > 1 &&
        (readBands(kids, true, stops, out) || readBands(kids, false, stops, out))) {
        return;
    }
    for (const Placed& p : kids) {
        readWidget(p.widget, stops, out);
    }
}

void readWidget(QWidget* node, const std::set<QWidget*>& stops, std::vector<QWidget*>& out) {
    if (stops.contains(node)) {
        out.push_back(node);
    }
    std::vector<Placed> kids;
    for (QObject* o : node->children()) {
        auto* kid = qobject_cast<QWidget*>(o);
        if (kid != nullptr && !kid->isWindow() && kid->isVisible() && holdsStop(kid, stops)) {
            kids.push_back({kid, kid->geometry()});
        }
    }
    readPlaced(std::move(kids), stops, out);
}

// The radios of one option are one stop of the reading, whichever way they stand.
QWidget* unitOf(QWidget* w) {
    return qobject_cast<QRadioButton*>(w) != nullptr ? w->parentWidget() : w;
}

std::vector<QWidget*> units(const std::vector<QWidget*>& widgets) {
    std::vector<QWidget*> out;
    for (QWidget* w : widgets) {
        QWidget* u = unitOf(w);
        if (std::find(out.begin(), out.end(), u) == out.end()) {
            out.push_back(u);
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> clickableTabs(QWidget* top) {
    std::vector<std::string> out;
    for (const QTabBar* bar : top->findChildren<QTabBar*>()) {
        for (int i = 0; bar->isVisibleTo(top) && i < bar->count(); ++i) {
            if (bar->isTabVisible(i)) {
                out.push_back(readText(bar->tabText(i)).toStdString());
            }
        }
    }
    return out;
}

std::vector<std::string> widestTexts(const std::string& picture, double low, double high) {
    const std::optional<rt::Picture> p = rt::Picture::parse(picture);
    if (!p) {
        return {};
    }
    switch (p->kind()) {
        case rt::Picture::Kind::Number:
            return numberTexts(*p, low, high);
        case rt::Picture::Kind::Date:
            return dateTexts(*p);
        case rt::Picture::Kind::Time:
            return timeTexts(*p);
    }
    return {};
}

ProgramSpec windowAlone(std::function<std::unique_ptr<win::WindowManager>()> make) {
    return {.name = "WindowAlone",
            .mainWindow = [make = std::move(make)](Context&) { return make(); }};
}

DesktopTour::DesktopTour(std::string mainCaption) : main_(std::move(mainCaption)) {}

DesktopTour& DesktopTour::opensAndStays(const std::string& from, const std::string& label,
                                        const std::string& caption) {
    plan_.push_back([this, from, label, caption](Smoke& s) {
        s.press(from, label).then(caption, [this](win::Window& w, qtui::QtUi& ui) {
            lookAt(w, ui);
        });
    });
    return *this;
}

DesktopTour& DesktopTour::opens(const std::string& from, const std::string& label,
                                const std::string& caption) {
    return opensAndStays(from, label, caption).close(caption);
}

DesktopTour& DesktopTour::close(const std::string& caption) {
    plan_.push_back([caption](Smoke& s) { s.close(caption); });
    return *this;
}

DesktopTour& DesktopTour::prints(const std::string& from, const std::string& label) {
    plan_.push_back([this, from, label](Smoke& s) {
        s.then(from, [this](win::Window&, qtui::QtUi&) { printing_ = true; })
            .press(from, label)
            // The box comes while the print runs: the window waits for it to be answered.
            .until(from, [this](const win::Window&) { return !printing_; });
    });
    return *this;
}

DesktopTour& DesktopTour::then(const std::string& caption, Smoke::Act act) {
    plan_.push_back([caption, act](Smoke& s) { s.then(caption, act); });
    return *this;
}

DesktopTour& DesktopTour::steps(std::function<void(Smoke&)> steps) {
    plan_.push_back(std::move(steps));
    return *this;
}

DesktopTour& DesktopTour::look(const std::string& caption) {
    return then(caption, [this](win::Window& w, qtui::QtUi& ui) { lookAt(w, ui); });
}

DesktopTour& DesktopTour::longest(const std::string& label, std::string value) {
    longest_[rt::upper(label)] = std::move(value);
    return *this;
}

DesktopTour& DesktopTour::showsThroughBridge(int32_t programCode) {
    plan_.push_back([this, programCode](Smoke& s) {
        s.then(main_,
               [this, programCode](win::Window& w, qtui::QtUi&) {
                   w.hideWindow();
                   pumpFor(100);
                   askToShow(programCode);
               })
            // Waits for the window to be shown again before it looks.
            .then(main_, [this](win::Window& w, qtui::QtUi& ui) { lookAt(w, ui); });
    });
    return *this;
}

DesktopTour& DesktopTour::startsHidden(int32_t programCode) {
    opening_.push_back([programCode, this](Smoke& s) {
        s.whenOpen(main_,
                   [this, programCode](win::Window&, qtui::QtUi&) { askToShow(programCode); });
    });
    return *this;
}

DesktopTour& DesktopTour::first(std::function<void(Smoke&)> steps) {
    opening_.push_back(std::move(steps));
    return *this;
}

Smoke::Act DesktopTour::looker() {
    return [this](win::Window& w, qtui::QtUi& ui) { lookAt(w, ui); };
}

DesktopTour& DesktopTour::closesWith(Smoke::Act act) {
    closing_ = std::move(act);
    return *this;
}

DesktopTour& DesktopTour::fitsWithoutScrolling(const std::string& caption) {
    return fitsWithoutScrolling(caption, kLaptopScreen);
}

DesktopTour& DesktopTour::scrollsOnASmallScreen(const std::string& caption) {
    mayScroll_.insert(caption);
    return *this;
}

DesktopTour& DesktopTour::fitsWithoutScrolling(const std::string& caption, QSize smallest) {
    unscrolled_[caption] = smallest;
    return *this;
}

DesktopTour& DesktopTour::keepsPlaces(const std::string& caption, Smoke::Act first,
                                      Smoke::Act second) {
    return keepsPlaces(caption, std::vector<Smoke::Act>{std::move(first)},
                       std::vector<Smoke::Act>{std::move(second)});
}

DesktopTour& DesktopTour::keepsPlaces(const std::string& caption, std::vector<Smoke::Act> first,
                                      std::vector<Smoke::Act> second) {
    auto before = std::make_shared<Places>();
    // The places are taken a step after each act: a click reaches the program only once the
    // act has returned, and the window then lays out what the program changed.
    plan_.push_back([this, caption, first, second, before](Smoke& s) {
        for (const Smoke::Act& act : first) {
            s.then(caption, act);
        }
        s.then(caption, [before](win::Window& w, qtui::QtUi& ui) {
            pumpFor(200);  // the window lays out what the steps changed
            *before = placesIn(w, ui);
        });
        for (const Smoke::Act& act : second) {
            s.then(caption, act);
        }
        s.then(caption, [this, before](win::Window& w, qtui::QtUi& ui) {
            pumpFor(200);
            checkPlaces(w.caption(), ui.topWidget(w), w, *before, placesIn(w, ui));
        });
    });
    return *this;
}

DesktopTour& DesktopTour::holdsStillOnEveryTab(const std::string& caption,
                                               std::vector<Smoke::Act> each) {
    plan_.push_back([this, caption, each](Smoke& s) {
        auto walk = std::make_shared<TabWalk>();
        walk->each = each;
        s.repeat(caption, [this, walk](win::Window& w, qtui::QtUi& ui) {
            return walkEveryTab(*walk, w, ui);
        });
    });
    return *this;
}

namespace {

// Whether the control lies within the one given (a radio within a tab).
bool within(const win::Window& w, win::ControlId id, win::ControlId container) {
    for (win::ControlId at = w.control(id).parent; at != win::kNoControl;
         at = w.control(at).parent) {
        if (at == container) {
            return true;
        }
    }
    return false;
}

// The number of a tab on its sheet, from 1.
int tabNumber(const win::Window& w, win::ControlId tab) {
    int n = 0;
    for (win::ControlId id = 1; id <= tab; ++id) {
        n += w.control(id).kind == win::ControlKind::Tab &&
             w.control(id).parent == w.control(tab).parent;
    }
    return n;
}

// Brings the outermost tab that holds this one (or the tab itself) to the front when it is
// not; false when none was chosen (all in front, or one out of reach).
bool frontOneTab(win::Window& w, win::ControlId tab) {
    std::vector<win::ControlId> chain;
    for (win::ControlId at = tab; at != win::kNoControl; at = w.control(at).parent) {
        if (w.control(at).kind == win::ControlKind::Tab) {
            chain.insert(chain.begin(), at);
        }
    }
    for (win::ControlId t : chain) {
        const std::string& sheet = w.control(w.control(t).parent).label;
        if (w.choice(sheet) != tabNumber(w, t)) {
            return win::user::chooseTab(w, sheet, tabNumber(w, t));
        }
    }
    return false;
}

// Kinds whose size must hold as well as their place: what frames or lists content.
bool keepsItsSize(win::ControlKind kind) {
    return kind == win::ControlKind::List || kind == win::ControlKind::Group ||
           kind == win::ControlKind::Option || kind == win::ControlKind::Sheet;
}

}  // namespace

bool DesktopTour::walkEveryTab(TabWalk& walk, win::Window& w, qtui::QtUi& ui) {
    QWidget* top = ui.topWidget(w);
    const std::string name = windowName(w.caption(), top);
    if (!walk.started) {
        walk.started = true;
        walk.size = top->size();
        walk.seen = placesIn(w, ui);
        std::vector<win::ControlId> tabs;
        for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
            if (w.control(id).kind == win::ControlKind::Tab) {
                tabs.push_back(id);
            }
        }
        for (win::ControlId tab : tabs) {
            walk.steps.push_back({TabWalk::Front, tab});
            for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
                if (w.control(id).kind == win::ControlKind::Radio && within(w, id, tab)) {
                    walk.steps.push_back({TabWalk::Choose, id, tab});
                }
            }
        }
        for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
            const bool inTab = std::any_of(tabs.begin(), tabs.end(),
                                           [&](win::ControlId t) { return within(w, id, t); });
            if (w.control(id).kind == win::ControlKind::Radio && !inTab) {
                walk.steps.push_back({TabWalk::Choose, id});
            }
        }
    } else if (!walk.last.empty()) {
        lookAtStep(walk, w, ui, name);
    }
    walk.last.clear();
    while (walk.next < walk.steps.size() && walk.last.empty()) {
        const TabWalk::Step& step = walk.steps[walk.next];
        const win::Control& c = w.control(step.id);
        const std::string what = "'" + c.text + "' (" + c.label + ")";
        if (walk.pendingEach > 0) {
            walk.each[walk.each.size() - walk.pendingEach--](w, ui);
            walk.last = "after " + what;
            walk.next += walk.pendingEach == 0 ? 1 : 0;
        } else if (step.kind == TabWalk::Front) {
            if (frontOneTab(w, step.id)) {
                walk.last = "tab " + what;
            } else {
                ++walk.next;
            }
        } else {
            const bool inFront = step.tab == win::kNoControl || w.onFront(step.tab);
            if (inFront && w.reachable(step.id) && win::user::click(w, step.id)) {
                walk.last = "radio " + what;
                walk.pendingEach = walk.each.size();
            }
            walk.next += walk.pendingEach == 0 ? 1 : 0;
        }
    }
    return !walk.last.empty();
}

void DesktopTour::lookAtStep(TabWalk& walk, win::Window& w, qtui::QtUi& ui,
                             const std::string& name) {
    QWidget* top = ui.topWidget(w);
    for (const auto& [id, now] : placesIn(w, ui)) {
        const auto [was, first] = walk.seen.emplace(id, now);
        const bool same = was->second.topLeft() == now.topLeft() &&
                          (!keepsItsSize(w.control(id).kind) || was->second.size() == now.size());
        if (!first && !same && walk.moved.insert(id).second) {
            fault(name + ", " + walk.last + ": " + w.control(id).label + " moved from " +
                  sizeText(was->second.size()) + " at " + std::to_string(was->second.x()) + "," +
                  std::to_string(was->second.y()) + " to " + sizeText(now.size()) + " at " +
                  std::to_string(now.x()) + "," + std::to_string(now.y()));
        }
    }
    // Each text cut on some tab is said once, at the first step that cuts it.
    for (CutText& c : cutTexts(name + ", " + walk.last, w, ui)) {
        if (walk.cut.insert(c.label).second) {
            fault(std::move(c.fault));
        }
    }
    if (top->size() != walk.size && !walk.resized) {
        walk.resized = true;
        fault(name + ", " + walk.last + ": the window changed its size to " +
              sizeText(top->size()));
    }
    if (const auto u = unscrolled_.find(w.caption()); !walk.scrolled && u != unscrolled_.end()) {
        const size_t before = faults_.size();
        checkUnscrolled(w.caption() + ", " + walk.last, top, u->second);
        walk.scrolled = faults_.size() > before;
    }
}

DesktopTour::Places DesktopTour::placesIn(win::Window& w, qtui::QtUi& ui) {
    Places out;
    QWidget* top = ui.topWidget(w);
    // Within the content, which a window that scrolls moves as a whole.
    const auto* scroll = top->findChild<QScrollArea*>();
    QWidget* frame = scroll != nullptr && scroll->widget() != nullptr ? scroll->widget() : top;
    for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        QWidget* widget = ui.widget(w, id);
        if (widget != nullptr && widget != top && widget != frame && frame->isAncestorOf(widget) &&
            w.onFront(id) && widget->isVisible()) {
            out[id] = QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size());
        }
    }
    return out;
}

void DesktopTour::checkPlaces(const std::string& caption, QWidget* top, const win::Window& w,
                              const Places& before, const Places& after) {
    for (const auto& [id, was] : before) {
        const auto now = after.find(id);
        if (now == after.end() || now->second.topLeft() == was.topLeft()) {
            continue;
        }
        fault(windowName(caption, top) + ": " + w.control(id).label + " moved from " +
              std::to_string(was.x()) + "," + std::to_string(was.y()) + " to " +
              std::to_string(now->second.x()) + "," + std::to_string(now->second.y()));
    }
}

DesktopTour& DesktopTour::screenshot(std::string path) {
    plan_.push_back([this, path](Smoke& s) {
        s.then(main_, [this, path](win::Window& w, qtui::QtUi& ui) {
            // The run at twice the scale keeps its own picture beside the normal one.
            std::string file = path;
            const int ratio = static_cast<int>(ui.topWidget(w)->devicePixelRatioF());
            if (ratio > 1 && file.ends_with(".png")) {
                file.insert(file.size() - 4, "@" + std::to_string(ratio) + "x");
            }
            if (!onScreen(ui.topWidget(w)).save(QString::fromStdString(file))) {
                fault("screenshot not saved: " + file);
            }
        });
    });
    return *this;
}

void DesktopTour::askToShow(int32_t programCode) {
    if (BRIDGE_SIGNALTOAPPLICATION(programCode, kShowSignal) != 1) {
        fault("the bridge did not take the show signal for program " + std::to_string(programCode));
    }
}

int DesktopTour::run(const ProgramSpec& spec, std::vector<std::string> arguments) {
    for (const Plan& p : opening_) {
        p(smoke_);
    }
    smoke_.then(main_, [this](win::Window& w, qtui::QtUi& ui) { lookAt(w, ui); });
    for (const Plan& p : plan_) {
        p(smoke_);
    }
    if (closing_) {
        smoke_.then(main_, closing_);
    } else {
        smoke_.close(main_);
    }
    boxTimes_ = std::make_unique<BoxShowTimes>();
    // A message box the tour did not expect would stop it for ever: it is a fault, and closed.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [this] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box != nullptr && box->isVisible()) {
                takeBox(box);
            }
        }
    });
    boxes.start(kBoxWatchMs);
    return smoke_.run(spec, std::move(arguments));
}

std::vector<std::string> DesktopTour::faults() const {
    std::vector<std::string> all = smoke_.problems();
    all.insert(all.end(), faults_.begin(), faults_.end());
    return all;
}

void DesktopTour::takeBox(QMessageBox* box) {
    if (takingBox_) {
        return;  // looking at a box pumps events: the watch comes round again meanwhile
    }
    takingBox_ = true;
    const std::string text = box->text().toStdString();
    if (!printing_) {
        fault("a message box stood in the way: " + text);
        box->reject();
        takingBox_ = false;
        return;
    }
    printing_ = false;
    const std::string name = "the box of the print '" + box->windowTitle().toStdString() + "'";
    const size_t faultsBefore = faults_.size();
    checkPaint(name, box);
    if (const qint64 painted = boxTimes_->sinceShown(box);
        faults_.size() == faultsBefore && painted > kBoxPaintedWithinMs) {
        fault(name + " was painted " + std::to_string(painted) + " ms after it was shown");
    }
    checkFit(name, box);
    // The box names the file on a line of its own.
    bool named = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.ends_with(".pdf") && std::filesystem::is_regular_file(line)) {
            printed_.push_back(line);
            named = true;
        }
    }
    if (!named) {
        fault(name + " names no PDF file that was written: " + text);
    }
    box->accept();
    takingBox_ = false;
}

void DesktopTour::lookAt(win::Window& w, qtui::QtUi& ui) {
    QWidget* top = ui.topWidget(w);
    seen_.push_back(w.caption());
    checkPaint(w.caption(), top);
    checkIcon(w.caption(), top);
    checkFit(w.caption(), top);
    checkTitleBar(w.caption(), top);
    if (const auto u = unscrolled_.find(w.caption()); u != unscrolled_.end()) {
        checkUnscrolled(w.caption(), top, u->second);
    }
    checkStrips(w.caption(), top);
    if (!unscrolled_.contains(w.caption()) && !mayScroll_.contains(w.caption())) {
        checkUnscrolled(w.caption(), top, kSmallScreen);
    }
    checkEntries(w.caption(), w, ui);
    checkCaptions(w.caption(), w, ui);
    checkKeyboard(w.caption(), w, ui);
    checkTyping(w.caption(), w, ui);
    checkLongTexts(w.caption(), w, ui);
    for (std::string& f : keysInOpenLists(windowName(w.caption(), top), w, ui)) {
        fault(std::move(f));
    }
    for (CutText& c : cutTexts(windowName(w.caption(), top), w, ui)) {
        fault(std::move(c.fault));
    }
    // Last, for the letters are typed and move the keyboard about.
    bringToFront(top);
    for (std::string& f : letterFaults(windowName(w.caption(), top), w, ui)) {
        fault(std::move(f));
    }
}

namespace {

// A status or message as long as a procedure may set one.
const std::string kLongText =
    "Scale not answering on /dev/ttyUSB0 (Weighing Systems KTP-9, serial 0123456789, 9600 baud): "
    "check that the scale is plugged in and switched on, that its cable is whole, and that no "
    "other program has its port open; the reading comes back by itself when it answers again.";

void settleLayouts() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

}  // namespace

// Every text the window shows as a procedure sets it (a status, a message) wraps or elides
// within its place: a window that grew with it moved what the user was about to click, and
// one that shrank back with the next text jumped.
void DesktopTour::checkLongTexts(const std::string& caption, win::Window& w, qtui::QtUi& ui) {
    QWidget* top = ui.topWidget(w);
    for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        const win::Control& c = w.control(id);
        QWidget* widget = ui.widget(w, id);
        const QSize size = top->size();
        const bool shown = widget != nullptr && widget->isVisible() && w.onFront(id);
        if ((c.kind != win::ControlKind::String && c.kind != win::ControlKind::Text) ||
            !c.picture.empty() || !shown) {
            continue;
        }
        const std::string was = c.text;
        w.setText(id, kLongText);
        settleLayouts();
        const QSize grown = top->size();
        // A message shows all of its lines, none of them under what stands below it; one
        // whose height the window's table gives has the lines the table gives it.
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (label != nullptr && label->wordWrap() && c.rect.height == win::kAuto &&
            label->height() < label->heightForWidth(label->width())) {
            fault(windowName(caption, top) + ": " + c.label + " shows a long text in " +
                  std::to_string(label->height()) + " px of the " +
                  std::to_string(label->heightForWidth(label->width())) + " its lines need");
        }
        w.setText(id, was);
        settleLayouts();
        // A message wraps: it may make its window taller once, never wider, and keeps that
        // height for the next message.
        const bool wraps = c.kind == win::ControlKind::Text;
        const bool kept = wraps ? grown.width() == size.width() &&
                                      grown.height() >= size.height() && top->size() == grown
                                : grown == size && top->size() == size;
        if (!kept) {
            fault(windowName(caption, top) + ": a long text in " + c.label +
                  " changed the window's size from " + sizeText(size) + " to " + sizeText(grown) +
                  ", then to " + sizeText(top->size()));
            top->resize(size);
            settleLayouts();
        }
    }
}

void DesktopTour::checkCaptions(const std::string& caption, win::Window& w, qtui::QtUi& ui) {
    for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        const win::Control& c = w.control(id);
        QWidget* widget = ui.widget(w, id);
        if (!hasCaption(c.kind) || !w.onFront(id) || widget == nullptr || !widget->isVisible()) {
            continue;
        }
        std::pair<int, int> room{0, 0};
        QString text;
        bool pictured = false;
        if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
            room = captionRoom(b);
            text = b->text();
            pictured = !b->icon().isNull();
        } else if (auto* l = qobject_cast<QLabel*>(widget);
                   l != nullptr && !Qt::mightBeRichText(l->text())) {
            room = captionRoom(l);
            text = l->text();
            pictured = !l->pixmap().isNull();
        } else {
            continue;
        }
        const std::string name = windowName(caption, widget->window()) + ": " + c.label;
        // A check box or radio may leave its caption to the prompt beside it; a push button
        // names its action itself.
        if (readText(text).trimmed().isEmpty() && !pictured && c.kind == win::ControlKind::Button) {
            fault(name + " shows no caption");
        } else if (room.second > room.first) {
            fault(name + " has " + std::to_string(room.first) + " px for its caption '" +
                  readText(text).toStdString() + "', which needs " + std::to_string(room.second));
        }
    }
}

void DesktopTour::checkKeyboard(const std::string& caption, win::Window& w, qtui::QtUi& ui) {
    QWidget* top = ui.topWidget(w);
    std::vector<std::pair<win::ControlId, QWidget*>> wanted;
    for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        QWidget* widget = ui.widget(w, id);
        if (takesInput(w.control(id).kind) && w.onFront(id) && widget != nullptr &&
            widget->isVisible() && widget->isEnabled() && !w.disabled(id)) {
            wanted.emplace_back(id, widget);
        }
    }
    if (wanted.empty()) {
        return;
    }
    bringToFront(top);
    QWidget* start = keyboardIn(top);
    const std::string name = windowName(caption, top);
    // An entry that takes the focus has its whole text selected, so that typing replaces it.
    const auto selectsAll = [&](QWidget* focused, const char* how) {
        for (const auto& [id, widget] : wanted) {
            const win::ControlKind k = w.kind(id);
            QLineEdit* edit = lineEditOf(widget);
            if ((k != win::ControlKind::Entry && k != win::ControlKind::Spin) || edit == nullptr ||
                (focused != widget && !widget->isAncestorOf(focused))) {
                continue;
            }
            if (!edit->text().isEmpty() && edit->selectedText() != edit->text()) {
                fault(name + ": entry " + w.control(id).label + " takes the focus " + how +
                      " with its text '" + edit->text().toStdString() + "' not selected");
            }
        }
    };
    if (start != nullptr) {
        selectsAll(start, "from the program");
    } else {
        wanted.front().second->setFocus(Qt::OtherFocusReason);
        start = keyboardIn(top);
    }
    if (start == nullptr) {
        fault(name + " takes no keyboard focus");
        return;
    }
    // Tab until the keyboard comes back where it started; Ctrl+Tab leaves a text area, as a
    // user leaves one. The focus chain holds each focusable widget once.
    // Tabbing scrolls the window's content to each control: the view is put back afterwards.
    std::vector<std::pair<QScrollBar*, int>> scrolled;
    for (QScrollBar* bar : top->window()->findChildren<QScrollBar*>()) {
        scrolled.emplace_back(bar, bar->value());
    }
    std::set<QWidget*> reached{start};
    std::vector<QWidget*> sequence{start};
    const auto chainLength = top->window()->findChildren<QWidget*>().size() + 2;
    QWidget* at = start;
    for (qsizetype step = 0; step < chainLength; ++step) {
        pressTab(at, Qt::NoModifier);
        if (keyboardIn(top) == at) {
            pressTab(at, Qt::ControlModifier);
        }
        QWidget* next = keyboardIn(top);
        if (next == at && next == start && wanted.size() == 1) {
            break;  // the one stop of the window
        }
        if (next == nullptr || next == at) {
            fault(name + ": the keyboard stays in " + at->metaObject()->className());
            break;
        }
        if (next == start) {
            break;
        }
        selectsAll(next, "by Tab");
        reached.insert(next);
        sequence.push_back(next);
        at = next;
    }
    checkTabOrder(name, w, ui, sequence);
    start->setFocus(Qt::OtherFocusReason);
    for (const auto& [bar, value] : scrolled) {
        bar->setValue(value);
    }
    const auto isReached = [&reached](const QWidget* widget) {
        return widget != nullptr &&
               std::any_of(reached.begin(), reached.end(),
                           [widget](QWidget* f) { return f == widget || widget->isAncestorOf(f); });
    };
    for (const auto& [id, widget] : wanted) {
        bool got = isReached(widget);
        // The radios of an option are one stop: Tab reaches one, the arrow keys the others.
        if (!got && w.kind(id) == win::ControlKind::Radio) {
            const std::vector<win::ControlId> group = w.members(w.parent(id));
            got = std::any_of(group.begin(), group.end(),
                              [&](win::ControlId r) { return isReached(ui.widget(w, r)); });
        }
        if (!got) {
            fault(name + ": the keyboard does not reach " + w.control(id).label);
        }
    }
}

// Tab goes through the window as the screen reads it: the order of the stops it reached
// against their reading order on the screen.
void DesktopTour::checkTabOrder(const std::string& name, win::Window& w, qtui::QtUi& ui,
                                const std::vector<QWidget*>& sequence) {
    if (sequence.size() < 3) {
        return;
    }
    const std::set<QWidget*> stops(sequence.begin(), sequence.end());
    std::vector<QWidget*> read;
    readWidget(ui.topWidget(w), stops, read);
    const std::vector<QWidget*> tabbed = units(sequence);
    std::vector<QWidget*> screen = units(read);
    const auto first = std::find(screen.begin(), screen.end(), tabbed.front());
    if (first == screen.end() || screen.size() != tabbed.size()) {
        return;
    }
    std::rotate(screen.begin(), first, screen.end());
    const auto labelOf = [&](QWidget* widget) {
        for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
            QWidget* own = ui.widget(w, id);
            if (own != nullptr && (own == widget || own->isAncestorOf(widget))) {
                return w.control(id).label.empty() ? std::string(widget->metaObject()->className())
                                                   : w.control(id).label;
            }
        }
        return std::string(widget->metaObject()->className());
    };
    for (size_t i = 1; i < tabbed.size(); ++i) {
        if (tabbed[i] != screen[i]) {
            fault(name + ": Tab goes from " + labelOf(tabbed[i - 1]) + " to " + labelOf(tabbed[i]) +
                  ", where the screen reads " + labelOf(screen[i]) + " next");
            return;
        }
    }
}

void DesktopTour::checkFit(const std::string& caption, QWidget* top) {
    const QRect screen = top->screen()->geometry();
    const QRect frame = placeOf(top);
    const QSize minimum = top->minimumSize().expandedTo(top->minimumSizeHint());
    const std::string name = windowName(caption, top);
    if (frame.width() > screen.width() || frame.height() > screen.height()) {
        fault(name + " is larger than the " + sizeText(screen.size()) + " screen");
    } else if (!screen.contains(frame)) {
        fault(name + " stands off the screen at " + std::to_string(frame.x()) + "," +
              std::to_string(frame.y()));
    }
    if (minimum.width() > screen.width() || minimum.height() > screen.height()) {
        fault(name + " has a minimum size of " + sizeText(minimum) + ", larger than the " +
              sizeText(screen.size()) + " screen");
    }
    // Content scrolls sideways only when the screen is too narrow for it: a window that could
    // grow by all that it scrolls would show it whole.
    const auto* content = top->findChild<QScrollArea*>();
    if (content != nullptr && content->horizontalScrollBar()->maximum() > 0 &&
        frame.width() + content->horizontalScrollBar()->maximum() <= screen.width()) {
        fault(name + " scrolls its content sideways by " +
              std::to_string(content->horizontalScrollBar()->maximum()) +
              " px though the screen has room for it");
    }
    checkInFrame(caption, top);
    checkButtonsInView(caption, top);
}

namespace {

// The child window's place in its frame's area (an MDI child), or null for a window of its own.
const QMdiSubWindow* childPlaceOf(const QWidget* top) {
    for (const QWidget* p = top; p != nullptr && !p->isWindow(); p = p->parentWidget()) {
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(p)) {
            return sub;
        }
    }
    return nullptr;
}

// The part of the screen where the window's content can be seen: its own rectangle on the
// screen, within its frame's area for a child window, within the screen; and within its content
// area's view where that shows no scroll bar (what lies beyond could not be scrolled to). Along
// a side that scrolls, what lies beyond is within reach: the view spans all that way.
QRect inView(const QWidget* top, bool byScrolling = true) {
    QRect view = top->screen()->geometry().intersected(placeOf(top));
    if (const QMdiSubWindow* sub = childPlaceOf(top); sub != nullptr && sub->mdiArea() != nullptr) {
        const QWidget* area = sub->mdiArea()->viewport();
        view &= QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    }
    if (const auto* content = top->findChild<QScrollArea*>(); content != nullptr && byScrolling) {
        const QWidget* port = content->viewport();
        const QRect shown(port->mapToGlobal(QPoint(0, 0)), port->size());
        // The view's room along one side, from `from` to `to`: the content view's where it
        // does not scroll that way, everything where it does.
        const auto along = [](int from, int to, int shownFrom, int shownTo, bool scrolls) {
            constexpr int kFar = 1 << 20;
            return scrolls ? std::pair{-kFar, kFar}
                           : std::pair{std::max(from, shownFrom), std::min(to, shownTo)};
        };
        const auto [left, right] = along(view.left(), view.right(), shown.left(), shown.right(),
                                         content->horizontalScrollBar()->isVisible());
        const auto [upper, lower] = along(view.top(), view.bottom(), shown.top(), shown.bottom(),
                                          content->verticalScrollBar()->isVisible());
        view = QRect(QPoint(left, upper), QPoint(right, lower));
    }
    return view;
}

}  // namespace

// A child window stands wholly within its frame's area: the area shows no scroll bars, so
// what lies beyond its edge is out of the user's reach.
void DesktopTour::checkInFrame(const std::string& caption, QWidget* top) {
    const QMdiSubWindow* sub = childPlaceOf(top);
    if (sub == nullptr || sub->mdiArea() == nullptr) {
        return;
    }
    const QSize area = sub->mdiArea()->viewport()->size();
    const QRect at = sub->geometry();
    if (!QRect(QPoint(0, 0), area).contains(at)) {
        fault(windowName(caption, top) + " reaches out of its frame's " + sizeText(area) +
              " area, standing at " + std::to_string(at.x()) + "," + std::to_string(at.y()) +
              " in it");
    }
}

namespace {

// The captions of the buttons that end a window: where its content scrolls, they must not
// scroll with it.
bool endsItsWindow(const QPushButton& b) {
    static const QStringList ending{"OK", "Cancel", "Save", "Close", "Done"};
    return ending.contains(readText(b.text()).trimmed());
}

}  // namespace

// Every button in front is wholly in view: on the screen, in the frame's area, and in the
// window's content where that does not scroll; a button outside the content stands in sight
// without any scrolling. Where the content scrolls, the buttons that end the window (OK,
// Cancel, Save, Close) stand outside it at a larger scale, always in sight (at the normal
// scale on a smaller screen, TariffDesk's and GazetteDesk's Close beside their content are
// reached by scrolling, as the README says).
void DesktopTour::checkButtonsInView(const std::string& caption, QWidget* top) {
    const QRect reach = inView(top);
    const QRect sight = inView(top, false);
    const auto* content = top->findChild<QScrollArea*>();
    const bool largerScale = top->devicePixelRatioF() > 1;
    const bool scrolls = content != nullptr && (content->verticalScrollBar()->maximum() > 0 ||
                                                content->horizontalScrollBar()->maximum() > 0);
    for (const QPushButton* b : top->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(top) || childPlaceOf(b->parentWidget()) != childPlaceOf(top)) {
            continue;  // hidden, or a button of a child window inside this frame
        }
        const bool inContent = content != nullptr && content->isAncestorOf(b);
        const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
        const std::string name =
            windowName(caption, top) + ": its button '" + readText(b->text()).toStdString() + "'";
        if (!(inContent ? reach : sight).contains(at)) {
            fault(name + " is out of view");
        } else if (inContent && scrolls && endsItsWindow(*b) && largerScale) {
            fault(name + " scrolls with the content");
        }
    }
}

void DesktopTour::checkUnscrolled(const std::string& caption, QWidget* top, QSize smallest) {
    const auto* content = top->findChild<QScrollArea*>();
    if (!atNormalScaleOn(top, smallest) || content == nullptr) {
        return;  // a smaller screen or a larger scale may scroll
    }
    const QRect screen = top->screen()->geometry();
    const int down = content->verticalScrollBar()->maximum();
    const int across = content->horizontalScrollBar()->maximum();
    if (down > 0 || across > 0) {
        fault(windowName(caption, top) + " scrolls its content by " + std::to_string(across) + "x" +
              std::to_string(down) + " px on a " + sizeText(screen.size()) +
              " screen at the normal scale");
    }
}

// A strip shows all of its captions whole: one scrolled away behind the strip's arrows, or cut
// by the strip's end, or shortened, is a class the user does not find.
void DesktopTour::checkStrips(const std::string& caption, QWidget* top) {
    if (!atNormalScaleOnALaptop(top)) {
        return;
    }
    for (const QTabBar* bar : top->findChildren<QTabBar*>()) {
        if (!bar->isVisible()) {
            continue;
        }
        const auto buttons = bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
        const bool arrows = std::any_of(buttons.begin(), buttons.end(),
                                        [](const QToolButton* b) { return b->isVisible(); });
        std::vector<std::string> hidden;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            const QString text = readText(bar->tabText(i));
            if (bar->isTabVisible(i) &&
                (tab.left() < 0 || tab.right() >= bar->width() ||
                 tab.width() < bar->fontMetrics().horizontalAdvance(text))) {
                hidden.push_back("'" + text.trimmed().toStdString() + "'");
            }
        }
        if (!arrows && hidden.empty()) {
            continue;
        }
        std::string text = windowName(caption, top) + ": a tab strip " +
                           (arrows ? "shows scroll arrows" : "cuts its captions");
        if (!hidden.empty()) {
            text += " and hides";
            for (size_t i = 0; i < hidden.size(); ++i) {
                text += (i == 0 ? " " : ", ") + hidden[i];
            }
        }
        fault(text);
    }
}

// Under a window manager the frame's title bar holds the window's buttons: a window placed so
// that it stands above or left of the screen cannot be moved or closed by them.
void DesktopTour::checkTitleBar(const std::string& caption, QWidget* top) {
    if (!top->isWindow()) {
        return;
    }
    const QRect screen = top->screen()->availableGeometry();
    const QRect frame = top->frameGeometry();
    const QRect titleBar(frame.topLeft(),
                         QSize(frame.width(), top->geometry().top() - frame.top()));
    if (titleBar.top() < screen.top() || titleBar.left() < screen.left() ||
        titleBar.right() > screen.right()) {
        fault(windowName(caption, top) + ": its title bar stands off the screen at " +
              std::to_string(titleBar.x()) + "," + std::to_string(titleBar.y()));
    }
}

void DesktopTour::checkPaint(const std::string& caption, QWidget* top) {
    QElapsedTimer waited;
    waited.start();
    QImage shown;
    QImage drawn;
    do {
        pumpFor(50);
        if (!mapped(top)) {
            continue;
        }
        shown = onScreen(top);
        drawn = asRgb(top->grab().toImage());
        if (sameShare(shown, drawn) >= kPaintedShare) {
            break;
        }
    } while (waited.elapsed() < paintPatienceMs);
    const std::string name = windowName(caption, top);
    if (!mapped(top)) {
        fault(name + " is not mapped on the screen");
        return;
    }
    if (sameShare(shown, drawn) < kPaintedShare) {
        fault(name + " is not painted: the screen shows " +
              std::to_string(static_cast<int>(100 * sameShare(shown, drawn))) +
              "% of what it draws");
    } else if (colourCount(shown, 2) < 2) {
        fault(name + " is one flat colour");
    }
}

// The task bar and the window manager's frame show the suite's icon, never the blank one a
// window without an icon of its own gets.
void DesktopTour::checkIcon(const std::string& caption, QWidget* top) {
    if (top->window()->windowIcon().isNull()) {
        fault(windowName(caption, top) + " carries no icon");
    }
}

void DesktopTour::checkEntries(const std::string& caption, win::Window& w, qtui::QtUi& ui) {
    for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        const win::Control& c = w.control(id);
        if (c.kind == win::ControlKind::DropList && w.onFront(id)) {
            checkChoices(caption, w, id, qobject_cast<QComboBox*>(ui.widget(w, id)));
            continue;
        }
        if ((c.kind != win::ControlKind::Entry && c.kind != win::ControlKind::Spin) ||
            !w.onFront(id)) {
            continue;
        }
        QLineEdit* edit = lineEditOf(ui.widget(w, id));
        if (edit == nullptr || !edit->isVisible()) {
            continue;
        }
        const auto given = longest_.find(rt::upper(c.label));
        const std::vector<std::string> texts =
            given != longest_.end() ? std::vector<std::string>{given->second}
                                    : widestTexts(c.picture, c.range.low, c.range.high);
        const int room = textRoom(edit);
        for (const std::string& text : texts) {
            const int needs =
                edit->fontMetrics().horizontalAdvance(QString::fromStdString(rt::clip(text)));
            if (needs > room) {
                fault(windowName(caption, edit->window()) + ": entry " + c.label + " has " +
                      std::to_string(room) + " px for '" + text + "', which needs " +
                      std::to_string(needs));
                break;
            }
        }
    }
}

// Every entry in front takes what is typed where the user clicked: at the end of its text, and
// after a BackSpace there. Each field gets its own text and value back afterwards.
void DesktopTour::checkTyping(const std::string& caption, win::Window& w, qtui::QtUi& ui) {
    QWidget* top = ui.topWidget(w);
    bringToFront(top);
    QWidget* const start = keyboardIn(top);
    for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        const win::Control& c = w.control(id);
        QLineEdit* edit = (c.kind == win::ControlKind::Entry || c.kind == win::ControlKind::Spin)
                              ? lineEditOf(ui.widget(w, id))
                              : nullptr;
        if (edit == nullptr || !w.reachable(id) || !edit->isVisible() || !edit->isEnabled() ||
            edit->isReadOnly()) {
            continue;
        }
        const win::Value value = w.value(id);
        const QString before = edit->text();
        const QString sample = sampleFor(c.picture);
        const std::string name = windowName(caption, edit->window()) + ": entry " + c.label;
        const auto holds = [&](const QString& wanted, const char* how) {
            if (edit->text() != wanted) {
                fault(name + " holds '" + edit->text().toStdString() + "' after " + how +
                      ", not '" + wanted.toStdString() + "'");
                return false;
            }
            return true;
        };
        // As much of the sample as the picture leaves room for beside the text: the blanks
        // that pad a field to its picture's width are no text, and take no room.
        const auto typedAfter = [&](const QString& text) {
            const auto room = std::max<qsizetype>(0, edit->maxLength() - text.trimmed().size());
            return sample.left(room);
        };
        clickAtEnd(edit);
        const QString first = typedAfter(before);
        typeInto(top, first);
        if (holds(before + first, "a click at its end and typing")) {
            const QString kept = edit->text();
            const QString less = kept.left(kept.size() - 1);
            const QString second = typedAfter(less);
            clickAtEnd(edit);
            pressKey(keyboardIn(top), Qt::Key_Backspace);
            typeInto(top, second);
            holds(less + second, "a BackSpace and typing");
        }
        edit->setModified(false);
        w.setValue(id, value);
        edit->setModified(false);
        // Enter ends the value: what the user types next replaces it, wherever the click had
        // put the caret. In a window whose Enter is a button's, the button takes it instead;
        // an empty field is left alone, for a form may ask for what is missing when it is
        // entered.
        if (w.controlForKey(win::Key{win::KeyCode::Enter, win::NoModifier}) == win::kNoControl &&
            !before.trimmed().isEmpty()) {
            clickAtEnd(edit);
            pressKey(keyboardIn(top), Qt::Key_Return);
            QApplication::processEvents();  // the program takes the value it was given
            const QWidget* field = ui.widget(w, id);
            const QWidget* at = keyboardIn(top);
            if (at != nullptr && (at == field || field->isAncestorOf(at))) {
                const QString next = sample.left(edit->maxLength());
                typeInto(top, next);
                holds(next, "Enter and typing");
            }
            edit->setModified(false);
            w.setValue(id, value);
            edit->setModified(false);
        }
    }
    if (start != nullptr) {
        start->setFocus(Qt::OtherFocusReason);
    }
}

void DesktopTour::checkChoices(const std::string& caption, win::Window& w, win::ControlId id,
                               QComboBox* list) {
    if (list == nullptr || !list->isVisible()) {
        return;
    }
    const int room = choiceRoom(list);
    for (size_t row = 1; row <= w.rows(id); ++row) {
        const std::string text = w.choiceText(id, row);
        const int needs = list->fontMetrics().horizontalAdvance(QString::fromStdString(text));
        if (needs > room) {
            fault(windowName(caption, list->window()) + ": drop list " + w.control(id).label +
                  " has " + std::to_string(room) + " px for '" + text + "', which needs " +
                  std::to_string(needs));
            return;
        }
    }
}

}  // namespace qm::program
