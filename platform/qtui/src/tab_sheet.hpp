#pragma once
// A sheet: pages with a strip of captions over them. While the captions fit the sheet's width
// they stand in its own tab bar, one row; captions that do not fit stand in rows of tab bars
// instead, as even as they go and in their order, over the same pages, so that no caption is
// ever hidden behind scroll arrows. The rows stay as they are when another tab is chosen (the
// current one is marked in its row), and the keyboard goes through them as through one strip:
// Left and Right from tab to tab across the rows, Ctrl+Tab from page to page, a caption's
// mnemonic to its tab, Tab on to the next control after the row of the current tab.
// A sheet that shows one page shows no strip: a lone caption reads as a button that does
// nothing, so the page's caption stands over it as its heading instead.

#include <QTabWidget>
#include <optional>
#include <vector>

#include "platform/qtui/src/widgets.hpp"

class QLabel;
class QStyleOptionTabWidgetFrame;

namespace qm::qtui::detail {

// The rows of a strip: each a tab bar with the captions of its row, and one hidden caption
// that stands as its current tab while the sheet's current tab is in another row.
class TabRows final : public QWidget {
  public:
    // Shows the tabs of `all`, the bar that holds every tab of the sheet.
    TabRows(ColourTabBar* all, QWidget* parent);
    // Stands the shown tabs of `all` in rows of the counts given (none: no rows).
    void arrange(const std::vector<int>& perRow);
    // The captions, states, looks and the current tab as `all` has them now.
    void sync();
    int count() const { return static_cast<int>(bars_.size()); }
    int rowHeight() const;
    // The row that holds the current tab, which the keyboard stops at; null without rows.
    ColourTabBar* current() const;
    // Where the current tab stands, in this widget's coordinates.
    QRect currentTab() const;
    // A tab chosen in a row is being handed to the window now.
    bool taking() const { return taking_ > 0; }

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void take(size_t row, int index);
    void step(int by);
    void placeBars();

    ColourTabBar* all_;
    std::vector<ColourTabBar*> bars_;
    std::vector<std::vector<int>> members_;  // the index in `all_` of each caption of a row
    int syncing_ = 0;
    int taking_ = 0;
};

class TabWidget final : public QTabWidget {
  public:
    explicit TabWidget(QWidget* parent);
    // The bar that holds every tab: captions, states, looks and which one is current.
    ColourTabBar* bar() const { return bar_; }
    // Whether the sheet shows captions to click (pages the program chooses itself show none).
    void showStrip(bool shown);
    // A caption, state or look of a tab changed: the rows show it, and stand again when the
    // captions take another width (once the row whose click led to the change is done).
    void tabsChanged();
    // The rows the captions stand in now (none while they fit in the sheet's own bar).
    const TabRows& rows() const { return *rows_; }
    // The heading over the one page the sheet shows (hidden while it shows more, or none).
    const QLabel& heading() const { return *heading_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

  protected:
    void initStyleOption(QStyleOptionTabWidgetFrame* option) const override;
    void tabInserted(int index) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

  private:
    // The width the strip's captions take, up to the screen's width divided by `share`.
    int stripWant(int share) const;
    // How many captions each row holds in a sheet `width` wide; empty while they fit in one.
    std::vector<int> rowsAt(int width) const;
    // The height the rows add to one row of captions in a sheet `width` wide.
    int extraHeight(int width) const;
    // What QTabWidget counts for a bar `barHeight` high that the pages do not stand under: a
    // sheet without a strip lays its pages out at its top, though QTabWidget still adds the
    // hidden bar's height to its sizes, which would stand as an empty band under the pages.
    int unshownStrip(int barHeight) const;
    // The one tab shown, when the sheet has a strip and shows no other.
    std::optional<int> loneTab() const;
    // The rows for the sheet's width now, with the pages under them.
    void arrange();
    void placeRows();

    ColourTabBar* bar_;
    TabRows* rows_;
    QLabel* heading_;
    bool strip_ = true;
    std::vector<int> perRow_;
};

}  // namespace qm::qtui::detail
