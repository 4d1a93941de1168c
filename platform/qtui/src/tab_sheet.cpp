#include "platform/qtui/src/tab_sheet.hpp"

#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/qtui/src/shown.hpp"
#include "platform/window/layout_rules.hpp"

namespace qm::qtui::detail {

namespace {

bool sameLook(const ColourTabBar::Look& a, const ColourTabBar::Look& b) {
    return a.background == b.background && a.text == b.text && a.bold == b.bold;
}

// Qt lets a sheet whose captions can scroll ask for a strip of 200 pixels at most, so a window
// laid out to its hints showed two captions and the arrows, the first one cut. A sheet asks
// for room for all of its captions as far as the screen is wide, and will not be made
// narrower than them while they take no more than a third of it (room for what stands
// beside the sheet); narrower than that, they stand in rows.
constexpr int kSlack = 4;  // what the style puts beside the first and last caption

}  // namespace

// ---- The rows ---------------------------------------------------------------------------

TabRows::TabRows(ColourTabBar* all, QWidget* parent) : QWidget(parent), all_(all) {
    hide();
}

int TabRows::rowHeight() const {
    return all_->sizeHint().height();
}

ColourTabBar* TabRows::current() const {
    const int at = all_->currentIndex();
    for (size_t r = 0; r < bars_.size(); ++r) {
        if (std::find(members_[r].begin(), members_[r].end(), at) != members_[r].end()) {
            return bars_[r];
        }
    }
    return nullptr;
}

QRect TabRows::currentTab() const {
    const ColourTabBar* row = current();
    if (row == nullptr) {
        return {};
    }
    return row->tabRect(row->currentIndex()).translated(row->pos());
}

void TabRows::arrange(const std::vector<int>& perRow) {
    while (bars_.size() > perRow.size()) {
        // A row can be the one whose click is being handled: it goes once that is done.
        bars_.back()->hide();
        bars_.back()->deleteLater();
        bars_.pop_back();
    }
    while (bars_.size() < perRow.size()) {
        auto* bar = new ColourTabBar(this);
        bar->setDrawBase(false);
        bar->setUsesScrollButtons(false);
        bar->setElideMode(Qt::ElideNone);
        bar->setExpanding(true);
        bar->setFocusPolicy(Qt::NoFocus);
        const size_t row = bars_.size();
        QObject::connect(bar, &QTabBar::currentChanged, this, [this, row](int i) { take(row, i); });
        bar->onStep = [this](int by) { step(by); };
        bar->show();
        bars_.push_back(bar);
    }
    members_.assign(perRow.size(), {});
    int next = 0;
    ++syncing_;
    for (size_t r = 0; r < perRow.size(); ++r) {
        for (int n = 0; n < perRow[r] && next < all_->count(); ++next) {
            if (all_->isTabVisible(next)) {
                members_[r].push_back(next);
                ++n;
            }
        }
        ColourTabBar* bar = bars_[r];
        // The captions of the row, and the hidden one after them.
        const int want = perRow[r] + 1;
        while (bar->count() < want) {
            bar->addTab(QString());
        }
        while (bar->count() > want) {
            bar->removeTab(bar->count() - 1);
        }
        for (int i = 0; i < want; ++i) {
            bar->setTabVisible(i, i + 1 < want);
        }
    }
    --syncing_;
    // The keyboard meets the rows where it met the sheet's own bar. Qt orders only widgets
    // that take the focus; sync() leaves it to the row of the current tab.
    const Qt::FocusPolicy kept = all_->focusPolicy();
    all_->setFocusPolicy(Qt::TabFocus);
    QWidget* before = all_;
    for (ColourTabBar* bar : bars_) {
        bar->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(before, bar);
        before = bar;
    }
    all_->setFocusPolicy(kept);
    sync();
    placeBars();
}

void TabRows::sync() {
    const auto focused = std::find_if(bars_.begin(), bars_.end(),
                                      [](const ColourTabBar* b) { return b->hasFocus(); });
    const bool hadFocus = focused != bars_.end();
    const int at = all_->currentIndex();
    ++syncing_;
    for (size_t r = 0; r < bars_.size(); ++r) {
        ColourTabBar* bar = bars_[r];
        int chosen = bar->count() - 1;  // the hidden caption: the current tab is elsewhere
        for (size_t i = 0; i < members_[r].size(); ++i) {
            const int index = static_cast<int>(i);
            const int tab = members_[r][i];
            if (bar->tabText(index) != all_->tabText(tab)) {
                bar->setTabText(index, all_->tabText(tab));
            }
            if (bar->isTabEnabled(index) != all_->isTabEnabled(tab)) {
                bar->setTabEnabled(index, all_->isTabEnabled(tab));
            }
            if (bar->tabToolTip(index) != all_->tabToolTip(tab)) {
                bar->setTabToolTip(index, all_->tabToolTip(tab));
            }
            if (!sameLook(bar->look(index), all_->look(tab))) {
                bar->setTabLook(index, all_->look(tab));
            }
            if (tab == at) {
                chosen = index;
            }
        }
        bar->setCurrentIndex(chosen);
    }
    --syncing_;
    // Only the row of the current tab is a stop of the keyboard, as the one strip was; a click
    // on any row leaves the keyboard on the strip, for its arrow keys and Ctrl+Tab.
    ColourTabBar* front = current();
    for (ColourTabBar* bar : bars_) {
        bar->setFocusPolicy(bar == front ? Qt::StrongFocus : Qt::ClickFocus);
    }
    if (hadFocus && front != nullptr && !front->hasFocus()) {
        // The walk of the strip goes on in the row the keyboard follows the tab into.
        ColourTabBar* left = *focused;
        const bool walked = std::exchange(left->walked, false);
        std::function<void()> leave = std::exchange(left->onLeave, nullptr);
        front->setFocus(Qt::OtherFocusReason);
        front->walked = walked;
        front->onLeave = std::move(leave);
    }
}

void TabRows::take(size_t row, int index) {
    if (syncing_ > 0 || row >= members_.size() || index < 0 ||
        static_cast<size_t>(index) >= members_[row].size()) {
        return;
    }
    ++taking_;
    all_->setCurrentIndex(members_[row][static_cast<size_t>(index)]);
    --taking_;
    sync();  // a tab the window refused leaves the rows showing the one it kept
}

void TabRows::step(int by) {
    for (int i = all_->currentIndex() + by; i >= 0 && i < all_->count(); i += by) {
        if (all_->isTabVisible(i) && all_->isTabEnabled(i)) {
            all_->setCurrentIndex(i);
            sync();
            return;
        }
    }
}

void TabRows::placeBars() {
    if (bars_.empty()) {
        return;  // a sheet in one strip: no row to place, and its height costs a layout of it
    }
    const int h = rowHeight();
    for (size_t r = 0; r < bars_.size(); ++r) {
        bars_[r]->setGeometry(0, static_cast<int>(r) * h, width(), h);
    }
}

void TabRows::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeBars();
}

// ---- The sheet --------------------------------------------------------------------------

TabWidget::TabWidget(QWidget* parent)
    : QTabWidget(parent),
      bar_(new ColourTabBar(this)),
      rows_(new TabRows(bar_, this)),
      heading_(new QLabel(this)) {
    setTabBar(bar_);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    heading_->setTextFormat(Qt::PlainText);
    heading_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading_->hide();
    // After the page has changed: the rows mark the tab the window kept.
    QObject::connect(bar_, &QTabBar::currentChanged, this, [this] {
        rows_->sync();
        if (!perRow_.empty() && rows_->current() != nullptr) {
            setFocusProxy(rows_->current());
        }
    });
}

void TabWidget::showStrip(bool shown) {
    strip_ = shown;
    arrange();
}

void TabWidget::tabsChanged() {
    if (rows_->taking()) {
        QTimer::singleShot(0, this, [this] { arrange(); });
        return;
    }
    arrange();
}

void TabWidget::tabInserted(int index) {
    QTabWidget::tabInserted(index);
    tabsChanged();
}

int TabWidget::stripWant(int share) const {
    if (!strip_ || count() == 0) {
        return 0;
    }
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return std::min(bar_->captionsWidth() + 2 * frame + kSlack,
                    availableArea(this).width() / share);
}

std::optional<int> TabWidget::loneTab() const {
    if (!strip_) {
        return std::nullopt;
    }
    std::optional<int> shown;
    for (int i = 0; i < count(); ++i) {
        if (bar_->isTabVisible(i)) {
            if (shown) {
                return std::nullopt;
            }
            shown = i;
        }
    }
    return shown;
}

std::vector<int> TabWidget::rowsAt(int width) const {
    if (!strip_ || count() == 0 || loneTab()) {
        return {};
    }
    std::vector<int> widths;
    for (int i = 0; i < count(); ++i) {
        if (bar_->isTabVisible(i)) {
            widths.push_back(bar_->captionWidth(i));
        }
    }
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    std::vector<int> rows = win::layout::stripRows(widths, width - 2 * frame - kSlack);
    return rows.size() > 1 ? rows : std::vector<int>{};
}

int TabWidget::extraHeight(int width) const {
    const std::vector<int> rows = rowsAt(width);
    return rows.empty() ? 0 : static_cast<int>(rows.size() - 1) * rows_->rowHeight();
}

int TabWidget::unshownStrip(int barHeight) const {
    return strip_ ? 0 : barHeight;
}

QSize TabWidget::sizeHint() const {
    QSize hint = QTabWidget::sizeHint();
    hint.setWidth(std::max(hint.width(), stripWant(1)));
    hint.rheight() += extraHeight(hint.width()) - unshownStrip(bar_->sizeHint().height());
    return hint;
}

QSize TabWidget::minimumSizeHint() const {
    QSize least = QTabWidget::minimumSizeHint();
    least.setWidth(std::max(least.width(), stripWant(3)));
    // Narrower than its hint it is taller: that height comes from heightForWidth, which the
    // layouts ask for the width they give.
    least.rheight() +=
        extraHeight(sizeHint().width()) - unshownStrip(bar_->minimumSizeHint().height());
    return least;
}

bool TabWidget::hasHeightForWidth() const {
    return QTabWidget::hasHeightForWidth() || !rowsAt(minimumSizeHint().width()).empty();
}

int TabWidget::heightForWidth(int width) const {
    const int pages = QTabWidget::hasHeightForWidth() ? QTabWidget::heightForWidth(width)
                                                      : QTabWidget::sizeHint().height();
    return pages + extraHeight(width) - unshownStrip(bar_->sizeHint().height());
}

void TabWidget::initStyleOption(QStyleOptionTabWidgetFrame* option) const {
    QTabWidget::initStyleOption(option);
    if (loneTab()) {
        // The heading takes the strip's height, so that the page stands where it stood under
        // the caption, and the frame runs unbroken over it.
        option->tabBarSize = QSize(width(), bar_->sizeHint().height());
        option->selectedTabRect = QRect();
        return;
    }
    const std::vector<int> rows = rowsAt(width());
    if (rows.empty()) {
        return;
    }
    // The pages stand under the rows.
    option->tabBarSize = QSize(width(), static_cast<int>(rows.size()) * rows_->rowHeight());
    if (rows_->isVisible()) {
        option->selectedTabRect = rows_->currentTab().translated(rows_->pos());
    }
}

void TabWidget::arrange() {
    // Rows stand only in a sheet on the screen: a hidden one is laid out when it shows.
    const std::vector<int> rows = isVisible() ? rowsAt(width()) : std::vector<int>{};
    const std::optional<int> lone = loneTab();
    const bool moved = rows.size() != perRow_.size() || lone.has_value() == heading_->isHidden();
    perRow_ = rows;
    rows_->arrange(rows);
    rows_->setVisible(!rows.empty());
    if (lone) {
        heading_->setText(withoutMnemonic(bar_->tabText(*lone).trimmed().toStdString()));
    }
    heading_->setVisible(lone.has_value());
    const bool strip = strip_ && rows.empty() && !lone;
    bar_->setVisible(strip);
    bar_->setFocusPolicy(strip ? Qt::StrongFocus : Qt::NoFocus);
    QWidget* keys = rows.empty() ? nullptr : rows_->current();
    setFocusProxy(keys != nullptr ? keys : bar_);
    if (moved) {
        // The pages move under the rows, or the heading, at once.
        QEvent request(QEvent::LayoutRequest);
        QTabWidget::event(&request);
    }
    placeRows();
}

void TabWidget::placeRows() {
    if (perRow_.empty() && heading_->isHidden()) {
        return;
    }
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    if (!heading_->isHidden()) {
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        heading_->setGeometry(style()
                                  ->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this)
                                  .adjusted(frame + kSlack, 0, -frame - kSlack, 0));
        return;
    }
    rows_->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this));
    rows_->raise();
}

void TabWidget::resizeEvent(QResizeEvent* e) {
    QTabWidget::resizeEvent(e);
    arrange();
}

void TabWidget::showEvent(QShowEvent* e) {
    QTabWidget::showEvent(e);
    arrange();
}

bool TabWidget::event(QEvent* e) {
    const bool handled = QTabWidget::event(e);
    if (e->type() == QEvent::LayoutRequest) {
        placeRows();
    }
    return handled;
}

}  // namespace qm::qtui::detail
