/*
 * Builds a scripted walk through a desktop program's windows and collects what looks wrong in
 * them. The chained calls only queue steps; run hands them to smoke_: the opening steps first,
 * then a look at the main window, then the plan in the order it was written, and last the close of
 * the main window. A look notes the window's caption and checks its painting, its place on the
 * screen and the room in its entries. Many steps capture this, so the tour must neither move nor
 * end before run returns; faults then gives smoke_'s problems together with the tour's own.
 */
#include "kit/program/desktop_tour.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "switchboard/switchboard.h"

namespace qm::program {

namespace {

constexpr int32_t kShowSignal = 201;
// The share of a window's pixels that must be on the screen as the window draws them: a
// blinking text cursor or a focus frame drawn a moment later may differ, a window that was
// never painted differs nearly everywhere.
constexpr double kPaintedShare = 0.97;
// QLineEdit keeps this many pixels free on each side of its text.
constexpr int kLineEditMargin = 2;

std::string sizeText(QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

std::string windowName(const std::string& caption, const QWidget* top) {
    return "window '" + caption + "' (" + sizeText(top->frameGeometry().size()) + ")";
}

// Turns the event loop while it waits, so that paint and expose events are handled; a plain sleep
// would hold them up.
void pumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// RGB32 stores a pixel in 32 bits, which is what lets colourCount and sameShare read a scan line
// as QRgb values.
QImage asRgb(const QImage& i) {
    return i.convertToFormat(QImage::Format_RGB32);
}

// Stops after the line on which the count reaches enough, so the result can lie above it and is no
// full count: compare it with enough and nothing else.
size_t colourCount(const QImage& i, size_t enough) {
    std::set<QRgb> colours;
    for (int y = 0; y < i.height() && colours.size() < enough; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(i.constScanLine(y));
        colours.insert(line, line + i.width());
    }
    return colours.size();
}

// Images of different sizes, or null ones, share nothing; this also keeps the division away from
// zero pixels. The mask leaves out the top byte, which carries no colour in RGB32. In a 200x100
// image with 500 differing pixels the share is 19500 / 20000 = 0.975, just enough for
// kPaintedShare.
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

// Reads the pixels back from the screen, whereas QWidget::grab has the widget draw itself anew;
// checkPaint needs both to tell a painted window from one that merely could paint.
QImage onScreen(QWidget* top) {
    return asRgb(top->screen()->grabWindow(top->winId()).toImage());
}

// The pixels a line edit has for its text.
int textRoom(const QLineEdit* e) {
    // QLineEdit keeps its own initStyleOption protected, so the option is filled here by hand;
    // frame width and sunken state must match a line edit's for the style to give the right
    // rectangle. Contents 100 pixels wide without text margins leave 100 - 2 * 2 = 96.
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

// A spin box is no line edit itself but holds one as a child. The result is null for a null widget
// or one without a line edit.
QLineEdit* lineEditOf(QWidget* widget) {
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        return e;
    }
    return widget != nullptr ? widget->findChild<QLineEdit*>() : nullptr;
}

// With a real range its two ends are the candidates. Otherwise (low not below high) it tries 15
// nines, then 14, and so on, and keeps the first number whose text has no '#': a picture with room
// for three digits gives 999, and -999 too if that fits. If nothing fits, the list stays empty.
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

// Which month comes out widest depends on the picture and the font, so all twelve are tried; the
// 28th exists in every month and has two digits.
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

}  // namespace

// A picture that does not parse gives no texts, so checkEntries then has nothing to measure for
// that entry.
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

DesktopTour::DesktopTour(std::string mainCaption) : main_(std::move(mainCaption)) {}

DesktopTour& DesktopTour::opensAndStays(const std::string& from, const std::string& label,
                                        const std::string& caption) {
    // The step runs long after this call has returned, so the names are captured as copies.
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

// The act is stored and runs during run: whatever it refers to must live until then.
DesktopTour& DesktopTour::then(const std::string& caption, Smoke::Act act) {
    plan_.push_back([caption, act](Smoke& s) { s.then(caption, act); });
    return *this;
}

DesktopTour& DesktopTour::look(const std::string& caption) {
    return then(caption, [this](win::Window& w, qtui::QtUi& ui) { lookAt(w, ui); });
}

// The label is stored in upper case, as checkEntries looks it up, so case does not matter. The
// value takes the place of the texts worked out from the picture, in whichever window an entry has
// this label; a second call for a label replaces the first.
DesktopTour& DesktopTour::longest(const std::string& label, std::string value) {
    longest_[rt::upper(label)] = std::move(value);
    return *this;
}

DesktopTour& DesktopTour::showsThroughBridge(int32_t programCode) {
    plan_.push_back([this, programCode](Smoke& s) {
        s.then(main_,
               [this, programCode](win::Window& w, qtui::QtUi&) {
                   // The hiding is worked through before the signal goes out, so that the next
                   // step cannot take the window still standing from before for the one the bridge
                   // showed.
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
    // Goes into opening_ so that the signal is queued ahead of run's first look at the main
    // window, which needs the window shown.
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

DesktopTour& DesktopTour::screenshot(std::string path) {
    plan_.push_back([this, path](Smoke& s) {
        s.then(main_, [this, path](win::Window& w, qtui::QtUi& ui) {
            // Qt picks the image format from the path's suffix; an unknown suffix or a folder that
            // cannot be written ends up as a fault.
            if (!onScreen(ui.topWidget(w)).save(QString::fromStdString(path))) {
                fault("screenshot not saved: " + path);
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
    smoke_.close(main_);
    // A message box the tour did not expect would stop it for ever: it is a fault, and closed.
    QTimer boxes;
    // A modal box turns an event loop of its own, which serves this timer too, so the check runs
    // even while the steps are held up. The timer repeats: a box that appears after another was
    // closed is met at a later tick.
    QObject::connect(&boxes, &QTimer::timeout, [this] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (box != nullptr && box->isVisible()) {
                fault("a message box stood in the way: " + box->text().toStdString());
                box->reject();
            }
        }
    });
    boxes.start(smoke_.patience.count());
    return smoke_.run(spec, std::move(arguments));
}

std::vector<std::string> DesktopTour::faults() const {
    std::vector<std::string> all = smoke_.problems();
    all.insert(all.end(), faults_.begin(), faults_.end());
    return all;
}

// checkPaint comes first because it turns the event loop for at least 50 ms: the sizes that the
// other two checks read are then those after the pending events.
void DesktopTour::lookAt(win::Window& w, qtui::QtUi& ui) {
    QWidget* top = ui.topWidget(w);
    seen_.push_back(w.caption());
    checkPaint(w.caption(), top);
    checkFit(w.caption(), top);
    checkEntries(w.caption(), w, ui);
}

void DesktopTour::checkFit(const std::string& caption, QWidget* top) {
    const QRect screen = top->screen()->geometry();
    const QRect frame = top->frameGeometry();
    // The larger value counts in each direction: a set minimum of 300x900 and a hint of 400x200
    // make 400x900.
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
}

void DesktopTour::checkPaint(const std::string& caption, QWidget* top) {
    QElapsedTimer waited;
    waited.start();
    QImage shown;
    QImage drawn;
    do {
        pumpFor(50);
        if (top->windowHandle() == nullptr || !top->windowHandle()->isExposed()) {
            // In a do-while loop, continue goes on to the condition, so a window that is never
            // exposed still runs out of patience.
            continue;
        }
        shown = onScreen(top);
        drawn = asRgb(top->grab().toImage());
        if (sameShare(shown, drawn) >= kPaintedShare) {
            break;
        }
    } while (waited.elapsed() < paintPatienceMs);
    const std::string name = windowName(caption, top);
    // Asked before the shares are compared: a window never exposed has left both images null,
    // which would pass for 0% painted.
    if (top->windowHandle() == nullptr || !top->windowHandle()->isExposed()) {
        fault(name + " is not mapped on the screen");
        return;
    }
    // The percentage is cut, not rounded: a share of 0.969 is reported as 96%. A window of one
    // flat colour can match its own drawing fully, which is why the colours are counted
    // separately.
    if (sameShare(shown, drawn) < kPaintedShare) {
        fault(name + " is not painted: the screen shows " +
              std::to_string(static_cast<int>(100 * sameShare(shown, drawn))) +
              "% of what it draws");
    } else if (colourCount(shown, 2) < 2) {
        fault(name + " is one flat colour");
    }
}

void DesktopTour::checkEntries(const std::string& caption, win::Window& w, qtui::QtUi& ui) {
    // Control ids start at 1, so the last one equals count().
    for (win::ControlId id = 1; static_cast<size_t>(id) <= w.count(); ++id) {
        const win::Control& c = w.control(id);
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
            // An entry with 60 pixels of room and a text that needs 66 is a fault; one that needs
            // exactly 60 fits. The first text that is too wide ends the loop, so an entry is
            // reported once per look.
            if (needs > room) {
                fault(windowName(caption, edit->window()) + ": entry " + c.label + " has " +
                      std::to_string(room) + " px for '" + text + "', which needs " +
                      std::to_string(needs));
                break;
            }
        }
    }
}

}  // namespace qm::program
