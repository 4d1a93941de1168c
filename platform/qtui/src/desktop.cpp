#include "platform/qtui/desktop.hpp"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <iostream>
#include <optional>

#include "platform/qtui/src/paint_cache_style.hpp"
#include "platform/qtui/src/session_end.hpp"
#include "platform/qtui/src/shown.hpp"
#include "platform/window/session.hpp"

namespace qm::qtui {

namespace {

// Runs f on the GUI thread, waiting for it when called from another thread.
template <class F>
auto onGuiThread(F f) -> decltype(f()) {
    if (QThread::currentThread() == qApp->thread()) {
        return f();
    }
    decltype(f()) result{};
    QMetaObject::invokeMethod(
        qApp, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

struct ButtonText {
    rt::Button button;
    const char* text;
};

// In the order in which a box lays its buttons out.
constexpr ButtonText kButtons[] = {
    {rt::Button::Ok, "OK"},         {rt::Button::Yes, "&Yes"},     {rt::Button::No, "&No"},
    {rt::Button::Abort, "&Abort"},  {rt::Button::Retry, "&Retry"}, {rt::Button::Ignore, "&Ignore"},
    {rt::Button::Cancel, "Cancel"},
};

QMessageBox::Icon qtIcon(rt::Icon i) {
    switch (i) {
        case rt::Icon::Information:
            return QMessageBox::Information;
        case rt::Icon::Exclamation:
            return QMessageBox::Warning;
        case rt::Icon::Question:
            return QMessageBox::Question;
        case rt::Icon::Stop:
            return QMessageBox::Critical;
        case rt::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// A box is as wide as its text and buttons ask, and the desktop's title bar cuts a longer
// caption ("USER INFORM…ION MISSING"): the box keeps room for the caption whole beside the title
// bar's own buttons.
void keepRoomForCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    grid->addItem(
        new QSpacerItem(detail::captionRoom(&box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
        grid->rowCount(), 0, 1, grid->columnCount());
}

// A box's text can be read whole and copied: the desktop's word wrap never breaks inside a word,
// so a run too long for the box (a web address with its query) would be cut at the box's edge.
// Such a run gets invisible break points after its separators, and every little way through
// where it has none; what the user copies from the box (Ctrl+C, the menu, the selection) is
// the text without them.
constexpr QChar kBreak(0x200B);  // zero width space
constexpr int kLongestRun = 40;  // characters a run may hold without a break point

QString breakable(const QString& text) {
    QString out;
    int run = 0;
    for (const QChar c : text) {
        out += c;
        run = c.isSpace() ? 0 : run + 1;
        if (run > 0 && (QStringLiteral("/?&=,;").contains(c) || run >= kLongestRun)) {
            out += kBreak;
            run = 0;
        }
    }
    return out;
}

bool hasLongRun(const QString& text) {
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestRun) {
            return true;
        }
    }
    return false;
}

// While it lives, the clipboard and the selection never keep the box's break points.
class CleanCopies {
  public:
    CleanCopies() {
        connection_ = QObject::connect(
            QApplication::clipboard(), &QClipboard::changed, [](QClipboard::Mode mode) {
                QClipboard* clipboard = QApplication::clipboard();
                const QString text = clipboard->text(mode);
                if (text.contains(kBreak)) {
                    clipboard->setText(QString(text).remove(kBreak), mode);
                }
            });
    }
    ~CleanCopies() { QObject::disconnect(connection_); }
    CleanCopies(const CleanCopies&) = delete;
    CleanCopies& operator=(const CleanCopies&) = delete;

  private:
    QMetaObject::Connection connection_;
};

// The text is selected with the mouse; Ctrl+C copies what is selected, else the whole text.
void keepCopyable(QMessageBox& box) {
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* copy = new QShortcut(QKeySequence::Copy, &box);
    QObject::connect(copy, &QShortcut::activated, &box, [&box] {
        const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
        const QString chosen =
            label != nullptr && label->hasSelectedText() ? label->selectedText() : box.text();
        QApplication::clipboard()->setText(QString(chosen).remove(kBreak));
    });
}

// A box shown while a handler runs stands over its window as the handler has left it so far.
void showHeldChanges() {
    if (auto* q = dynamic_cast<QtUi*>(&win::ui())) {
        q->showHeldChanges();
    }
}

// Escape and the title bar's close answer as a user means them: Cancel, else No (a question's
// Yes is never given by a key that means "leave it"), else the box's default.
rt::Button escapeAnswer(const rt::MessageRequest& request) {
    for (const rt::Button b : {rt::Button::Cancel, rt::Button::No}) {
        if (rt::hasButton(request.buttons, b)) {
            return b;
        }
    }
    return request.defaultButton;
}

}  // namespace

QWidget* dialogOwner() {
    if (QWidget* modal = QApplication::activeModalWidget();
        modal != nullptr && modal->isVisible()) {
        return modal;
    }
    return QApplication::activeWindow();
}

rt::Button showMessage(const rt::MessageRequest& request) {
    if (win::sessionEnding()) {
        // Nobody is there to answer: the program is on its way out.
        std::cerr << request.caption << ": " << request.text << '\n';
        return request.defaultButton;
    }
    const win::ModalWait modal;
    showHeldChanges();
    const QString text = QString::fromStdString(request.text);
    const bool longRun = hasLongRun(text);
    std::optional<CleanCopies> clean;
    if (longRun) {
        clean.emplace();
    }
    QMessageBox box(qtIcon(request.icon), QString::fromStdString(request.caption),
                    longRun ? breakable(text) : text, QMessageBox::NoButton, dialogOwner());
    box.setTextFormat(Qt::PlainText);
    keepCopyable(box);
    std::vector<std::pair<QPushButton*, rt::Button>> buttons;
    for (const ButtonText& b : kButtons) {
        if (rt::hasButton(request.buttons, b.button)) {
            QPushButton* pb = box.addButton(QString::fromUtf8(b.text), QMessageBox::ActionRole);
            buttons.emplace_back(pb, b.button);
            if (b.button == request.defaultButton) {
                box.setDefaultButton(pb);
            }
            if (b.button == escapeAnswer(request)) {
                box.setEscapeButton(pb);
            }
        }
    }
    keepRoomForCaption(box);
    box.exec();
    for (const auto& [pb, b] : buttons) {
        if (box.clickedButton() == pb) {
            return b;
        }
    }
    return request.defaultButton;
}

rt::StopChoice showStop(const std::string& message) {
    if (win::sessionEnding()) {
        std::cerr << "Fatal Error: " << message << '\n';
        return rt::StopChoice::GoOn;
    }
    const win::ModalWait modal;
    showHeldChanges();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fatal Error"),
                    QString::fromStdString(message), QMessageBox::NoButton, dialogOwner());
    QPushButton* end = box.addButton(QStringLiteral("&End Program"), QMessageBox::DestructiveRole);
    QPushButton* goOn = box.addButton(QStringLiteral("&Go On"), QMessageBox::AcceptRole);
    box.setDefaultButton(goOn);
    box.setEscapeButton(goOn);
    keepRoomForCaption(box);
    box.exec();
    return box.clickedButton() == end ? rt::StopChoice::EndProgram : rt::StopChoice::GoOn;
}

Desktop::Desktop() {
    QApplication::setQuitOnLastWindowClosed(false);
    detail::useDesktopStyle();
    previousUi_ = win::setUi(&ui_);
    previousMessage_ = rt::setMessageHook(
        [](const rt::MessageRequest& r) { return onGuiThread([&] { return showMessage(r); }); });
    previousStop_ = rt::setStopHook(
        [](const std::string& m) { return onGuiThread([&] { return showStop(m); }); });
    previousClipboard_ = rt::setClipboardHook(rt::ClipboardHook{
        [](const std::string& text) {
            onGuiThread([&] {
                QApplication::clipboard()->setText(QString::fromStdString(text));
                return 0;
            });
        },
        [] {
            return onGuiThread([] { return QApplication::clipboard()->text().toStdString(); });
        }});
    previousBeep_ = rt::setBeepHook([] {
        onGuiThread([] {
            QApplication::beep();
            return 0;
        });
    });
    sessionEnd_ = std::make_unique<detail::SessionEndWatch>();
}

Desktop::~Desktop() {
    sessionEnd_.reset();
    rt::setBeepHook(std::move(previousBeep_));
    rt::setClipboardHook(std::move(previousClipboard_));
    rt::setStopHook(std::move(previousStop_));
    rt::setMessageHook(std::move(previousMessage_));
    win::setUi(previousUi_);
}

}  // namespace qm::qtui
