// What the user only reads: prompts, display texts, images and progress bars.

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

#include "platform/qtui/icons.hpp"
#include "platform/qtui/src/adapter.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::Prop;

namespace {

Made makeLabel(Shown&, ControlId, QWidget* host) {
    return {new QLabel(host)};
}

Made makeDisplay(Shown&, ControlId, QWidget* host) {
    return {new DisplayLabel(host)};
}

Made makeTextLabel(Shown&, ControlId, QWidget* host) {
    auto* l = new WrappedText(host);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return {l};
}

// Texts break their lines the way the procedures write them: a CR LF is one break, and so is
// the line feed before it that a note's formatting leaves ("a\n\r\nb"); a lone line feed is a
// break too, and a stray carriage return none.
QString shownLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            continue;
        }
        const bool bare = i == 0 || text[i - 1] != '\r';
        if (text[i] == '\n' && bare && text.compare(i + 1, 2, "\r\n") == 0) {
            continue;
        }
        out += text[i];
    }
    return QString::fromStdString(out);
}

// Strings and texts show their value through the picture; every label keeps the vertical
// alignment it was made with.
bool applyLabel(Shown& s, ControlId id, QWidget* w, Prop prop) {
    auto* l = static_cast<QLabel*>(w);
    if (showsValue(prop)) {
        l->setText(shownLines(s.window->displayText(id)));
        return true;
    }
    if (prop == Prop::Align) {
        l->setAlignment(qtAlign(s.c(id).align) | (l->alignment() & Qt::AlignVertical_Mask));
        return true;
    }
    return false;
}

bool applyText(Shown& s, ControlId id, QWidget* w, Prop prop) {
    if (showsValue(prop)) {
        static_cast<WrappedText*>(w)->showText(shownLines(s.window->displayText(id)));
        return true;
    }
    return applyLabel(s, id, w, prop);
}

// A prompt that names a field keeps its mnemonic, which moves the focus there.
bool applyPrompt(Shown& s, ControlId id, QWidget* w, Prop prop) {
    if (!showsValue(prop)) {
        return applyLabel(s, id, w, prop);
    }
    auto* l = static_cast<QLabel*>(w);
    const std::string& text = s.c(id).text;
    l->setText(l->buddy() != nullptr ? captionOf(s, id) : withoutMnemonic(text));
    return true;
}

// The side of an icon shown as an image, in vertical dialog units (about three text lines).
constexpr double kImageIconSide = 36;

// A picture file is scaled to the control, whatever size it gets; an icon is drawn at its
// own square size in the middle of it, never stretched out of shape by a wide control.
bool applyImage(Shown& s, ControlId id, QWidget* w, Prop prop) {
    if (prop != Prop::Icon) {
        return applyLabel(s, id, w, prop);
    }
    auto* l = static_cast<QLabel*>(w);
    const std::string& name = s.c(id).icon;
    const QIcon i = icon(name);
    l->setScaledContents(i.isNull());
    l->setAlignment(Qt::AlignCenter);
    const int side = static_cast<int>(std::lround(kImageIconSide * s.dv));
    l->setPixmap(i.isNull() ? QPixmap(QString::fromStdString(name))
                            : i.pixmap(QSize(side, side), l->devicePixelRatioF()));
    return true;
}

Made makeProgress(Shown&, ControlId, QWidget* host) {
    return {new QProgressBar(host)};
}

bool applyProgress(Shown& s, ControlId id, QWidget* w, Prop prop) {
    if (!showsValue(prop)) {
        return false;
    }
    auto* bar = static_cast<QProgressBar*>(w);
    const win::Range r = s.c(id).range;
    const int low = static_cast<int>(std::lround(std::min(r.low, r.high)));
    const int high = static_cast<int>(std::lround(std::max(r.low, r.high)));
    bar->setRange(low, high);
    bar->setValue(std::clamp(static_cast<int>(std::lround(s.c(id).value.real())), low, high));
    return true;
}

}  // namespace

constinit const Adapter kPromptAdapter{
    .kind = win::ControlKind::Prompt, .make = makeLabel, .apply = applyPrompt};
constinit const Adapter kStringAdapter{
    .kind = win::ControlKind::String, .make = makeDisplay, .apply = applyLabel};
constinit const Adapter kTextAdapter{
    .kind = win::ControlKind::Text, .make = makeTextLabel, .apply = applyText};
constinit const Adapter kImageAdapter{
    .kind = win::ControlKind::Image, .make = makeLabel, .apply = applyImage};
constinit const Adapter kProgressAdapter{
    .kind = win::ControlKind::Progress, .make = makeProgress, .apply = applyProgress};

}  // namespace qm::qtui::detail
