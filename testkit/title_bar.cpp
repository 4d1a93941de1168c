/*
 * Rebuilds the style option of a child window's title bar and compares the caption's bold width
 * with the label's.
 */
#include "testkit/title_bar.hpp"

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace qm::testkit {

bool titleBarHoldsCaption(const QMdiSubWindow& sub) {
    QStyleOptionTitleBar opt;
    opt.initFrom(&sub);
    opt.text = sub.windowTitle();
    opt.titleBarFlags = sub.windowFlags();
    opt.titleBarState = static_cast<int>(sub.windowState());
    opt.subControls = QStyle::SC_All;
    // Flags and state are filled in before the style is asked, since both its height and its label
    // layout may depend on them.
    opt.rect =
        QRect(0, 0, sub.width(), sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, &sub));
    const QRect label =
        sub.style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarLabel, &sub);
    QFont bold = sub.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(opt.text) <= label.width();
}

}  // namespace qm::testkit
