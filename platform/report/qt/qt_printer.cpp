#include "platform/report/qt/qt_printer.hpp"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/qtui/desktop.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::report {

namespace {

// The resolution of a PDF file, as a high resolution printer's.
constexpr int kPdfDpi = 1200;

QFont qtFont(const Font& f) {
    QFont q(QString::fromStdString(f.face.empty() ? std::string("Arial") : f.face));
    q.setPointSizeF(f.points > 0 ? f.points : 8);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

Qt::Alignment qtAlign(Align a) {
    switch (a) {
        case Align::Centre:
            return Qt::AlignHCenter;
        case Align::Right:
            return Qt::AlignRight;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft;
}

void drawPage(QPainter& painter, const Page& page, double k) {
    for (const Box& b : page.boxes) {
        const QRectF r(b.x * k, b.y * k, std::max(1.0, b.width * k), std::max(1.0, b.height * k));
        if (b.filled) {
            painter.fillRect(r, Qt::black);
        } else {
            painter.setPen(QPen(Qt::black, 0));
            painter.drawRect(r);
        }
    }
    for (const PlacedText& t : page.texts) {
        painter.setFont(qtFont(t.font));
        painter.setPen(Qt::black);
        const QString text = QString::fromStdString(t.text);
        const QFontMetricsF fm(painter.font(), painter.device());
        const double width = t.width > 0 ? t.width * k : fm.horizontalAdvance(text);
        const double height = std::max(t.height * k, fm.height());
        const QRectF r(t.x * k, t.y * k, width, height);
        painter.drawText(r, static_cast<int>(qtAlign(t.align) | Qt::AlignTop | Qt::TextDontClip),
                         text);
    }
}

// The whole sheet of the paper, in the document's orientation (Letter when none is given).
QPageLayout sheetFor(const Document& doc, const std::optional<QPageSize>& paper) {
    return QPageLayout(
        paper.value_or(QPageSize(QPageSize::Letter)),
        doc.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0));
}

void setUp(QPrinter& p, const Document& doc, const std::optional<QPageSize>& paper) {
    p.setDocName(QString::fromStdString(doc.title));
    p.setFullPage(true);
    p.setPageLayout(sheetFor(doc, paper));
}

// Whether page n (from 1) is among those the user chose in the print dialog.
bool chosen(const QPrinter& p, int n) {
    if (p.printRange() != QPrinter::PageRange) {
        return true;
    }
    const QPageRanges ranges = p.pageRanges();
    return ranges.isEmpty() ? n >= p.fromPage() && (p.toPage() == 0 || n <= p.toPage())
                            : ranges.contains(n);
}

// Draws the pages for which `wanted` holds (numbered from 1) onto a device of `dpi` dots per inch.
template <class Wanted>
bool drawPages(QPagedPaintDevice& device, int dpi, const Document& doc, Wanted wanted) {
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    const double k = dpi / 1000.0;  // device units per thousandth of an inch
    bool first = true;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (!wanted(static_cast<int>(i) + 1)) {
            continue;
        }
        if (!std::exchange(first, false) && !device.newPage()) {
            painter.end();
            return false;
        }
        drawPage(painter, doc.pages[i], k);
    }
    return painter.end();
}

bool render(QPrinter& p, const Document& doc) {
    return drawPages(p, p.resolution(), doc, [&p](int n) { return chosen(p, n); });
}

}  // namespace

void forgetLastChoices(QPrinter& p) {
    p.setCopyCount(1);
    p.setPrintRange(QPrinter::AllPages);
    p.setPageRanges(QPageRanges());
    p.setFromTo(0, 0);
}

namespace {

// The names of papersize(5), as QPageSize knows them.
struct PaperName {
    const char* name;
    QPageSize::PageSizeId id;
};
constexpr PaperName kPapers[] = {
    {"a3", QPageSize::A3},           {"a4", QPageSize::A4},
    {"a5", QPageSize::A5},           {"b4", QPageSize::B4},
    {"b5", QPageSize::B5},           {"letter", QPageSize::Letter},
    {"legal", QPageSize::Legal},     {"executive", QPageSize::Executive},
    {"tabloid", QPageSize::Tabloid}, {"ledger", QPageSize::Ledger},
};

std::optional<QPageSize> paperNamed(std::string name) {
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const PaperName& p : kPapers) {
        if (name == p.name) {
            return QPageSize(p.id);
        }
    }
    return std::nullopt;
}

// The socket of the local scheduler: the one CUPS_SERVER names, or the system's own.
struct SchedulerSocket {
    std::string path;
    bool named = false;  // by CUPS_SERVER
};

SchedulerSocket schedulerSocket() {
    const char* server = std::getenv("CUPS_SERVER");
    if (server != nullptr && server[0] == '/') {
        return {.path = server, .named = true};
    }
    return {.path = "/run/cups/cups.sock", .named = false};
}

// Where the system's scheduler keeps the queues it was given: there once a printer was set up.
constexpr const char* kQueuesFile = "/etc/cups/printers.conf";

// The scheduler has stopped: its socket file is there but nobody listens on it, or it is gone,
// where CUPS_SERVER names it or the system has printers set up (the system's queues say
// nothing of a scheduler that CUPS_SERVER names).
bool refused(const SchedulerSocket& socket) {
    const std::string& path = socket.path;
    std::error_code ec;
    if (!std::filesystem::is_socket(path, ec)) {
        return socket.named || (std::filesystem::file_size(kQueuesFile, ec) > 0 && !ec);
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool no =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        (errno == ECONNREFUSED || errno == ENOENT);
    ::close(fd);
    return no;
}

// Runs `ask` on a thread of its own and waits at most `patience` for its answer: a printing
// system that holds the question (a scheduler that is paused) never holds the window thread
// longer. The thread may outlive the wait, so it holds what it needs itself; an answer that
// comes after the wait is handed back to `late` on that thread instead.
template <class T>
std::optional<T> askWithin(std::chrono::milliseconds patience, std::function<T()> ask,
                           std::function<void(T&)> late = nullptr) {
    struct Exchange {
        std::mutex lock;
        std::condition_variable answered;
        std::optional<T> answer;
        bool waited = true;
    };
    auto exchange = std::make_shared<Exchange>();
    std::thread([exchange, ask = std::move(ask), late = std::move(late)] {
        T answer = ask();
        std::unique_lock<std::mutex> hold(exchange->lock);
        if (!exchange->waited) {
            hold.unlock();
            if (late) {
                late(answer);
            }
            return;
        }
        exchange->answer = std::move(answer);
        exchange->answered.notify_one();
    }).detach();
    std::unique_lock<std::mutex> hold(exchange->lock);
    if (!exchange->answered.wait_for(hold, patience,
                                     [&] { return exchange->answer.has_value(); })) {
        exchange->waited = false;
        return std::nullopt;
    }
    return std::move(exchange->answer);
}

// The options of a job, as the printing system takes them; freed with the object.
class JobOptions {
  public:
    JobOptions() = default;
    ~JobOptions() { cupsFreeOptions(count_, options_); }
    JobOptions(const JobOptions&) = delete;
    JobOptions& operator=(const JobOptions&) = delete;
    void add(const std::string& name, const std::string& value) {
        count_ = cupsAddOption(name.c_str(), value.c_str(), count_, &options_);
    }
    int count() const { return count_; }
    cups_option_t* options() const { return options_; }

  private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

// Where the print dialog keeps the printing system's own options it offers (pages per sheet,
// page set, banners, a custom page range), name and value in turn.
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// What the print dialog chose for the queue, as the printing system's job options: the paper,
// the copies, two-sided printing and the options of the dialog's own tab.
std::vector<std::pair<std::string, std::string>> jobOptions(QPrinter& queue) {
    std::vector<std::pair<std::string, std::string>> options;
    options.emplace_back("media", queue.pageLayout().pageSize().key().toStdString());
    if (queue.copyCount() > 1) {
        options.emplace_back("copies", std::to_string(queue.copyCount()));
        options.emplace_back("Collate", queue.collateCopies() ? "True" : "False");
    }
    switch (queue.duplex()) {
        case QPrinter::DuplexLongSide:
            options.emplace_back("sides", "two-sided-long-edge");
            break;
        case QPrinter::DuplexShortSide:
            options.emplace_back("sides", "two-sided-short-edge");
            break;
        case QPrinter::DuplexNone:
            options.emplace_back("sides", "one-sided");
            break;
        case QPrinter::DuplexAuto:
            break;
    }
    if (QPrintEngine* engine = queue.printEngine()) {
        const QStringList pairs = engine->property(kCupsOptions).toStringList();
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
            options.emplace_back(pairs[i].toStdString(), pairs[i + 1].toStdString());
        }
    }
    return options;
}

// What the printing system said to a job handed to it: its number, or why it took none.
struct Handed {
    int job = 0;
    bool gone = false;     // the queue is no longer set up
    bool stopped = false;  // the queue is stopped (cupsdisable): a job would wait there unsaid
    std::string refusal;
};

// The printing system's state value of a stopped queue (IPP's printer-state).
constexpr std::string_view kStoppedState = "5";

// Hands a PDF file to a queue. The printing system refuses a job a queue does not accept
// (cupsreject) or for a queue that is gone; Qt's own print engine drops that answer.
Handed handToQueue(const std::string& queue, const std::string& pdf, const std::string& title,
                   const std::vector<std::pair<std::string, std::string>>& options) {
    // A stopped queue takes a job without a word and holds it until someone starts the queue
    // again: the user would wait for a printout that does not come.
    if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr)) {
        const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
        const char* message =
            cupsGetOption("printer-state-message", dest->num_options, dest->options);
        const bool stopped = state != nullptr && state == kStoppedState;
        const std::string why = message != nullptr ? message : "";
        cupsFreeDests(1, dest);
        if (stopped) {
            return {.job = 0, .gone = false, .stopped = true, .refusal = why};
        }
    }
    JobOptions list;
    for (const auto& [name, value] : options) {
        list.add(name, value);
    }
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), pdf.c_str(), title.c_str(),
                                   list.count(), list.options());
    if (job > 0) {
        return {.job = job, .gone = false, .stopped = false, .refusal = {}};
    }
    const std::string why = cupsLastErrorString() != nullptr ? cupsLastErrorString() : "";
    // For a queue that is gone the library says only what the system call said ("No such
    // file or directory"): the queue is looked for to say so.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    const bool gone = dest == nullptr;
    cupsFreeDests(gone ? 0 : 1, dest);
    return {.job = 0,
            .gone = gone,
            .stopped = false,
            .refusal = why.empty() ? "the printing system took no job" : why};
}

// What the box says when the printing system stopped answering while the job was prepared.
constexpr const char* kUnansweredJob =
    "The printing system does not answer, and the report could not be printed";

// What the box says of a queue that is no longer set up.
std::string noLongerSetUp(const std::string& name) {
    return "The printer " + (name.empty() ? "" : name + " ") + "is no longer set up";
}

}  // namespace

namespace {

// Draws the pages for which `wanted` holds into a PDF file on the sheet given. A PDF writer, not
// a printer set to PDF: a printer asks the printing system for its default queue when it is
// made, and a file must be written whether that answers or not.
template <class Wanted>
bool drawJob(const std::string& path, const QPageLayout& sheet, const Document& doc,
             Wanted wanted) {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setTitle(QString::fromStdString(doc.title));
    writer.setResolution(kPdfDpi);
    writer.setPageLayout(sheet);
    return drawPages(writer, kPdfDpi, doc, wanted) &&
           QFileInfo::exists(QString::fromStdString(path));
}

}  // namespace

bool renderPdf(const Document& doc, const std::string& path,
               const std::optional<QPageSize>& paper) {
    return drawJob(path, sheetFor(doc, paper), doc, [](int) { return true; });
}

bool hasPrinter() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QueueAsker systemQueues() {
    return []() -> std::optional<std::vector<std::string>> {
        if (refused(schedulerSocket())) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (const QString& name : QPrinterInfo::availablePrinterNames()) {
            names.push_back(name.toStdString());
        }
        return names;
    };
}

PrinterSurvey surveyPrinters(const QueueAsker& ask, std::chrono::milliseconds patience) {
    const auto queues = askWithin<std::optional<std::vector<std::string>>>(patience, ask);
    if (!queues || !*queues) {
        return {PrinterSurvey::State::NotAnswering, {}};
    }
    if ((*queues)->empty()) {
        return {PrinterSurvey::State::NoPrinter, {}};
    }
    return {PrinterSurvey::State::Ready, std::move(**queues)};
}

QPageSize systemPaper(const std::string& papersizeFile) {
    if (const char* env = std::getenv("PAPERSIZE"); env != nullptr && env[0] != '\0') {
        if (const auto p = paperNamed(env)) {
            return *p;
        }
    }
    std::ifstream in(papersizeFile);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word.starts_with('#')) {
            continue;
        }
        return paperNamed(word).value_or(QPageSize(QPageSize::Letter));
    }
    return QPageSize(QPageSize::Letter);
}

std::string pdfPathFor(const std::string& folder, const std::string& title) {
    QString base = QString::fromStdString(title).trimmed();
    // Only characters that are safe in a file name, whatever the title holds.
    for (QChar& c : base) {
        if (!(c.isLetterOrNumber() || c == ' ' || c == '-' || c == '_')) {
            c = '_';
        }
    }
    if (base.isEmpty()) {
        base = "Report";
    }
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd HHmmss");
    const QDir dir(QString::fromStdString(folder));
    QString name = base + " " + stamp + ".pdf";
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n) {
        name = base + " " + stamp + " (" + QString::number(n) + ").pdf";
    }
    return dir.filePath(name).toStdString();
}

QtPrinter::QtPrinter(std::string pdfFolder) : QtPrinter(std::move(pdfFolder), System{}) {}

QtPrinter::QtPrinter(std::string pdfFolder, System system)
    : pdfFolder_(std::move(pdfFolder)), system_(std::move(system)) {}

QtPrinter::~QtPrinter() = default;

namespace {

// A dialog of the printing system whose OK first makes sure that the system answers: Qt's own
// OK asks the printing system on the window thread, and a scheduler that stopped answering
// while the dialog was open (a paused one) would hold the window for a minute and more.
// Unanswered, the dialog closes as cancelled, and unanswered() says why.
template <class Dialog>
class AnsweringDialog final : public Dialog {
  public:
    AnsweringDialog(QPrinter* printer, QWidget* owner, std::function<bool()> answers)
        : Dialog(printer, owner), answers_(std::move(answers)) {}
    bool unanswered() const { return unanswered_; }
    void accept() override {
        if (!answers_()) {
            unanswered_ = true;
            Dialog::reject();
            return;
        }
        Dialog::accept();
    }

  private:
    std::function<bool()> answers_;
    bool unanswered_ = false;
};

}  // namespace

bool QtPrinter::answers() const {
    return surveyPrinters(system_.queues, system_.patience).state !=
           PrinterSurvey::State::NotAnswering;
}

bool QtPrinter::pageSetup() {
    // A printer is made on the window thread and asks the printing system for its default
    // queue: a system that does not answer would hold the window for as long.
    if (surveyPrinters(system_.queues, system_.patience).state ==
        PrinterSurvey::State::NotAnswering) {
        rt::message("The printing system does not answer, so the paper cannot be chosen now.",
                    "Print Setup", static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Exclamation);
        return false;
    }
    if (!chosen_) {
        chosen_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    AnsweringDialog<QPageSetupDialog> dialog(chosen_.get(), qtui::dialogOwner(),
                                             [this] { return answers(); });
    if (dialog.exec() != QDialog::Accepted) {
        if (dialog.unanswered()) {
            rt::message("The printing system does not answer, so the paper was not changed.",
                        "Print Setup", static_cast<rt::Buttons>(rt::Button::Ok),
                        rt::Icon::Exclamation);
        }
        return false;
    }
    paper_ = chosen_->pageLayout().pageSize();
    return true;
}

namespace {

// XDG_DOCUMENTS_DIR of a user-dirs.dirs text ("$HOME/Papers" or an absolute path), or empty.
std::string documentsEntry(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string line;
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    while (std::getline(lines, line)) {
        const size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, kKey.size(), kKey) != 0) {
            continue;
        }
        std::string value = line.substr(at + kKey.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.starts_with("$HOME")) {
            value = home + value.substr(5);
        }
        // An entry that names the home folder itself sets no documents folder of its own.
        return value.starts_with('/') && value != home && value != home + "/" ? value : "";
    }
    return {};
}

}  // namespace

std::string documentsFolder() {
    const QString homeQ = QDir::homePath();
    const std::string home = homeQ.toStdString();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string configHome =
        config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config";
    std::ifstream dirs(configHome + "/user-dirs.dirs");
    std::stringstream text;
    text << dirs.rdbuf();
    std::string folder = documentsEntry(text.str(), home);
    if (folder.empty()) {
        folder = home + "/Documents";
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        if (!std::filesystem::create_directories(folder, ec) || ec) {
            return home;
        }
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
    return folder;
}

bool QtPrinter::print(const Document& doc) {
    lastPdf_.clear();
    const PrinterSurvey survey = surveyPrinters(system_.queues, system_.patience);
    if (survey.state == PrinterSurvey::State::NotAnswering) {
        return savePdf(doc, "The printing system does not answer");
    }
    if (survey.state == PrinterSurvey::State::NoPrinter) {
        return savePdf(doc, "No printer is set up");
    }
    if (!chosen_) {
        chosen_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    setUp(*chosen_, doc, paper_.value_or(systemPaper(system_.papersizeFile)));
    forgetLastChoices(*chosen_);
    AnsweringDialog<QPrintDialog> dialog(chosen_.get(), qtui::dialogOwner(),
                                         [this] { return answers(); });
    dialog.setWindowTitle(QString::fromStdString(doc.title));
    dialog.setMinMax(1, static_cast<int>(doc.pages.size()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, doc.pages.size() > 1);
    if (dialog.exec() != QDialog::Accepted) {
        return dialog.unanswered() && savePdf(doc, kUnansweredJob);
    }
    return send(*chosen_, doc);
}

bool QtPrinter::send(QPrinter& queue, const Document& doc) {
    lastPdf_.clear();
    if (queue.outputFormat() == QPrinter::PdfFormat && !queue.outputFileName().isEmpty()) {
        return render(queue, doc);  // the dialog's own "print to file"
    }
    // The printing system takes a job without a word even when it has gone away meanwhile
    // (stopped, or the queue removed while the dialog was open): it is asked again first.
    const std::string name = queue.printerName().toStdString();
    const PrinterSurvey now = surveyPrinters(system_.queues, system_.patience);
    if (now.state == PrinterSurvey::State::NotAnswering) {
        return savePdf(doc, kUnansweredJob);
    }
    if (std::find(now.queues.begin(), now.queues.end(), name) == now.queues.end()) {
        return savePdf(doc, noLongerSetUp(name));
    }
    // The job goes to the queue as a PDF file handed over here, not through Qt's engine, so
    // that what the printing system answers is heard.
    // The thread that hands it over may outlive the wait, and with it the file: it holds the
    // file's folder itself.
    const auto folder = std::make_shared<QTemporaryDir>();
    const std::string pdf = folder->filePath("job.pdf").toStdString();
    QPageLayout sheet = queue.pageLayout();
    sheet.setMargins(QMarginsF(0, 0, 0, 0));
    if (!folder->isValid() ||
        !drawJob(pdf, sheet, doc, [&queue](int n) { return chosen(queue, n); })) {
        return savePdf(doc, "The report could not be made ready for the printer " + name);
    }
    const std::vector<std::pair<std::string, std::string>> options = jobOptions(queue);
    const auto handed = askWithin<Handed>(
        system_.patience,
        [folder, name, pdf, title = doc.title, options] {
            return handToQueue(name, pdf, title, options);
        },
        // Told that the report was not printed and given its PDF file, the user gets no
        // printout as well when the printing system takes the job later.
        [name](Handed& late) {
            if (late.job > 0) {
                cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), late.job, 0);
            }
        });
    if (!handed) {
        return savePdf(doc, kUnansweredJob);
    }
    if (handed->gone) {
        return savePdf(doc, noLongerSetUp(name));
    }
    if (handed->stopped) {
        return savePdf(doc, "The printer " + name + " is stopped" +
                                (handed->refusal.empty() ? "" : " (" + handed->refusal + ")") +
                                " and would hold the report until it is started again");
    }
    if (handed->job == 0) {
        return savePdf(
            doc, "The report did not reach the printer " + name + " (" + handed->refusal + ")");
    }
    return true;
}

bool QtPrinter::savePdf(const Document& doc, const std::string& why) {
    const std::string folder = pdfFolder_.empty() ? documentsFolder() : pdfFolder_;
    const std::string path = pdfPathFor(folder, doc.title);
    if (!renderPdf(doc, path, paper_.value_or(systemPaper(system_.papersizeFile)))) {
        rt::message(why + ", and the report could not be saved as a PDF file in " + folder + ".",
                    doc.title, static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Exclamation);
        return false;
    }
    lastPdf_ = path;
    rt::message(why + ", so the report was saved as a PDF file:\n" + path, doc.title,
                static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Information);
    return true;
}

}  // namespace qm::report
