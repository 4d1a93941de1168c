/*
 * Turns a script of steps into actions on live windows. The chained calls only append to steps_;
 * nothing happens until run() or during() makes a Driver, whose timer then takes the steps in
 * order from inside the event loop. Each step finds its window by caption, waits until holdUp()
 * has no objection, and acts through the real Qt widgets. What fails goes into problems_ instead
 * of being thrown. Many of the stored closures capture this, so the Smoke must stay where it is
 * until the run ends.
 */
#include "testkit/program/smoke.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include "platform/window/ui.hpp"

namespace qm::program {

namespace {

qtui::QtUi* qtUi() {
    return dynamic_cast<qtui::QtUi*>(&win::ui());
}

// The first match in the order of ui.windows() wins, so of two open windows with one caption a
// step reaches just the earlier.
win::Window* shownWith(qtui::QtUi& ui, const std::string& caption, bool hiddenToo) {
    for (win::Window* w : ui.windows()) {
        QWidget* top = ui.topWidget(*w);
        if (w->caption() == caption && top != nullptr && (hiddenToo || top->isVisible())) {
            return w;
        }
    }
    return nullptr;
}

// Only posts the request: each window closes when its own loop takes the event, so windows may
// still be open when this returns.
void endEveryWindow(qtui::QtUi& ui) {
    for (win::Window* w : ui.windows()) {
        w->post(win::events::CloseDown);
    }
}

// Types as a person does: the text, then leaving the field.
bool typeInto(QWidget* widget, const std::string& value) {
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (edit == nullptr && widget != nullptr) {
        // A spin box is no QLineEdit but holds one as a child.
        edit = widget->findChild<QLineEdit*>();
    }
    if (edit == nullptr) {
        return false;
    }
    edit->setText(QString::fromStdString(value));
    // setText() clears the modified flag, so it has to be set after the text for the value to
    // count as typed.
    edit->setModified(true);
    // The signal comes from the spin box itself, as its listeners are connected to it and not to
    // the edit inside.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        emit spin->editingFinished();
    } else {
        emit edit->editingFinished();
    }
    return true;
}

bool setWidget(QWidget* widget, const std::string& value) {
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        // Any value but "0" means checked. The click toggles, so a box already in the wanted state
        // is left alone.
        if (box->isChecked() != (value != "0")) {
            box->click();
        }
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const int i = combo->findText(QString::fromStdString(value));
        if (i < 0) {
            return false;
        }
        combo->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so it
        // is emitted here.
        emit combo->activated(i);
        return true;
    }
    return typeInto(widget, value);
}

// A control the window does not have is not waited for: the step says it is not there.
Smoke::Ready withinReach(const std::string& label) {
    return [label](const win::Window& w) { return !w.exists(label) || w.reachable(label); };
}

// Why a control is out of reach, in the words of a step that waited for it in vain.
std::string outOfReach(const win::Window& w, const std::string& label) {
    // The order matters: the last answer holds only once hidden and disabled are ruled out.
    if (w.hidden(label)) {
        return label + " is hidden";
    }
    if (!w.enabled(label)) {
        return label + " is disabled";
    }
    return label + " is not on the tab in front";
}

}  // namespace

// The moment between two turns of a repeated step: its layout done and drawn.
constexpr int64_t kRepeatPauseMs = 30;

// Runs the steps from a timer of the GUI thread, whichever window's loop is running.
class Smoke::Driver {
  public:
    explicit Driver(Smoke& smoke) : smoke_(smoke) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(20);
        waiting_.start();
    }

  private:
    void tick() {
        qtui::QtUi* ui = qtUi();
        if (ui == nullptr || busy_) {
            return;
        }
        // Judged by the step about to run, so the first turn of a repeat also waits only the short
        // pause. The very first step waits for no pause at all.
        const bool repeating = next_ < smoke_.steps_.size() && smoke_.steps_[next_].again;
        const int64_t pause = repeating ? kRepeatPauseMs : smoke_.pause.count();
        if (waiting_.elapsed() < pause && next_ > 0) {
            return;
        }
        if (next_ >= smoke_.steps_.size()) {
            // After the last step the windows get the full patience to close by themselves. Those
            // left are named, as in "last step: 'A', 'B'", and asked to end; the restarted clock
            // allows them another such wait.
            if (!ui->windows().empty() && waiting_.elapsed() > smoke_.patience.count()) {
                std::string open;
                for (const win::Window* w : ui->windows()) {
                    open += (open.empty() ? " '" : ", '") + w->caption() + "'";
                }
                smoke_.problem("windows still open after the last step:" + open);
                endEveryWindow(*ui);
                waiting_.restart();
            }
            return;
        }
        const Step& step = smoke_.steps_[next_];
        win::Window* w = shownWith(*ui, step.caption, step.hiddenToo);
        if (const std::string why = holdUp(step, w); !why.empty()) {
            // The clock runs from the end of the step before. A step that runs out of patience
            // gives up all later ones too, since they build on it; setting next_ to the end leads
            // to the branch above, which watches the windows close.
            if (waiting_.elapsed() > smoke_.patience.count()) {
                smoke_.problem("step " + std::to_string(next_ + 1) + ": " + why);
                next_ = smoke_.steps_.size();
                endEveryWindow(*ui);
                waiting_.restart();
            }
            return;
        }
        if (step.again) {
            busy_ = true;
            // Answering false moves on to the next step. The clock restarts after each turn, so
            // patience covers the wait for one turn, not the whole repeat.
            if (!step.again(*w, *ui)) {
                ++next_;
            }
            busy_ = false;
            waiting_.restart();
            return;
        }
        // The step is a reference into steps_, so an act must not add steps while it runs.
        ++next_;
        // A step may open a modal window whose loop runs this timer again.
        busy_ = true;
        step.act(*w, *ui);
        busy_ = false;
        waiting_.restart();
    }

    // Why the step cannot run yet; empty once it can. A person acts on what the window shows
    // once it has taken what is already queued (a pick that shows a field must have been
    // handled before the field is typed into), however long the window takes to get to it.
    static std::string holdUp(const Step& step, const win::Window* w) {
        // This test comes first because the others use the window; queued events come before
        // ready(), which would otherwise judge a state about to change.
        if (w == nullptr) {
            return "no window '" + step.caption + "' showed up";
        }
        if (w->hasEvents()) {
            return "window '" + step.caption + "' never took the events queued for it";
        }
        if (step.ready && !step.ready(*w)) {
            return "window '" + step.caption + "' never became ready for it" +
                   (step.label.empty() ? "" : " (" + outOfReach(*w, step.label) + ")");
        }
        return {};
    }

    Smoke& smoke_;
    QTimer timer_;
    // Time since the last step or turn ended, or since the driver started.
    QElapsedTimer waiting_;
    size_t next_ = 0;
    bool busy_ = false;
};

std::chrono::milliseconds Smoke::defaultPatience() {
    // A slowdown of 3, for example, gives 15 s.
    return std::chrono::milliseconds(5000) * QM_TEST_SLOWDOWN;
}

Smoke& Smoke::add(std::string caption, Act act, Ready ready, bool hiddenToo) {
    steps_.push_back(Step{.caption = std::move(caption),
                          .act = std::move(act),
                          .ready = std::move(ready),
                          .hiddenToo = hiddenToo});
    return *this;
}

Smoke& Smoke::addFor(std::string label, std::string caption, Act act) {
    // withinReach() takes its copy of the label here, before the next line moves it away.
    add(std::move(caption), std::move(act), withinReach(label));
    steps_.back().label = std::move(label);
    return *this;
}

Smoke& Smoke::repeat(std::string caption, Again act) {
    // The act can stay empty because tick() looks at `again` first and never gets to it.
    add(std::move(caption), nullptr, nullptr);
    steps_.back().again = std::move(act);
    return *this;
}

Smoke& Smoke::then(std::string caption, Act act) {
    return add(std::move(caption), std::move(act), nullptr);
}

Smoke& Smoke::whenOpen(std::string caption, Act act) {
    return add(std::move(caption), std::move(act), nullptr, true);
}

Smoke& Smoke::set(std::string caption, std::string label, std::string value) {
    Act act = [this, label, value](win::Window& w, qtui::QtUi& ui) {
        // withinReach() lets a missing control through, so its absence is reported here at once
        // instead of after the full patience.
        if (!w.exists(label) || !setWidget(ui.widget(w, label), value)) {
            problem("cannot set " + label + " to '" + value + "'");
        }
    };
    return addFor(label, std::move(caption), std::move(act));
}

Smoke& Smoke::press(std::string caption, std::string label) {
    Act act = [this, label](win::Window& w, qtui::QtUi& ui) {
        if (!w.exists(label)) {
            // Menu items are looked up as actions first; only a label without one is tried as a
            // button.
            problem("nothing to press at " + label);
        } else if (QAction* a = ui.action(w, label)) {
            a->trigger();
        } else if (auto* b = qobject_cast<QAbstractButton*>(ui.widget(w, label))) {
            b->click();
        } else {
            problem("nothing to press at " + label);
        }
    };
    return addFor(label, std::move(caption), std::move(act));
}

Smoke& Smoke::until(std::string caption, Ready ready) {
    // The act does nothing: the wait for ready() is the whole step.
    return add(
        std::move(caption), [](win::Window&, qtui::QtUi&) {}, std::move(ready));
}

Smoke& Smoke::screenshot(std::string caption, std::string path) {
    return then(std::move(caption), [this, path](win::Window& w, qtui::QtUi& ui) {
        if (ui.topWidget(w)->grab().save(QString::fromStdString(path))) {
            saved_.push_back(path);
        } else {
            problem("screenshot not saved: " + path);
        }
    });
}

Smoke& Smoke::close(std::string caption) {
    return then(std::move(caption),
                [](win::Window& w, qtui::QtUi& ui) { ui.topWidget(w)->close(); });
}

int Smoke::run(const ProgramSpec& spec, std::vector<std::string> arguments) {
    std::vector<std::string> words{spec.name};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken only after words is complete, as growing it would invalidate them.
    // With two arguments argc is 3 and argv has a fourth, null entry.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    Driver driver(*this);
    return program::run(static_cast<int>(words.size()), argv.data(), spec);
}

void Smoke::during(const std::function<void()>& call) {
    // The driver lives just as long as the call and starts at the first step, so a second call
    // would take the same steps again.
    Driver driver(*this);
    call();
}

}  // namespace qm::program
