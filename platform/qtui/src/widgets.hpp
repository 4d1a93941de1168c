#pragma once
// The widgets the Qt backend needs beyond Qt's own: filled areas and lines, a tab bar with a
// colour and weight per tab, a list header with group headings over runs of columns, the
// table model over a window's list, and a spin box that steps through the model.

#include <QAbstractSpinBox>
#include <QAbstractTableModel>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/qtui/src/page_sizes.hpp"
#include "platform/window/window.hpp"

namespace qm::qtui::detail {

// A Panel (fill only) or a Box (fill and outline).
class AreaWidget final : public QWidget {
  public:
    explicit AreaWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColours(QColor fill, QColor line) {
        fill_ = fill;
        line_ = line;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QColor fill_;
    QColor line_;
};

// The width a display's texts asked for until its window first showed, the widest of them;
// after that, that width alone, whatever text comes.
class KeptWidth {
  public:
    int of(int natural) const {
        if (!placed_) {
            width_ = std::max(width_, natural);
        }
        return width_;
    }
    void place() { placed_ = true; }

  private:
    bool placed_ = false;
    mutable int width_ = 0;
};

// A display text or a message (wrapped). Its place is what its texts ask for until it first
// shows; a text set after that is elided (a line) or wrapped within that width, so that a
// long status never widens its window nor moves the controls beside it. A line its place cuts
// short shows its whole text as its tip, unless the window gave it a tip of its own. A message
// takes the height of its lines at that width.
class DisplayLabel final : public QLabel {
  public:
    explicit DisplayLabel(QWidget* parent) : QLabel(parent) {}
    // True when a line of the text is wider than the label has room for.
    bool cut() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    int oneLine() const;
    KeptWidth width_;
};

// A text of several lines, broken at blanks as the window layer's wrapLines breaks it: never
// inside a word, never at a hyphen. Its text() stays the text as written; it paints the lines.
// A text taller than the height the window gave the control scrolls within it (a bar of its
// own at the right): what stands beside and under it keeps its place, and no line is lost.
// Its width, as a display's, is what its texts asked for before its window first showed.
class WrappedText final : public QLabel {
  public:
    explicit WrappedText(QWidget* parent);
    // Shows the text; call it instead of setText.
    void showText(const QString& text);
    // The lines as painted at the label's width now.
    const QStringList& lines() const { return lines_; }
    bool scrolls() const;
    // A line of a box of lines holds this many pixels for its text, but takes only the height
    // of the lines it shows (what is longer scrolls within that room): the lines under it follow
    // it, as the lines of one text. `spareChanged` is told whenever what it leaves of its room
    // changes, so that its box can keep that much under its last line and its height with it.
    void holdLines(int room, std::function<void()> spareChanged);
    // The pixels of its room that its text leaves empty now (0 without a room).
    int spare() const;

    bool hasHeightForWidth() const override { return room_ == 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool event(QEvent* e) override;

  private:
    QStringList linesAt(int width) const;
    QRect textRect() const;
    void relayout();

    QStringList lines_;
    QScrollBar* bar_;
    KeptWidth width_;
    int room_ = 0;
    std::function<void()> spareChanged_;
    int toldSpare_ = -1;
};

// A line across its rectangle: horizontal when it is flat, vertical when it is thin.
class LineWidget final : public QWidget {
  public:
    explicit LineWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColour(QColor c) {
        colour_ = c;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QColor colour_ = Qt::black;
};

class ColourTabBar final : public QTabBar {
  public:
    struct Look {
        QColor background;
        QColor text;
        bool bold = false;
    };
    explicit ColourTabBar(QWidget* parent) : QTabBar(parent) {}
    void setTabLook(int index, QColor background, QColor text, bool bold) {
        setTabLook(index, Look{background, text, bold});
    }
    void setTabLook(int index, Look l);
    Look look(int index) const;
    QColor tabBackground(int index) const;
    bool tabBold(int index) const;
    // The width of every shown caption side by side, measured now (the strip's own hint can
    // still be the one it measured before its captions were set).
    int captionsWidth() const;
    // The width of one caption's tab.
    int captionWidth(int index) const { return tabSizeHint(index).width(); }
    // Where Left and Right take the keyboard instead of to the neighbours in this bar (a row
    // of a strip in rows goes on into the next row): the step, -1 or 1.
    std::function<void(int step)> onStep;
    // The user walks the strip with the keys (arrows, Ctrl+Tab): the program's moves of the
    // focus wait until he leaves it. A click on it ends the walk.
    bool walked = false;
    // The user left the strip by the keyboard after walking it (Tab, Shift+Tab).
    std::function<void()> onLeave;

  protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // Every caption has the room of its bold look, bold or not: a current tab shown bold
    // moves no other caption and changes no row of the strip.
    QSize tabSizeHint(int index) const override;
    void changeEvent(QEvent* e) override;

  private:
    // What a caption's size is measured with beside its text and the font and style, which
    // tell of their changes (a font's change of screen too).
    struct Measure {
        Shape shape = RoundedNorth;
        bool documentMode = false;
        bool operator==(const Measure&) const = default;
    };
    // A caption's size, bold or not, measured once for each text while the bar's font and
    // style stay: a strip in rows asks for its tabs' sizes many times while it is laid out.
    QSize measured(int index) const;
    QSize measure(int index) const;

    std::vector<Look> looks_;
    mutable QHash<QString, QSize> sizes_;
    mutable Measure measure_;  // what `sizes_` were measured with
};

// Column headings with group headings above runs of columns.
class GroupHeader final : public QHeaderView {
  public:
    explicit GroupHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    void setGroups(std::vector<win::ListGroup> groups);
    bool hasGroups() const { return !groups_.empty(); }
    const std::vector<win::ListGroup>& groups() const { return groups_; }
    // The width a group's heading needs, read across its columns.
    int groupWidth(const win::ListGroup& g) const;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;

  private:
    const win::ListGroup* groupOf(int column) const;  // 0-based column
    std::vector<win::ListGroup> groups_;
};

// The rows of a window's list, read through the window (so through the caller's queue) at
// every paint.
class ListModel final : public QAbstractTableModel {
  public:
    ListModel(win::Window& w, win::ControlId list, QObject* parent)
        : QAbstractTableModel(parent), window_(&w), list_(list) {}

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The list's format changed: columns and headings are read again.
    void formatChanged();
    // The list's rows are to be read again; keeps the model's shape when the count is the same.
    void rowsChanged();
    // Where the format's columns stand: the model's columns are those of the last line.
    const win::RowLines& lines() const { return lines_; }
    // A row (1-based) edited in place: its cells with a field take the user's texts, which
    // start as the cells show them; 0 ends the edit.
    void editRow(int row);
    int editingRow() const { return editRow_; }
    // The typed texts, one per column of the format.
    const std::vector<std::string>& editedTexts() const { return edits_; }

  private:
    QVariant styleData(const win::ListStyle& style, int role) const;
    int formatColumn(const QModelIndex& index) const;  // 0 for none
    void rowDataChanged(int first, int last);

    win::Window* window_;
    win::ControlId list_;
    int rows_ = 0;
    int columns_ = 0;
    win::RowLines lines_;
    int editRow_ = 0;
    std::vector<std::string> edits_;
};

// The roles under which the model hands a styled cell's selected colours to the delegate.
inline constexpr int kSelectedTextRole = Qt::UserRole + 1;
inline constexpr int kSelectedBackgroundRole = Qt::UserRole + 2;
// The lines of a row, and the text that stands over a cell on the row's first line.
inline constexpr int kRowLinesRole = Qt::UserRole + 3;
inline constexpr int kFirstLineRole = Qt::UserRole + 4;

// Paints a selected cell in its style's selected colours, where the style gives them; in rows
// of two lines, the cell's text on the last line and what stands over it on the first.
class StyledCellDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    // The editor open on a cell, if any; forgotten once its view has closed it.
    QWidget* openEditor() const { return editor_; }
    void forgetEditor() { editor_ = nullptr; }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  private:
    mutable QPointer<QWidget> editor_;
};

// A list's view. A row edited in place goes from column to column with Tab and Shift+Tab; the
// edit ends with Enter, with Tab out of the row's last column or when the focus leaves the
// row (accepted), or with Escape (dropped).
class ListView final : public QTreeView {
  public:
    using QTreeView::QTreeView;
    std::function<void(bool accepted)> onEditEnd;
    // Whenever the room for the rows changes (the view resized, a scroll bar come or gone).
    std::function<void()> onViewportResize;
    // Opens the editor on one cell of the row being edited.
    void editCell(const QModelIndex& index);
    // Closes an open editor without ending the edit (the program ended it).
    void dropEditor();

  protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool viewportEvent(QEvent* event) override;

  private:
    bool dropping_ = false;
};

// A drop list whose open list takes the Enter that picks its item. The open list closes on
// the Enter before the key itself is delivered, and the key then comes to the drop list, which
// hands it on to its window: the window's default button would be pressed by the key that only
// picked an item. From the X server the window system first asks the open list whether it
// takes the key before any shortcut; the list closes then (on Enter or Escape) without saying
// it took it, and the window's shortcut for that key, no longer behind an open list, would be
// pressed: the open list takes every key it is asked about. Enter with the list closed goes on
// to the window as before.
class DropList final : public QComboBox {
  public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    bool justClosed_ = false;  // the list closed, and the event that closed it is still handled
};

// A spin box whose steps and typing go to the model.
class SpinEdit final : public QAbstractSpinBox {
  public:
    explicit SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {}
    std::function<void(int steps)> onStep;
    void setLimits(bool canDown, bool canUp) {
        canDown_ = canDown;
        canUp_ = canUp;
    }
    void stepBy(int steps) override {
        if (onStep) {
            onStep(steps);
        }
    }
    // Whether the box takes a text typed or pasted into it (its picture's characters).
    std::function<bool(const QString&)> takes;
    QValidator::State validate(QString& text, int&) const override {
        return !takes || takes(text) ? QValidator::Acceptable : QValidator::Invalid;
    }

  protected:
    // The focus from the keyboard, the program or the window's coming to the front selects the
    // whole text; only a click places the caret.
    void focusInEvent(QFocusEvent* e) override;
    // Enter tells that editing finished with the edit still marked as typed into: the base's
    // Enter cleared the mark first, so a number typed and entered was never accepted.
    void keyPressEvent(QKeyEvent* e) override;
    StepEnabled stepEnabled() const override {
        StepEnabled e = StepNone;
        if (canDown_) {
            e |= StepDownEnabled;
        }
        if (canUp_) {
            e |= StepUpEnabled;
        }
        return e;
    }

  private:
    bool canDown_ = true;
    bool canUp_ = true;
};

// A page of a sheet. While its controls are not made yet it asks for the sizes it had with
// them, so that its sheet, and the window, stand as large as they will be.
class Page final : public QWidget {
  public:
    using QWidget::QWidget;
    void holdHints(const PageHints& hints);
    void releaseHints();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    std::optional<PageHints> held_;
};

// What the content area holds: the window's controls. The area takes the height it gives for
// a width as the least the content may have there; it gives its least, so that content whose
// least fits the screen fills the area without scrolling, its growing rows taking the rest,
// and only content whose least does not fit scrolls.
class Content final : public QWidget {
  public:
    using QWidget::QWidget;
    int heightForWidth(int width) const override;
};

// The window's content under its menu bar and toolbars. It asks for the content's size, but
// no more than its cap (the room the screen has for it), and scrolls what does not fit. Its
// height is the content's at the width it will have.
class ContentArea final : public QScrollArea {
  public:
    explicit ContentArea(QWidget* parent);
    void setCap(QSize cap);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    // The content's layout changed: what this area asks for changes with it.
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // A size within the cap, with room for the scroll bar that content of `least` needs in it.
    QSize capped(QSize want, QSize least) const;
    // The content's least size when it is `width` wide.
    QSize leastOfContent(int width) const;
    // Where the content's height depends on its width (a tab strip whose captions stand in
    // rows when it is narrow), its height (or least height) at `width`, at least `height`.
    int heightAt(int width, int height, bool least) const;
    // The width the content takes in a window as wide as it asks, within the cap.
    int widthToBe() const;
    QSize cap_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

Qt::Alignment qtAlign(win::Align a);

}  // namespace qm::qtui::detail
