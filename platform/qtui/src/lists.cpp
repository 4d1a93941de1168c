// Rows of the caller's queue: lists in columns and drop lists. Both read the queue through
// the window at every refresh, never a copy of their own.

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <vector>

#include "platform/qtui/src/adapter.hpp"
#include "platform/window/user.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::Prop;
namespace user = win::user;

namespace {

// The columns of a list show their headings and lines whole: each is as wide as its format
// asks, never narrower than its heading (which would lose its start when it stands to the
// right, "Saturation" cut on the left) nor than its widest line, and a group's columns together
// never narrower than the group's heading. The last column is as wide as its format asks but
// no wider than what the view has left: a list whose lines fit its view shows no sideways bar,
// however wide the format made its last column.
void fitColumns(Shown& s, ControlId id, QTreeView* view) {
    const win::RowLines& lines = s.models[id]->lines();
    const auto& cols = s.c(id).format.columns;
    auto* header = static_cast<GroupHeader*>(view->header());
    const QAbstractItemView* cells = view;  // the tree's own measure of a column's texts
    const int count = static_cast<int>(lines.columns.size());
    if (count == 0) {
        return;
    }
    std::vector<int> widths(lines.columns.size());
    std::vector<int> asked(lines.columns.size());
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        asked[at] = static_cast<int>(
            std::lround(cols[static_cast<size_t>(lines.columns[at] - 1)].width * s.du));
        widths[at] = std::max(header->sectionSizeHint(i), cells->sizeHintForColumn(i));
        if (i + 1 < count) {
            widths[at] = std::max(widths[at], asked[at]);
        }
    }
    // What a group's heading lacks is shared by its columns, the odd pixels by the last.
    for (const win::ListGroup& g : header->groups()) {
        const int first = g.firstColumn - 1;
        const int last = std::min(first + g.columns, count) - 1;
        int across = 0;
        for (int i = first; i <= last; ++i) {
            across += widths[static_cast<size_t>(i)];
        }
        if (last >= first && across < header->groupWidth(g)) {
            const int lack = header->groupWidth(g) - across;
            const int share = lack / (last - first + 1);
            for (int i = first; i <= last; ++i) {
                widths[static_cast<size_t>(i)] += share;
            }
            widths[static_cast<size_t>(last)] += lack - share * (last - first + 1);
        }
    }
    const size_t last = widths.size() - 1;
    const int room = view->viewport()->width() -
                     std::accumulate(widths.begin(), widths.begin() + static_cast<long>(last), 0);
    widths[last] = std::max(widths[last], std::min(asked[last], room));
    for (int i = 0; i < count; ++i) {
        if (view->columnWidth(i) != widths[static_cast<size_t>(i)]) {
            view->setColumnWidth(i, widths[static_cast<size_t>(i)]);
        }
    }
}

// A list whose rows change while an event is handled (the runtime shows every list afresh
// after each event, and a handler may refill it before) is measured once the event is done.
void fitSoon(Shown& s, ControlId id, QTreeView* view) {
    if (s.handling > 0) {
        s.unfitted.insert(id);
    } else {
        fitColumns(s, id, view);
    }
}

Made makeList(Shown& s, ControlId id, QWidget* host) {
    auto* view = new ListView(host);
    view->setHeader(new GroupHeader(view));
    // The columns take the widths fitColumns gives them, the last one included.
    view->header()->setStretchLastSection(false);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setItemDelegate(new StyledCellDelegate(view));
    auto* model = new ListModel(*s.window, id, view);
    view->setModel(model);
    s.models[id] = model;
    return {view};
}

void connectList(Shown& s, ControlId id, QWidget* w) {
    auto* view = static_cast<QTreeView*>(w);
    Shown* sp = &s;
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [sp, id](const QModelIndex& now) {
                         if (sp->users() && now.isValid()) {
                             user::selectRow(*sp->window, id, now.row() + 1);
                         }
                     });
    QObject::connect(view, &QAbstractItemView::doubleClicked, [sp, id] {
        if (sp->users()) {
            user::doubleClick(*sp->window, id);
        }
    });
    static_cast<ListView*>(view)->onViewportResize = [sp, id, view] { fitColumns(*sp, id, view); };
    ListModel* model = s.models[id];
    static_cast<ListView*>(view)->onEditEnd = [sp, id, model](bool accepted) {
        if (accepted) {
            user::completeEdit(*sp->window, id, model->editedTexts());
        } else {
            user::cancelEdit(*sp->window, id);
        }
    };
}

// Opens the row the model edits, at its first column that takes a text, or closes the editor.
void editInPlace(Shown& s, ControlId id, ListView* view) {
    ListModel* model = s.models[id];
    const int row = s.c(id).editRow;
    if (row == 0) {
        view->dropEditor();
        model->editRow(0);
        return;
    }
    model->rowsChanged();  // a row the program has just added for the edit
    model->editRow(row);
    for (int c = 0; c < model->columnCount(QModelIndex()); ++c) {
        const QModelIndex cell = model->index(row - 1, c);
        if ((model->flags(cell) & Qt::ItemIsEditable) != 0) {
            view->setFocus();
            view->editCell(cell);
            return;
        }
    }
}

bool applyList(Shown& s, ControlId id, QWidget* w, Prop prop) {
    auto* view = static_cast<QTreeView*>(w);
    const win::Control& c = s.c(id);
    switch (prop) {
        case Prop::SelectedRow:
            if (c.selectedRow >= 1) {
                view->setCurrentIndex(view->model()->index(c.selectedRow - 1, 0));
            } else {
                view->clearSelection();
            }
            return true;
        case Prop::Format: {
            ListModel* model = s.models[id];
            model->formatChanged();
            std::vector<win::ListGroup> groups;
            for (const win::ListGroup& g : c.format.groups) {
                if (const win::ListGroup shown = model->lines().onLastLine(g); shown.columns > 0) {
                    groups.push_back(shown);
                }
            }
            // A list without a heading shows no empty header band over its rows.
            const bool headed =
                !groups.empty() ||
                std::any_of(c.format.columns.begin(), c.format.columns.end(),
                            [](const win::ListColumn& col) { return !col.heading.empty(); });
            view->setHeaderHidden(!headed);
            static_cast<GroupHeader*>(view->header())->setGroups(std::move(groups));
            fitSoon(s, id, view);
            applyList(s, id, w, Prop::SelectedRow);
            return true;
        }
        case Prop::Rows:
            s.models[id]->rowsChanged();
            fitSoon(s, id, view);
            applyList(s, id, w, Prop::SelectedRow);
            return true;
        case Prop::Edit:
            editInPlace(s, id, static_cast<ListView*>(view));
            return true;
        default:
            return false;
    }
}

Made makeDropList(Shown&, ControlId, QWidget* host) {
    auto* combo = new DropList(host);
    combo->setEditable(false);
    // The choices come after the list is first shown (a port list filled once a model is
    // picked): the list keeps room for the longest of them whenever they change.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return {combo};
}

// The model decides what a pick chooses; a pick it refuses shows its own choice again.
void connectDropList(Shown& s, ControlId id, QWidget* w) {
    Shown* sp = &s;
    QObject::connect(static_cast<QComboBox*>(w), &QComboBox::activated, [sp, id](int index) {
        if (sp->users() && !user::choose(*sp->window, id, index + 1)) {
            apply(*sp, id, Prop::SelectedRow);
        }
    });
}

// The items are set again only when their texts changed, so that a refresh after every event
// does not close a list the user holds open.
void syncItems(Shown& s, ControlId id, QComboBox* combo) {
    QStringList texts;
    const size_t rows = s.window->rows(id);
    for (size_t row = 1; row <= rows; ++row) {
        texts.push_back(QString::fromStdString(s.window->choiceText(id, row)));
    }
    QStringList now;
    for (int i = 0; i < combo->count(); ++i) {
        now.push_back(combo->itemText(i));
    }
    if (texts != now) {
        combo->clear();
        combo->addItems(texts);
    }
}

// A drop list is never narrower than its format's columns: the choices that come after the
// window is first shown (baud rates once a model is picked) fit without the list, and with it
// the window, changing width.
void holdFormatWidth(Shown& s, ControlId id, QComboBox* combo) {
    int width = 0;
    for (const auto& column : s.c(id).format.columns) {
        width += column.width;
    }
    if (width <= 0) {
        return;
    }
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    const QSize text(static_cast<int>(std::lround(width * s.du)), combo->fontMetrics().height());
    combo->setMinimumWidth(
        combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, combo).width());
}

bool applyDropList(Shown& s, ControlId id, QWidget* w, Prop prop) {
    auto* combo = static_cast<QComboBox*>(w);
    switch (prop) {
        case Prop::Format:
            holdFormatWidth(s, id, combo);
            [[fallthrough]];
        case Prop::Rows:
            syncItems(s, id, combo);
            combo->setCurrentIndex(s.c(id).selectedRow - 1);
            return true;
        case Prop::Value:
        case Prop::SelectedRow:
            combo->setCurrentIndex(s.c(id).selectedRow - 1);
            return true;
        default:
            return false;
    }
}

}  // namespace

void fitHeldColumns(Shown& s) {
    std::set<ControlId> lists;
    lists.swap(s.unfitted);
    for (const ControlId id : lists) {
        if (auto* view = qobject_cast<QTreeView*>(s.at(id))) {
            fitColumns(s, id, view);
        }
    }
}

constinit const Adapter kListAdapter{
    .kind = win::ControlKind::List, .make = makeList, .connect = connectList, .apply = applyList};
constinit const Adapter kDropListAdapter{.kind = win::ControlKind::DropList,
                                         .make = makeDropList,
                                         .connect = connectDropList,
                                         .apply = applyDropList};

}  // namespace qm::qtui::detail
