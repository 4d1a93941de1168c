#include "kit/program/program.hpp"

#include <QApplication>
#include <QIcon>
#include <filesystem>
#include <optional>

#include "common/single_instance.hpp"
#include "common/window_link.hpp"
#include "platform/os/folders.hpp"
#include "platform/profile/profile.hpp"
#include "platform/qtui/desktop.hpp"
#include "platform/report/qt/qt_printer.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/session.hpp"

namespace qm::program {

namespace {

// The libraries started so far; they stop in reverse order, also when the main window throws.
class StartedLibraries {
  public:
    StartedLibraries(const std::vector<Library>& libraries, Context& context) {
        for (const Library& l : libraries) {
            if (l.start != nullptr) {
                l.start(&context.error(), &context.settings());
            }
            started_.push_back(l);
        }
    }
    ~StartedLibraries() {
        for (auto it = started_.rbegin(); it != started_.rend(); ++it) {
            if (it->stop != nullptr) {
                it->stop();
            }
        }
    }
    StartedLibraries(const StartedLibraries&) = delete;
    StartedLibraries& operator=(const StartedLibraries&) = delete;

  private:
    std::vector<Library> started_;
};

// The application of a program's own main, or the one a test made before.
class Application {
  public:
    Application(int& argc, char** argv) {
        if (qApp == nullptr) {
            owned_.emplace(argc, argv);
        }
    }

  private:
    std::optional<QApplication> owned_;
};

// Every report of the program goes to paper through the print dialog, or into a PDF file in the
// user's documents folder when no printer is set up; a printer the host installed before (a
// test's) stays.
class RealPrinter {
  public:
    RealPrinter() {
        if (report::installedPrinter() == nullptr) {
            report::setPrinter(&printer_);
            installed_ = true;
        }
    }
    ~RealPrinter() {
        if (installed_) {
            report::setPrinter(nullptr);
        }
    }
    RealPrinter(const RealPrinter&) = delete;
    RealPrinter& operator=(const RealPrinter&) = delete;

  private:
    report::QtPrinter printer_;
    bool installed_ = false;
};

// The main window as the single-instance guard brings it back for a second start, while the
// window lives.
class GuardedWindow {
  public:
    GuardedWindow(common::cSingleInstance& guard, win::Window& window)
        : guard_(guard), link_(window) {
        guard_.SetWindow(link_.handle());
    }
    ~GuardedWindow() { guard_.SetWindow(0); }
    GuardedWindow(const GuardedWindow&) = delete;
    GuardedWindow& operator=(const GuardedWindow&) = delete;

  private:
    common::cSingleInstance& guard_;
    const common::WindowLink link_;
};

std::optional<ProgramIdentity>& registered() {
    static std::optional<ProgramIdentity> identity;
    return identity;
}

// The suite's icon from the desktop's icon theme, else the one an installation put under its
// prefix (<prefix>/lib/quillmark -> <prefix>/share/icons), or the build drew beside its
// program folder (build/bin -> build/icons), so that every window carries it.
QIcon suiteIcon() {
    const std::filesystem::path programs = std::filesystem::path(os::programPath()).parent_path();
    QIcon fallback;
    for (const std::filesystem::path& icons :
         {programs.parent_path().parent_path() / "share/icons/hicolor",
          programs.parent_path() / "icons/hicolor"}) {
        for (const char* size : {"16x16", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
            const std::filesystem::path png = icons / size / "apps/quillmark.png";
            if (std::filesystem::exists(png)) {
                fallback.addFile(QString::fromStdString(png.string()));
            }
        }
        if (!fallback.isNull()) {
            break;
        }
    }
    return QIcon::fromTheme(QStringLiteral("quillmark"), fallback);
}

int runMainWindow(const ProgramSpec& spec, Context& context, common::cSingleInstance& guard) {
    if (!spec.mainWindow) {
        rt::debugOut(spec.name + ": no main window");
        return kExitNotOpened;
    }
    if (win::sessionEnding()) {
        return kExitOk;  // asked to end during start-up: no window opens any more
    }
    const std::unique_ptr<win::WindowManager> main = spec.mainWindow(context);
    const GuardedWindow guarded(guard, main->window());
    const win::Level init = main->Run();
    return init == win::Level::Benign ? kExitOk : kExitNotOpened;
}

}  // namespace

Context::Context(std::string name, std::string settingsFolder, rt::CommandLine commandLine,
                 std::string iniName)
    : name_(std::move(name)),
      folder_(std::move(settingsFolder)),
      commandLine_(std::move(commandLine)),
      settings_(profile::joinPath(folder_, iniName.empty() ? name_ + ".ini" : iniName)) {}

ProgramRegistration::ProgramRegistration(ProgramIdentity identity) {
    registered() = std::move(identity);
}

ProgramIdentity programIdentity(const ProgramSpec& spec) {
    if (registered()) {
        return *registered();
    }
    return {.about = {.name = spec.name}, .desktopEntry = "quillmark-" + spec.name};
}

bool answeredAbout(int argc, char** argv) {
    const std::string name =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("program");
    return common::answerAboutRequest(argc, argv, programIdentity({.name = name}).about);
}

int run(int argc, char** argv, const ProgramSpec& spec) {
    const ProgramIdentity identity = programIdentity(spec);
    if (common::answerAboutRequest(argc, argv, identity.about)) {
        return kExitOk;
    }
    Application app(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(spec.name));
    QGuiApplication::setDesktopFileName(QString::fromStdString(identity.desktopEntry));
    QApplication::setWindowIcon(suiteIcon());
    rt::setProgramCommandLine(argc, argv);
    qtui::Desktop desktop;
    const win::ProgramSession session;
    const RealPrinter printer;

    common::cSingleInstance guard;
    if (!spec.instanceGuard.empty() &&
        guard.Check(spec.instanceGuard, 0, spec.bringFirstToFront ? 1 : 0) == 0) {
        return kExitOtherInstance;
    }
    Context context(spec.name, profile::QMINI_GETQMFOLDER(), rt::programCommandLine(),
                    spec.iniName);
    if (spec.beforeLibraries && !spec.beforeLibraries(context)) {
        return kExitNotOpened;
    }
    if (win::sessionEnding()) {
        return kExitOk;
    }
    int exitCode = kExitOk;
    {
        StartedLibraries libraries(spec.libraries, context);
        exitCode = runMainWindow(spec, context, guard);
        // A window beside the main one may still use a library: it ends first.
        win::closeModeless();
    }
    return exitCode;
}

}  // namespace qm::program
