// The Qt printer: a two-page job drawn into a PDF file has two pages and its texts at their
// places; without a printer a job goes to a PDF file and the user is told where; the page setup
// dialog chooses the paper of later jobs.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include "platform/report/qt/qt_printer.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "testkit/process.hpp"
#include "testkit/qt_app.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::report {
namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) {
        out.append(buf.data(), n);
    }
    pclose(p);
    return out;
}

bool havePoppler() {
    return !run("command -v pdftotext pdfinfo 2>/dev/null").empty();
}

class QtPrinterTest : public ::testing::Test {
  protected:
    void SetUp() override { testkit::qtApp(); }
    // A folder of this run's own: several test runs on one machine never share a file.
    qm::testkit::TempFolder folder;
    const std::filesystem::path& dir = folder.path();
};

// Two pages: a title on each, a word at a known place on the second.
Document twoPages() {
    Document d;
    d.title = "Print Rate";
    d.orientation = Orientation::Portrait;
    d.pageWidth = pageWidth(d.orientation);
    d.pageHeight = pageHeight(d.orientation);
    for (int p = 1; p <= 2; ++p) {
        Page page;
        page.texts.push_back(PlacedText{.x = 1000,
                                        .y = 500,
                                        .width = 0,
                                        .height = 219,
                                        .text = "PageTitle" + std::to_string(p),
                                        .font = Font{"Arial", 12}});
        page.boxes.push_back(Box{500, 1000, 7500, 21, true});
        d.pages.push_back(page);
    }
    d.pages[1].texts.push_back(PlacedText{.x = 2000,
                                          .y = 4000,
                                          .width = 656,
                                          .height = 135,
                                          .text = "7.50",
                                          .align = Align::Right,
                                          .font = Font{"Courier New", 8}});
    return d;
}

struct Word {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int page = 0;
};

// Words with their boxes (points) and page, from pdftotext's bounding-box output.
std::vector<std::pair<std::string, Word>> words(const std::string& pdf) {
    const std::string html = run("pdftotext -bbox '" + pdf + "' -");
    std::vector<std::pair<std::string, Word>> out;
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    int page = 0;
    std::istringstream in(html);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("<page ") != std::string::npos) {
            ++page;
        }
        std::smatch m;
        if (std::regex_search(line, m, word)) {
            out.push_back({m[5].str(), Word{std::stod(m[1].str()), std::stod(m[2].str()),
                                            std::stod(m[3].str()), std::stod(m[4].str()), page}});
        }
    }
    return out;
}

TEST_F(QtPrinterTest, TwoPageJobInPdfHasTwoPagesAndTextsAtTheirPlaces) {
    if (!havePoppler()) {
        GTEST_SKIP() << "pdftotext/pdfinfo not installed";
    }
    const std::string pdf = (dir / "two.pdf").string();
    ASSERT_TRUE(renderPdf(twoPages(), pdf));
    const std::string info = run("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;  // US Letter

    const auto found = words(pdf);
    auto at = [&](const std::string& w) -> const Word* {
        for (const auto& [text, box] : found) {
            if (text == w) {
                return &box;
            }
        }
        return nullptr;
    };
    const Word* t1 = at("PageTitle1");
    const Word* t2 = at("PageTitle2");
    const Word* price = at("7.50");
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t2, nullptr);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(t1->page, 1);
    EXPECT_EQ(t2->page, 2);
    EXPECT_EQ(price->page, 2);
    // x 1000 thousandths = 72 points from the left; the text starts there.
    EXPECT_NEAR(t1->xMin, 72.0, 2.0);
    EXPECT_NEAR(t1->yMin, 36.0, 4.0);  // y 500 = 36 points, the top of the line
    // Right-aligned in 656 from x 2000: it ends at 2656 thousandths = 191.2 points.
    EXPECT_NEAR(price->xMax, 191.2, 2.0);
    EXPECT_NEAR(price->yMin, 288.0, 4.0);
}

TEST_F(QtPrinterTest, AReportThatBreaksOntoASecondPagePrintsBothPagesInPdf) {
    if (!havePoppler()) {
        GTEST_SKIP() << "pdftotext/pdfinfo not installed";
    }
    Layout l;
    l.jobTitle = "Print Rate";
    l.bodyX = 500;
    l.bodyY = 1000;
    l.bodyWidth = 7500;
    l.bodyHeight = 9000;  // 50 details of 177
    l.font = Font{"Courier New", 8};
    l.header = Band{.x = 500,
                    .y = 396,
                    .width = 7500,
                    .height = 646,
                    .fields = {{.name = "TITLE",
                                .x = 0,
                                .y = 73,
                                .width = 7500,
                                .height = 219,
                                .align = Align::Centre,
                                .font = Font{"Arial", 12}}}};
    l.detail = Band{
        .height = 177,
        .fields = {{.name = "LABEL", .x = 31, .width = 667, .height = 135, .align = Align::Right}}};
    l.footer =
        Band{.x = 500,
             .y = 10000,
             .width = 7500,
             .height = 833,
             .fields = {{.name = "FOOTER", .y = 219, .width = 7500, .align = Align::Centre}}};
    Report r(l);
    r.set("TITLE", "RateTitle");
    r.set("FOOTER", "Printed");
    r.open();
    for (int i = 1; i <= 51; ++i) {
        r.set("LABEL", "Row" + std::to_string(i));
        r.printDetail();
    }
    const std::string pdf = (dir / "rates.pdf").string();
    ASSERT_TRUE(renderPdf(r.finish(), pdf));
    EXPECT_NE(run("pdfinfo '" + pdf + "'").find("Pages:           2"), std::string::npos);
    int titles = 0;
    int footers = 0;
    const Word* row51 = nullptr;
    const Word* row50 = nullptr;
    const auto found = words(pdf);
    for (const auto& [text, box] : found) {
        titles += text == "RateTitle" ? 1 : 0;
        footers += text == "Printed" ? 1 : 0;
        if (text == "Row51") {
            row51 = &box;
        }
        if (text == "Row50") {
            row50 = &box;
        }
    }
    EXPECT_EQ(titles, 2);
    EXPECT_EQ(footers, 2);
    ASSERT_NE(row51, nullptr);
    ASSERT_NE(row50, nullptr);
    EXPECT_EQ(row50->page, 1);
    EXPECT_EQ(row51->page, 2);
    EXPECT_NEAR(row51->yMin, 72.0, 3.0);  // the top of the body, y 1000
    // Right-aligned in 667 from x 531: the text ends at 1198 thousandths.
    EXPECT_NEAR(row51->xMax, 1198 * 0.072, 2.0);
    EXPECT_NEAR(row50->yMin, (1000 + 49 * 177) * 0.072, 3.0);
}

TEST_F(QtPrinterTest, WithoutAPrinterTheJobGoesToAPdfFileAndTheUserIsTold) {
    if (hasPrinter()) {
        GTEST_SKIP() << "this machine has a printer set up";
    }
    rt::HookRecorder rec;
    QtPrinter printer(dir.string());
    ASSERT_TRUE(printer.print(twoPages()));
    const std::string pdf = printer.lastPdf();
    ASSERT_FALSE(pdf.empty());
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(std::filesystem::path(pdf).parent_path(), dir);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_NE(rec.messages()[0].text.find(pdf), std::string::npos);
    EXPECT_EQ(rec.messages()[0].caption, "Print Rate");
    // A second job never overwrites the first.
    ASSERT_TRUE(printer.print(twoPages()));
    EXPECT_NE(printer.lastPdf(), pdf);
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(QtPrinterTest, AnUnwritableFolderIsReportedAsAFailure) {
    if (hasPrinter()) {
        GTEST_SKIP() << "this machine has a printer set up";
    }
    rt::HookRecorder rec;
    QtPrinter printer((dir / "no" / "such").string());
    EXPECT_FALSE(printer.print(twoPages()));
    EXPECT_TRUE(printer.lastPdf().empty());
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_NE(rec.messages()[0].text.find("could not be saved"), std::string::npos);
}

// Answers Qt's page setup dialog once it is shown: picks the paper whose name holds `paper`
// (none: leaves the paper alone) and accepts, or cancels.
void answerPageSetup(bool accept, const QString& paper, bool& seen) {
    QTimer::singleShot(50, qApp, [accept, paper, &seen] {
        auto* dialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            answerPageSetup(accept, paper, seen);
            return;
        }
        seen = true;
        for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
            const int i = box->findText(paper, Qt::MatchContains);
            if (!paper.isEmpty() && i >= 0) {
                box->setCurrentIndex(i);
            }
        }
        accept ? dialog->accept() : dialog->reject();
    });
}

TEST_F(QtPrinterTest, PrintSetupChoosesThePaperOfTheJobsThatFollow) {
    if (hasPrinter()) {
        GTEST_SKIP() << "this machine has a printer set up";
    }
    if (!havePoppler()) {
        GTEST_SKIP() << "pdftotext/pdfinfo not installed";
    }
    rt::HookRecorder rec;
    QtPrinter printer(dir.string());
    bool seen = false;
    answerPageSetup(false, "Legal", seen);
    EXPECT_FALSE(printer.pageSetup()) << "called off";
    EXPECT_TRUE(seen);
    EXPECT_FALSE(printer.paper().has_value());

    seen = false;
    answerPageSetup(true, "Legal", seen);
    ASSERT_TRUE(printer.pageSetup());
    EXPECT_TRUE(seen);
    ASSERT_TRUE(printer.paper().has_value());
    EXPECT_EQ(printer.paper()->id(), QPageSize::Legal);
    ASSERT_TRUE(printer.print(twoPages()));
    const std::string info = run("pdfinfo '" + printer.lastPdf() + "'");
    EXPECT_NE(info.find("612 x 1008 pts"), std::string::npos) << info;
}

// The paper of the system's paper file; $PAPERSIZE before it.
TEST_F(QtPrinterTest, TheSystemsPaperComesFromItsPaperFile) {
    const char* was = std::getenv("PAPERSIZE");
    const std::optional<std::string> kept =
        was != nullptr ? std::optional(std::string(was)) : std::nullopt;
    unsetenv("PAPERSIZE");
    const struct {
        std::string file;
        QPageSize::PageSizeId paper;
    } cases[] = {
        {"a4\n", QPageSize::A4}, {"# the paper\n\n  Letter \n", QPageSize::Letter},
        {"a5", QPageSize::A5},   {"legal\na4\n", QPageSize::Legal},
        {"", QPageSize::Letter}, {"quarto\n", QPageSize::Letter},
    };
    const std::string path = (dir / "papersize").string();
    for (const auto& c : cases) {
        std::ofstream(path) << c.file;
        EXPECT_EQ(systemPaper(path).id(), c.paper) << c.file;
    }
    EXPECT_EQ(systemPaper((dir / "none").string()).id(), QPageSize::Letter);
    setenv("PAPERSIZE", "a3", 1);
    EXPECT_EQ(systemPaper(path).id(), QPageSize::A3);
    if (kept) {
        setenv("PAPERSIZE", kept->c_str(), 1);
    } else {
        unsetenv("PAPERSIZE");
    }
}

// What the printing system answers, or that it does not: a question it holds is given up.
TEST(PrinterSurvey, ThePrintingSystemsAnswerOrItsSilence) {
    using State = PrinterSurvey::State;
    const std::chrono::milliseconds patience(200);
    const auto answers = [](std::optional<std::vector<std::string>> a) {
        return [a] { return a; };
    };
    EXPECT_EQ(surveyPrinters(answers(std::nullopt), patience).state, State::NotAnswering);
    EXPECT_EQ(surveyPrinters(answers(std::vector<std::string>{}), patience).state,
              State::NoPrinter);
    const PrinterSurvey ready =
        surveyPrinters(answers(std::vector<std::string>{"PDF", "Office"}), patience);
    EXPECT_EQ(ready.state, State::Ready);
    EXPECT_EQ(ready.queues, (std::vector<std::string>{"PDF", "Office"}));
    // A scheduler that is paused: the question is left to it, and answered once it goes on.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> resumed = release->get_future().share();
    const PrinterSurvey held = surveyPrinters(
        [resumed]() -> std::optional<std::vector<std::string>> {
            resumed.wait();
            return std::vector<std::string>{"PDF"};
        },
        patience);
    EXPECT_EQ(held.state, State::NotAnswering);
    release->set_value();
}

// A scheduler that CUPS_SERVER names and that has stopped (its socket gone) does not answer,
// whatever queues the system's own scheduler was given: a job is not said to have lost its
// printer.
TEST_F(QtPrinterTest, ASchedulerNamedByTheEnvironmentThatHasStoppedDoesNotAnswer) {
    testkit::ScopedEnv env;
    env.set("CUPS_SERVER", (dir / "gone" / "cups.sock").string());
    EXPECT_EQ(surveyPrinters(systemQueues(), std::chrono::milliseconds(2000)).state,
              PrinterSurvey::State::NotAnswering);
}

// A printing system that does not answer: the job is saved as a PDF file on the system's paper,
// and the box says that the printing system does not answer, and where the file is.
TEST_F(QtPrinterTest, APrintingSystemThatDoesNotAnswerIsNamedAndTheJobKeptAsAPdf) {
    if (!havePoppler()) {
        GTEST_SKIP() << "pdftotext/pdfinfo not installed";
    }
    const struct {
        std::optional<std::vector<std::string>> answer;
        std::string paper;
        std::string said;
        std::string size;
    } cases[] = {
        {std::nullopt, "a4", "The printing system does not answer", "(A4)"},
        {std::vector<std::string>{}, "a4", "No printer is set up", "(A4)"},
        {std::vector<std::string>{}, "letter", "No printer is set up", "(letter)"},
    };
    for (const auto& c : cases) {
        const std::string paper = (dir / "papersize").string();
        std::ofstream(paper) << c.paper << "\n";
        rt::HookRecorder rec;
        QtPrinter printer(dir.string(), {.queues = [a = c.answer] { return a; },
                                         .patience = std::chrono::milliseconds(500),
                                         .papersizeFile = paper});
        ASSERT_TRUE(printer.print(twoPages()));
        ASSERT_EQ(rec.messages().size(), 1u);
        const std::string text = rec.messages()[0].text;
        EXPECT_TRUE(text.starts_with(c.said + ", so the report was saved as a PDF file:\n"))
            << text;
        EXPECT_TRUE(text.ends_with("\n" + printer.lastPdf())) << text;
        const std::string info = run("pdfinfo '" + printer.lastPdf() + "'");
        EXPECT_NE(info.find(c.size), std::string::npos) << info;
    }
}

// A job for a queue that went away while the dialog was open (the printing system stopped, the
// queue removed) is not lost: the box says so and the job is saved as a PDF file.
TEST_F(QtPrinterTest, AJobThatCannotReachItsQueueIsSaidAndKeptAsAPdf) {
    const struct {
        std::optional<std::vector<std::string>> answer;
        std::string said;
    } cases[] = {
        {std::nullopt, "The printing system does not answer, and the report could not be printed"},
        {std::vector<std::string>{"Office"}, "is no longer set up"},
    };
    for (const auto& c : cases) {
        rt::HookRecorder rec;
        QtPrinter printer(dir.string(), {.queues = [a = c.answer] { return a; },
                                         .patience = std::chrono::milliseconds(500)});
        QPrinter queue(QPrinter::HighResolution);
        queue.setPrinterName("Gone");
        EXPECT_TRUE(printer.send(queue, twoPages()));
        ASSERT_EQ(rec.messages().size(), 1u);
        const std::string text = rec.messages()[0].text;
        EXPECT_NE(text.find(c.said + ", so the report was saved as a PDF file:\n"),
                  std::string::npos)
            << text;
        ASSERT_FALSE(printer.lastPdf().empty());
        EXPECT_TRUE(std::filesystem::exists(printer.lastPdf()));
    }
}

// A scheduler that is paused: its socket takes the connection and never answers. The print
// neither waits for it on the window thread nor to write the PDF file; the box says so.
TEST_F(QtPrinterTest, APausedPrintingSystemHoldsNeitherThePrintNorItsPdf) {
    const std::string socketPath = (dir / "cups.sock").string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    const char* was = std::getenv("CUPS_SERVER");
    const std::optional<std::string> kept =
        was != nullptr ? std::optional(std::string(was)) : std::nullopt;
    setenv("CUPS_SERVER", socketPath.c_str(), 1);
    {
        const std::string paper = (dir / "papersize").string();
        std::ofstream(paper) << "a4\n";
        rt::HookRecorder rec;
        QtPrinter printer(dir.string(),
                          {.patience = std::chrono::milliseconds(500), .papersizeFile = paper});
        EXPECT_TRUE(printer.print(twoPages()));
        ASSERT_EQ(rec.messages().size(), 1u);
        EXPECT_TRUE(rec.messages()[0].text.starts_with("The printing system does not answer"))
            << rec.messages()[0].text;
        EXPECT_TRUE(std::filesystem::exists(printer.lastPdf()));
    }
    if (kept) {
        setenv("CUPS_SERVER", kept->c_str(), 1);
    } else {
        unsetenv("CUPS_SERVER");
    }
    ::close(listener);
}

// A printing system of the test's own: a scheduler on a socket in a folder of its own, with
// one queue "Office" that prints into /dev/null. The machine's own scheduler and its printers
// are never touched; CUPS_SERVER points this process (and the tools run here) at this one.
class PrivatePrintingSystem {
  public:
    PrivatePrintingSystem() {
        const std::filesystem::path& d = folder_.path();
        // The scheduler's helpers run as another user, who must reach its spool.
        ::chmod(d.c_str(), 0755);
        for (const char* sub : {"etc", "spool", "cache", "state", "tmp", "log"}) {
            std::filesystem::create_directories(d / sub);
        }
        socket_ = (d / "cups.sock").string();
        std::ofstream(d / "etc" / "cupsd.conf")
            << "LogLevel warn\nListen " << socket_
            << "\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        std::ofstream(d / "etc" / "cups-files.conf")
            << "ServerRoot " << (d / "etc").string() << "\nRequestRoot " << (d / "spool").string()
            << "\nCacheDir " << (d / "cache").string() << "\nStateDir " << (d / "state").string()
            << "\nTempDir " << (d / "tmp").string() << "\nErrorLog "
            << (d / "log/error_log").string() << "\nAccessLog " << (d / "log/access_log").string()
            << "\nPageLog " << (d / "log/page_log").string()
            << "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice Yes\n";
        env_.set("CUPS_SERVER", socket_);
        scheduler_.emplace("/usr/sbin/cupsd",
                           std::vector<std::string>{"-f", "-c", (d / "etc/cupsd.conf").string(),
                                                    "-s", (d / "etc/cups-files.conf").string()});
        for (int i = 0; i < 500 && !running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ready_ = running() && admin("lpadmin -p Office -E -v file:///dev/null -m raw");
    }
    static bool available() {
        return std::filesystem::exists("/usr/sbin/cupsd") &&
               !run("command -v lpadmin cupsreject cupsaccept lpstat 2>/dev/null").empty();
    }
    bool ready() const { return ready_; }
    // Pauses (SIGSTOP) or wakes (SIGCONT) the scheduler.
    bool signal(int sig) { return scheduler_ && scheduler_->signal(sig); }
    // Runs one of the printing system's tools against this scheduler.
    bool admin(const std::string& command) const {
        return std::system(
                   ("CUPS_SERVER='" + socket_ + "' " + command + " >/dev/null 2>&1").c_str()) == 0;
    }
    // The jobs the queue was given, whatever became of them.
    size_t jobs() const {
        const std::string out =
            run("CUPS_SERVER='" + socket_ + "' lpstat -W all -o Office 2>/dev/null");
        return static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
    }

  private:
    bool running() const { return admin("lpstat -r"); }
    testkit::TempFolder folder_;
    testkit::ScopedEnv env_;
    std::string socket_;
    std::optional<testkit::SpawnedProgram> scheduler_;
    bool ready_ = false;
};

// A queue that refuses jobs (cupsreject), that is stopped (cupsdisable: it would hold the job
// unsaid) or that was removed while the dialog was open, takes no job: the box says that the
// report did not reach it, and why, and the report is kept as a PDF file. The printing system is
// asked itself, since Qt's print engine drops its answer. Accepting again, the queue takes the next
// job.
TEST_F(QtPrinterTest, AJobAQueueRefusesIsSaidAndKeptAsAPdfAndTheNextOneAfterItPrints) {
    if (!PrivatePrintingSystem::available()) {
        GTEST_SKIP() << "the printing system (cupsd, lpadmin) is not installed";
    }
    PrivatePrintingSystem cups;
    ASSERT_TRUE(cups.ready());
    // A survey taken before the queue went: the queue is still named, and the printing system
    // itself has to say that it is gone.
    QtPrinter printer(dir.string(), {.queues = [] { return std::vector<std::string>{"Office"}; }});
    QPrinter queue(QPrinter::HighResolution);
    queue.setPrinterName("Office");
    ASSERT_EQ(queue.printerName().toStdString(), "Office");
    const struct {
        const char* what;
        const char* admin;  // done to the queue before the job
        bool printed;
        const char* said;  // in the box, when not printed
    } steps[] = {
        {"accepting", nullptr, true, nullptr},
        {"refusing", "cupsreject Office", false, "Destination \"Office\" is not accepting jobs."},
        {"accepting again", "cupsaccept Office", true, nullptr},
        {"stopped", "cupsdisable Office", false, "The printer Office is stopped"},
        {"started again", "cupsenable Office", true, nullptr},
        {"removed", "lpadmin -x Office", false, nullptr},
    };
    size_t jobs = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.admin != nullptr) {
            ASSERT_TRUE(cups.admin(step.admin));
        }
        rt::HookRecorder rec;
        EXPECT_TRUE(printer.send(queue, twoPages()));
        if (step.printed) {
            EXPECT_TRUE(rec.messages().empty()) << rec.messages()[0].text;
            EXPECT_TRUE(printer.lastPdf().empty());
            EXPECT_EQ(cups.jobs(), ++jobs);
            continue;
        }
        ASSERT_EQ(rec.messages().size(), 1u);
        const std::string text = rec.messages()[0].text;
        const std::string what = step.what;
        const std::string why =
            what == "stopped" ? std::string(step.said)
            : step.said != nullptr
                ? std::string("The report did not reach the printer Office (") + step.said
                : "The printer Office is no longer set up";
        EXPECT_TRUE(text.starts_with(why)) << text;
        EXPECT_NE(text.find(", so the report was saved as a PDF file:\n"), std::string::npos)
            << text;
        ASSERT_FALSE(printer.lastPdf().empty());
        EXPECT_TRUE(std::filesystem::exists(printer.lastPdf()));
        if (what != "removed") {
            EXPECT_EQ(cups.jobs(), jobs) << "a refused job is listed, a stopped queue given none";
        }
    }
}

// A scheduler paused while the print dialog is open: the dialog's OK asks it on the window
// thread, where it would hold the window until the scheduler is woken. The OK waits no longer
// than the patience given; the box says so and the report is kept as a PDF. The scheduler is
// woken after a while in any case, so that a print it holds ends as well.
TEST_F(QtPrinterTest, ASchedulerPausedWhileTheDialogIsOpenHoldsNeitherItsOkNorTheWindow) {
    if (!PrivatePrintingSystem::available()) {
        GTEST_SKIP() << "the printing system (cupsd, lpadmin) is not installed";
    }
    PrivatePrintingSystem cups;
    ASSERT_TRUE(cups.ready());
    QtPrinter printer(dir.string(), {.patience = std::chrono::milliseconds(500)});
    std::function<void()> pauseAndPressOk;
    pauseAndPressOk = [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            QTimer::singleShot(50, qApp, pauseAndPressOk);
            return;
        }
        EXPECT_TRUE(cups.signal(SIGSTOP));
        dialog->accept();
    };
    QTimer::singleShot(50, qApp, pauseAndPressOk);
    std::atomic<bool> printed = false;
    std::atomic<bool> wokenFirst = false;
    std::thread waker([&] {
        for (int i = 0; i < 200 && !printed; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        wokenFirst = !printed;
        cups.signal(SIGCONT);
    });
    rt::HookRecorder rec;
    EXPECT_TRUE(printer.print(twoPages()));
    printed = true;
    waker.join();
    EXPECT_FALSE(wokenFirst) << "the OK waited for the scheduler";
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_TRUE(rec.messages()[0].text.starts_with(
        "The printing system does not answer, and the report could not be printed"))
        << rec.messages()[0].text;
    EXPECT_TRUE(std::filesystem::exists(printer.lastPdf()));
    EXPECT_EQ(cups.jobs(), 0u);
}

// The pages chosen in the print dialog are the pages printed; the next print starts again on
// one copy of every page.
TEST_F(QtPrinterTest, OnlyThePagesChosenArePrintedAndTheNextPrintStartsOnAllOfThem) {
    if (!havePoppler()) {
        GTEST_SKIP() << "pdftotext/pdfinfo not installed";
    }
    const struct {
        int from;
        int to;
        std::string pages;
        std::vector<std::string> titles;
    } cases[] = {
        {2, 2, "Pages:           1", {"PageTitle2"}},
        {1, 1, "Pages:           1", {"PageTitle1"}},
        {0, 0, "Pages:           2", {"PageTitle1", "PageTitle2"}},
    };
    rt::HookRecorder rec;
    QtPrinter printer(dir.string(), {.queues = [] { return std::vector<std::string>{}; }});
    int n = 0;
    for (const auto& c : cases) {
        const std::string pdf = (dir / ("range" + std::to_string(++n) + ".pdf")).string();
        QPrinter queue(QPrinter::HighResolution);
        queue.setOutputFormat(QPrinter::PdfFormat);
        queue.setOutputFileName(QString::fromStdString(pdf));
        if (c.from > 0) {
            queue.setPrintRange(QPrinter::PageRange);
            queue.setFromTo(c.from, c.to);
        }
        ASSERT_TRUE(printer.send(queue, twoPages()));
        EXPECT_NE(run("pdfinfo '" + pdf + "'").find(c.pages), std::string::npos) << c.from;
        std::vector<std::string> titles;
        for (const auto& [text, word] : words(pdf)) {
            if (text.starts_with("PageTitle")) {
                titles.push_back(text);
            }
        }
        EXPECT_EQ(titles, c.titles) << c.from;
    }
    QPrinter chosen(QPrinter::HighResolution);
    chosen.setOutputFormat(QPrinter::PdfFormat);
    chosen.setCopyCount(2);
    chosen.setPrintRange(QPrinter::PageRange);
    chosen.setFromTo(2, 2);
    forgetLastChoices(chosen);
    EXPECT_EQ(chosen.copyCount(), 1);
    EXPECT_EQ(chosen.printRange(), QPrinter::AllPages);
    EXPECT_EQ(chosen.fromPage(), 0);
    EXPECT_TRUE(rec.messages().empty());
}

// Print Setup with a printing system that does not answer says so, and chooses nothing.
TEST_F(QtPrinterTest, PrintSetupSaysWhenThePrintingSystemDoesNotAnswer) {
    rt::HookRecorder rec;
    QtPrinter printer(dir.string(), {.queues = [] { return std::nullopt; },
                                     .patience = std::chrono::milliseconds(500)});
    EXPECT_FALSE(printer.pageSetup());
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_TRUE(rec.messages()[0].text.starts_with("The printing system does not answer"));
    EXPECT_FALSE(printer.paper().has_value());
}

TEST(PdfPath, TitleCharactersThatAreNotSafeInAFileNameAreReplaced) {
    const std::string p = pdfPathFor("/tmp", "Zone/Chart: 606*");
    const std::string name = std::filesystem::path(p).filename().string();
    EXPECT_EQ(name.rfind("Zone_Chart_ 606_ ", 0), 0u) << name;
    EXPECT_EQ(std::filesystem::path(p).parent_path(), "/tmp");
}

}  // namespace
}  // namespace qm::report

namespace qm::report {
namespace {

// With no printer a job goes into the documents folder: the one user-dirs.dirs names, else
// ~/Documents, made private when it is missing.
TEST_F(QtPrinterTest, TheDocumentsFolderIsMadeWhenMissing) {
    namespace fs = std::filesystem;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    testkit::ScopedEnv env("HOME", home.string());
    env.set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(documentsFolder(), (home / "Documents").string());
    EXPECT_TRUE(fs::is_directory(home / "Documents"));
    EXPECT_EQ(fs::status(home / "Documents").permissions() & fs::perms::all, fs::perms::owner_all);
    // A folder that is there keeps its mode.
    fs::permissions(home / "Documents", fs::perms::owner_all | fs::perms::group_read);
    EXPECT_EQ(documentsFolder(), (home / "Documents").string());
    EXPECT_EQ(fs::status(home / "Documents").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read);
    // The entry of the config folder's user-dirs.dirs names it.
    fs::create_directories(dir / "config");
    env.set("XDG_CONFIG_HOME", (dir / "config").string());
    std::ofstream(dir / "config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Papers/Letters\"\n";
    EXPECT_EQ(documentsFolder(), (home / "Papers" / "Letters").string());
    EXPECT_TRUE(fs::is_directory(home / "Papers" / "Letters"));
    // One that names the home folder itself: ~/Documents.
    std::ofstream(dir / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/\"\n";
    EXPECT_EQ(documentsFolder(), (home / "Documents").string());
}

}  // namespace
}  // namespace qm::report
