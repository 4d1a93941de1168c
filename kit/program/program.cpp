#include "kit/program/program.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "common/single_instance.hpp"
#include "common/window_link.hpp"
#include "platform/os/folders.hpp"
#include "platform/profile/profile.hpp"
#include "platform/qtui/desktop.hpp"
#include "platform/report/qt/qt_printer.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/trace.hpp"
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

// Qt's own lines (the web engine's start-up, a page's script console, the toolkit's warnings)
// are trace lines like the program's: they reach standard error only when traces were asked
// for. A fatal one is always said.
class QtLines {
  public:
    QtLines() : previous_(qInstallMessageHandler(&QtLines::take)) {}
    ~QtLines() { qInstallMessageHandler(previous_); }
    QtLines(const QtLines&) = delete;
    QtLines& operator=(const QtLines&) = delete;

  private:
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type != QtFatalMsg && !rt::tracingRequested()) {
            return;
        }
        const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    }
    QtMessageHandler previous_;
};

// Top-level windows the program made itself beside its window procedures (the support pages)
// close, in the order they were opened, while the application that they need still stands.
void closeLeftWindows() {
    QWidgetList left = QApplication::topLevelWidgets();
    left.removeIf([](const QWidget* w) { return !w->testAttribute(Qt::WA_DeleteOnClose); });
    for (QWidget* w : left) {
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void sayToTerminal(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// A service started by hand from a terminal runs hidden: it says so once, to standard error,
// naming its process, as soon as its main window has opened (it is then the one that runs,
// which a second start is not). A start that found the service running already (its main
// window's Init gives Notify) says only that.
class BackgroundNote {
  public:
    BackgroundNote(const ProgramSpec& spec, const win::WindowManager& main)
        : spec_(spec),
          wanted_(!spec.backgroundNote.empty() &&
                  startedFromATerminal(rt::programCommandLine(), ::isatty(STDIN_FILENO) == 1,
                                       ::isatty(STDERR_FILENO) == 1)) {
        if (!wanted_) {
            return;
        }
        // The window opens in Init; the toolkit's loop first turns once it waits for the user
        // (or under a box that Init shows, before or after it opened).
        QObject::connect(&look_, &QTimer::timeout, [this, &main] {
            if (main.opened()) {
                look_.stop();
                const std::string pid = std::to_string(::getpid());
                sayToTerminal(spec_.backgroundNote + "\n(Process " + pid + "; \"kill " + pid +
                              "\" ends it now.)\n");
            }
        });
        look_.start(kLookMs);
    }
    BackgroundNote(const BackgroundNote&) = delete;
    BackgroundNote& operator=(const BackgroundNote&) = delete;

    void ended(win::Level init) const {
        if (wanted_ && init == win::Level::Notify) {
            sayToTerminal(spec_.name + " already runs in the background: this start ends.\n");
        }
    }

  private:
    static constexpr int kLookMs = 100;
    const ProgramSpec& spec_;
    const bool wanted_;
    QTimer look_;
};

// A piece of the start that the main window needs only later, done on a thread of its own
// beside the rest of the start, and waited for when the program ends. Without a job, nothing.
// A job that needs another's result starts once that one has ended.
class Ahead {
  public:
    explicit Ahead(std::function<void()> job, const Ahead* after = nullptr) {
        std::promise<void> ended;
        done_ = ended.get_future().share();
        if (!job) {
            ended.set_value();
            return;
        }
        std::shared_future<void> before =
            after != nullptr ? after->done_ : std::shared_future<void>();
        thread_ = std::thread(
            [job = std::move(job), before = std::move(before), ended = std::move(ended)]() mutable {
                if (before.valid()) {
                    before.wait();
                }
                job();
                ended.set_value();
            });
    }
    ~Ahead() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

  private:
    std::shared_future<void> done_;
    std::thread thread_;
};

// The font configuration that a window's first text needs takes a while to load (its files,
// the caches of every font folder). It loads while the application and the libraries start,
// so that the main window's first layout finds it loaded; the toolkit's own start of it then
// takes the one loaded (the library makes one configuration per process, whichever thread asks
// first). The library comes with the toolkit's: looked up, not linked.
std::function<void()> fontConfiguration() {
    using Init = int (*)();
    auto* init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"));
    return init != nullptr ? std::function<void()>([init] { init(); }) : nullptr;
}

// The toolkit's font database (the families and styles of every font the configuration names)
// fills once the application stands and the font configuration has loaded (asked while it
// loads, the font library loads a second configuration of its own beside it and throws one
// away), while the libraries start and the main window is built, so that the window's first
// text finds it filled. The database is one for all threads and
// safe for them. The job loads no font itself: a font the window's text loads is the window
// thread's own, and the database is locked while one loads.
std::function<void()> fontDatabase() {
    return [] { QFontDatabase::families(); };
}

// The toolkit's accessibility bridge connects to the session bus at the first text a window
// sets, and waits there for the connection: for a bus slow to answer, or for none (the bus
// library then tries to start one), the first window waited as long. The connection is made as
// soon as the application stands, and the bridge finds it made. A platform without a screen
// has no bridge to serve.
std::function<void()> sessionBus() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        return nullptr;
    }
    return [] { QDBusConnection::sessionBus(); };
}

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
    const BackgroundNote note(spec, *main);
    const win::Level init = main->Run();
    note.ended(init);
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

std::string windowClass(const ProgramIdentity& identity) {
    constexpr std::string_view kPrefix = "quillmark-";
    const std::string& entry = identity.desktopEntry;
    return entry.starts_with(kPrefix) && entry.size() > kPrefix.size()
               ? entry.substr(kPrefix.size())
               : identity.about.name;
}

bool startedFromATerminal(const rt::CommandLine& commandLine, bool inputIsATerminal,
                          bool errorIsATerminal) {
    return inputIsATerminal && errorIsATerminal && !commandLine.hasValue("CalledBy") &&
           !commandLine.hasValue("BridgeStartup");
}

namespace {

common::ProgramAbout aboutWithVersion(const ProgramSpec& spec) {
    common::ProgramAbout about = programIdentity(spec).about;
    about.version = spec.version;
    return about;
}

}  // namespace

bool answeredAbout(int argc, char** argv, std::string_view version) {
    const std::string name =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("program");
    return common::answerAboutRequest(
        argc, argv, aboutWithVersion({.name = name, .version = std::string(version)}));
}

constexpr rlim_t kFilesForABox = 64;

std::optional<std::string> openFilesShortage(std::string_view program) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= kFilesNeeded) {
        return std::nullopt;
    }
    const rlim_t was = files.rlim_cur;
    files.rlim_cur = std::min<rlim_t>(kFilesNeeded, files.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur >= kFilesNeeded) {
        return std::nullopt;
    }
    return std::string(program) + " cannot start: it may have only " + std::to_string(was) +
           " files open at once (ulimit -n), and the system allows no more than " +
           std::to_string(files.rlim_max) + "; it needs " + std::to_string(kFilesNeeded) +
           ". Raise the limit (ulimit -n " + std::to_string(kFilesNeeded) +
           ", or the nofile limit in /etc/security/limits.conf) and start it again.";
}

int run(int argc, char** argv, const ProgramSpec& spec) {
    const ProgramIdentity identity = programIdentity(spec);
    if (common::answerAboutRequest(argc, argv, aboutWithVersion(spec))) {
        return kExitOk;
    }
    if (const std::optional<std::string> shortage = openFilesShortage(spec.name)) {
        std::fprintf(stderr, "%s\n", shortage->c_str());
        rlimit files{};
        // Below a few dozen files the window system itself cannot start: standard error only.
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur >= kFilesForABox) {
            Application app(argc, argv);
            QMessageBox::critical(nullptr, QString::fromStdString(spec.name),
                                  QString::fromStdString(*shortage));
        }
        return kExitNotOpened;
    }
    const QtLines qtLines;
    // The font library reads the environment on its thread: variables are set before this
    // (the page module sets the web engine's when the user first opens a page, long after the
    // configuration has loaded).
    const Ahead fonts(fontConfiguration());
    Application app(argc, argv);
    const Ahead bus(sessionBus());
    QApplication::setApplicationName(QString::fromStdString(windowClass(identity)));
    QGuiApplication::setDesktopFileName(QString::fromStdString(identity.desktopEntry));
    // Looking through the desktop's icon theme takes a while, and a window manager takes an
    // icon given after the map as well: the suite's icon is looked up once the first events
    // are taken, and the windows that opened without it get it then.
    QTimer::singleShot(0, [] {
        const QIcon icon = suiteIcon();
        QApplication::setWindowIcon(icon);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowIcon().isNull()) {
                top->setWindowIcon(icon);
            }
        }
    });
    rt::setProgramCommandLine(argc, argv);
    qtui::Desktop desktop;
    if (const std::string cache = os::userCacheFolder(); !cache.empty()) {
        desktop.ui().keepPageSizes(os::joinPath(cache, "page-sizes"));
    }
    const Ahead families(fontDatabase(), &fonts);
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
        closeLeftWindows();
    }
    return exitCode;
}

}  // namespace qm::program
