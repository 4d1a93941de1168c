// The pages of a window's sheets that are not in front wait to be made until the window has
// been painted once: a window with many pages maps in the time its front pages take. The
// pages that wait stand in with the sizes they had the last time the window was shown, so the
// window opens at the size it will keep and nothing moves once they are made.

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <numeric>

#include "platform/qtui/src/adapter.hpp"
#include "platform/window/layout_rules.hpp"
#include "platform/window/mnemonics.hpp"

namespace qm::qtui::detail {

using win::ControlId;
using win::ControlKind;

namespace {

// A window not painted within this time (started hidden, or on a screen that paints nothing)
// makes its pages all the same.
constexpr int kLatestMs = 250;

// The tab in front of its sheet as the sheet will open: its choice, else its first tab.
bool inFront(const win::Window& w, ControlId tab) {
    const ControlId sheet = w.parent(tab);
    const std::vector<ControlId> tabs = w.members(sheet);
    const int choice = w.control(sheet).choice;
    const size_t front = choice >= 1 && static_cast<size_t>(choice) <= tabs.size()
                             ? static_cast<size_t>(choice - 1)
                             : 0;
    return front < tabs.size() && tabs[front] == tab;
}

// Of the controls under `under` (none: the window), those in a page that is not in front and
// has kept hints wait with the outermost such page; the others are returned, to be made now.
std::vector<ControlId> waitWithPages(Shown& s, const std::vector<ControlId>& controls,
                                     ControlId under) {
    const win::Window& w = *s.window;
    std::vector<ControlId> now;
    for (const ControlId id : controls) {
        ControlId waits = win::kNoControl;
        for (ControlId at = w.parent(id); at != under && at != win::kNoControl; at = w.parent(at)) {
            if (w.kind(at) == ControlKind::Tab && s.keptPages->contains(at) && !inFront(w, at)) {
                waits = at;
            }
        }
        if (waits == win::kNoControl) {
            now.push_back(id);
        } else {
            s.unmadeIn[static_cast<size_t>(id - 1)] = waits;
            s.unmade[waits].push_back(id);
        }
    }
    return now;
}

// The hints of every page the window has made, over those kept: a page inside one whose
// controls still wait keeps the hints it had.
PageHintMap hintsOf(const Shown& s) {
    PageHintMap pages = s.keptPages.value_or(PageHintMap());
    for (size_t i = 1; i <= s.window->count(); ++i) {
        const ControlId id = static_cast<ControlId>(i);
        if (s.c(id).kind == ControlKind::Tab) {
            if (const auto* page = dynamic_cast<const Page*>(s.at(id))) {
                pages[id] = {page->sizeHint(), page->minimumSizeHint()};
            }
        }
    }
    return pages;
}

}  // namespace

void notePages(Shown& s) {
    if (s.pagesNoted || s.pageSizePath.empty() || !s.top->isVisible()) {
        return;
    }
    s.pagesNoted = true;
    const PageHintMap pages = hintsOf(s);
    if (pages.empty() || (s.keptPages && *s.keptPages == pages)) {
        return;
    }
    // A cache that cannot be written costs the next opening its speed, nothing else.
    PageSizeFile(s.pageSizePath).store(s.pageSignature, pages);
    s.keptPages = pages;
}

namespace {

// Waits for the first expose of the window, which paints it, and then makes its pages.
class FirstPaint final : public QObject {
  public:
    FirstPaint(Shown& s, QWindow* window) : QObject(window), s_(s) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // After the expose is handled: the window paints first.
            QTimer::singleShot(0, s_.top, [sp = &s_] { afterFirstPaint(*sp); });
            deleteLater();
        }
        return false;
    }

  private:
    Shown& s_;
};

}  // namespace

void setBuddies(Shown& s) {
    const size_t n = s.window->count();
    for (size_t i = 1; i <= n; ++i) {
        const ControlId id = static_cast<ControlId>(i);
        auto* label = qobject_cast<QLabel*>(s.at(id));
        if (label == nullptr || s.c(id).kind != ControlKind::Prompt) {
            continue;
        }
        // An unmarked prompt names only the field right after it: a note takes no letter.
        if (win::markedLetter(s.c(id).text) == 0) {
            if (win::labelsEntry(*s.window, id)) {
                label->setBuddy(s.at(static_cast<ControlId>(i + 1)));
            }
            continue;
        }
        for (size_t j = i + 1; j <= n; ++j) {
            if (win::isFocusable(s.c(static_cast<ControlId>(j)).kind)) {
                label->setBuddy(s.at(static_cast<ControlId>(j)));
                break;
            }
        }
    }
}

void planPages(Shown& s) {
    const win::Window& w = *s.window;
    s.unmadeIn.assign(w.count(), win::kNoControl);
    std::vector<ControlId> ids(w.count());
    std::iota(ids.begin(), ids.end(), ControlId{1});
    const bool pages = std::any_of(ids.begin(), ids.end(),
                                   [&w](ControlId id) { return w.kind(id) == ControlKind::Tab; });
    // A child window of a frame is laid out by its frame's area, which has no room to hold.
    if (!pages || s.pageSizePath.empty() || s.sub != nullptr) {
        return;
    }
    s.pageSignature = pageSignature(w, s.du, s.dv, QApplication::style()->name());
    s.keptPages = PageSizeFile(s.pageSizePath).find(s.pageSignature);
    if (s.keptPages) {
        waitWithPages(s, ids, win::kNoControl);
    }
}

bool unmade(const Shown& s, ControlId id) {
    return id >= 1 && static_cast<size_t>(id) <= s.unmadeIn.size() &&
           s.unmadeIn[static_cast<size_t>(id - 1)] != win::kNoControl;
}

void holdPages(Shown& s) {
    for (const auto& [tab, controls] : s.unmade) {
        if (auto* page = dynamic_cast<Page*>(s.at(tab))) {
            page->holdHints(s.keptPages->at(tab));
        }
    }
}

namespace {

// Makes the controls of the pages given, which stop waiting; with `nested`, the pages inside
// them that are not in front wait on.
void makePages(Shown& s, const std::vector<ControlId>& tabs, bool nested) {
    std::vector<ControlId> controls;
    for (const ControlId tab : tabs) {
        const auto it = s.unmade.find(tab);
        if (it == s.unmade.end()) {
            continue;
        }
        std::vector<ControlId> held = std::move(it->second);
        s.unmade.erase(it);
        for (const ControlId c : held) {
            s.unmadeIn[static_cast<size_t>(c - 1)] = win::kNoControl;
        }
        if (nested) {
            held = waitWithPages(s, held, tab);
        }
        controls.insert(controls.end(), held.begin(), held.end());
    }
    if (controls.empty()) {
        return;
    }
    // In table order: what holds a control is made before it.
    std::sort(controls.begin(), controls.end());
    Applying guard(s);
    // A page in front is out of sight while its controls are made: shown one by one, each
    // would lay out and polish the page first; shown with the page, they are laid out once.
    std::vector<Page*> inSight;
    for (const ControlId tab : tabs) {
        if (auto* page = dynamic_cast<Page*>(s.at(tab)); page != nullptr && page->isVisible()) {
            page->hide();
            inSight.push_back(page);
        }
    }
    s.cells = win::layout::gridCells(*s.window);
    for (const ControlId c : controls) {
        build(s, c);
    }
    s.cells.clear();
    setBuddies(s);
    for (const ControlId c : controls) {
        applyAll(s, c);
    }
    for (const ControlId tab : tabs) {
        if (auto* page = dynamic_cast<Page*>(s.at(tab))) {
            page->releaseHints();
        }
    }
    for (Page* page : inSight) {
        page->show();
    }
    holdPages(s);
    applyGrowth(s);
    s.tabOrder.clear();
    layoutSoon(s);
}

}  // namespace

void makeFrontPage(Shown& s, ControlId tab, bool byUser) {
    // The toolkit brings a sheet's first tab to the front as it is added, whatever the
    // window's choice: only the page the window shows, or the one the user chose, is made.
    if (byUser || inFront(*s.window, tab)) {
        makePageOf(s, tab);
    }
}

void makePageOf(Shown& s, ControlId id) {
    const ControlId tab = s.unmade.contains(id) ? id
                          : unmade(s, id)       ? s.unmadeIn[static_cast<size_t>(id - 1)]
                                                : win::kNoControl;
    if (tab != win::kNoControl) {
        makePages(s, {tab}, true);
    }
}

void afterFirstPaint(Shown& s) {
    std::vector<ControlId> tabs;
    for (const auto& [tab, controls] : s.unmade) {
        tabs.push_back(tab);
    }
    makePages(s, tabs, false);
    // Once the layout has taken the pages in.
    QTimer::singleShot(0, s.top, [sp = &s] { notePages(*sp); });
}

void watchFirstPaint(Shown& s) {
    if (s.pageSizePath.empty() || s.sub != nullptr) {
        return;
    }
    if (QWindow* window = s.top->windowHandle()) {
        new FirstPaint(s, window);
    }
    QTimer::singleShot(kLatestMs, s.top, [sp = &s] { afterFirstPaint(*sp); });
}

}  // namespace qm::qtui::detail
