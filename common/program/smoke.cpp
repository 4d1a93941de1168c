/*
 * Plays scripted steps against a running Qt window program and collects what went wrong. then()
 * queues a step under a window caption, and set(), press(), screenshot() and close() build on it.
 * run() and during() each hold a Driver for the length of the call, and its timer takes the steps
 * in order while the program's own loops turn. The steps and problems live in the Smoke object, so
 * queue the steps first and keep the object in place until the call returns. A step whose window
 * is not ready in time ends the script.
 */
#include "common/program/smoke.hpp"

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

win::Window* shownWith(qtui::QtUi& ui, const std::string& caption) {
    for (win::Window* w : ui.windows()) {
        QWidget* top = ui.topWidget(*w);
        // A minimised window still counts as visible to Qt, so steps can reach it; with equal
        // captions the first match wins.
        if (w->caption() == caption && top != nullptr && top->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

void endEveryWindow(qtui::QtUi& ui) {
    for (win::Window* w : ui.windows()) {
        w->post(win::events::CloseDown);
    }
}

// Types as a person does: the text, then leaving the field.
bool typeInto(QWidget* widget, const std::string& value) {
    auto* edit = qobject_cast<QLineEdit*>(widget);
    // A compound widget such as a spin box keeps its line edit as a child.
    if (edit == nullptr && widget != nullptr) {
        edit = widget->findChild<QLineEdit*>();
    }
    if (edit == nullptr) {
        return false;
    }
    edit->setText(QString::fromStdString(value));
    // setText() clears the modified flag, so it is set again afterwards to look like typing.
    edit->setModified(true);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        emit spin->editingFinished();
    } else {
        emit edit->editingFinished();
    }
    return true;
}

bool setWidget(QWidget* widget, const std::string& value) {
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        // Any value but "0" means ticked, the empty string included; a box already in that state
        // is not clicked.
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
        // Qt sends activated only for a user's pick, so setCurrentIndex() alone would not reach
        // its listeners.
        emit combo->activated(i);
        return true;
    }
    return typeInto(widget, value);
}

}  // namespace

// Runs the steps from a timer of the GUI thread, whichever window's loop is running.
class Smoke::Driver {
  public:
    explicit Driver(Smoke& smoke) : smoke_(smoke) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(20);
        // The first step's patience counts from here, so the program's start-up uses part of it.
        waiting_.start();
    }

  private:
    void tick() {
        qtui::QtUi* ui = qtUi();
        // Ticks from a loop nested inside a running step stop here, so steps never overlap.
        if (ui == nullptr || busy_) {
            return;
        }
        if (waiting_.elapsed() < smoke_.pause.count() && next_ > 0) {
            return;
        }
        if (next_ >= smoke_.steps_.size()) {
            // The windows get one patience to close by themselves; after that they are asked again
            // each time it runs out.
            if (!ui->windows().empty() && waiting_.elapsed() > smoke_.patience.count()) {
                smoke_.problem("windows still open after the last step");
                endEveryWindow(*ui);
                waiting_.restart();
            }
            return;
        }
        const Step& step = smoke_.steps_[next_];
        win::Window* w = shownWith(*ui, step.caption);
        // A person acts on what the window shows once it has taken what is already queued: a
        // pick that shows a field must have been handled before the field is typed into, however
        // long the window took to get to it.
        if (w == nullptr || w->hasEvents()) {
            if (waiting_.elapsed() > smoke_.patience.count()) {
                // Steps are counted from 1 in the message: next_ == 1 reads "step 2".
                smoke_.problem("step " + std::to_string(next_ + 1) + ": " +
                               (w == nullptr ? "no window '" + step.caption + "' showed up"
                                             : "window '" + step.caption +
                                                   "' never took the events queued for it"));
                // Later steps build on this one, so they are skipped and only the closing of the
                // windows is awaited.
                next_ = smoke_.steps_.size();
                endEveryWindow(*ui);
                waiting_.restart();
            }
            return;
        }
        ++next_;
        // A step may open a modal window whose loop runs this timer again.
        busy_ = true;
        step.act(*w, *ui);
        busy_ = false;
        // Restarted after the step returns, so a slow step takes nothing from the next one's pause
        // or patience.
        waiting_.restart();
    }

    Smoke& smoke_;
    QTimer timer_;
    QElapsedTimer waiting_;
    size_t next_ = 0;
    bool busy_ = false;
};

Smoke& Smoke::then(std::string caption, Act act) {
    steps_.push_back(Step{std::move(caption), std::move(act)});
    return *this;
}

Smoke& Smoke::set(std::string caption, std::string label, std::string value) {
    // The step runs after set() has returned, hence the copies of label and value.
    return then(std::move(caption), [this, label, value](win::Window& w, qtui::QtUi& ui) {
        if (!setWidget(ui.widget(w, label), value)) {
            problem("cannot set " + label + " to '" + value + "'");
        }
    });
}

Smoke& Smoke::press(std::string caption, std::string label) {
    return then(std::move(caption), [this, label](win::Window& w, qtui::QtUi& ui) {
        if (QAction* a = ui.action(w, label)) {
            a->trigger();
        } else if (auto* b = qobject_cast<QAbstractButton*>(ui.widget(w, label))) {
            b->click();
        } else {
            problem("nothing to press at " + label);
        }
    });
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
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // argv points into words, which must not change from here on; "KitDemo" with "/debug" gives
    // argc 2 and a closing null.
    argv.push_back(nullptr);
    Driver driver(*this);
    return program::run(static_cast<int>(words.size()), argv.data(), spec);
}

void Smoke::during(const std::function<void()>& call) {
    Driver driver(*this);
    call();
}

}  // namespace qm::program
