#pragma once
// Reports on paper through Qt Print Support: with printers set up, the print dialog lets the
// user choose one; a machine without a printer gets a PDF file instead, and the user is told
// where it went. Needs a QApplication.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPageSize>

#include "platform/report/report.hpp"

class QPrinter;

namespace qm::report {

// Draws the document into a PDF file (on Letter paper unless another is given); false when the
// file cannot be written.
bool renderPdf(const Document& doc, const std::string& path,
               const std::optional<QPageSize>& paper = std::nullopt);

// The user's documents folder, made (mode 0700) when it is missing: XDG_DOCUMENTS_DIR of
// user-dirs.dirs in the config folder ($XDG_CONFIG_HOME, else ~/.config), else ~/Documents.
// The home folder when neither can be made.
std::string documentsFolder();

// Whether the machine has a printer set up (then a job goes through the print dialog).
bool hasPrinter();

// What the printing system said when it was asked for its queues.
struct PrinterSurvey {
    enum class State { Ready, NoPrinter, NotAnswering };
    State state = State::NoPrinter;
    std::vector<std::string> queues{};
};

// Asks the printing system for the names of its queues; nullopt when it does not answer.
using QueueAsker = std::function<std::optional<std::vector<std::string>>()>;

// The machine's own printing system: a scheduler whose socket is there but refuses (stopped)
// does not answer; otherwise Qt's list of printers.
QueueAsker systemQueues();

// Asks on a thread of its own and waits at most `patience`: a printing system that holds the
// question (a scheduler that is paused) never holds the window thread longer. Thread-safe.
PrinterSurvey surveyPrinters(const QueueAsker& ask, std::chrono::milliseconds patience);

// The paper of the system's paper configuration (the first word of a papersize file, "a4",
// "letter"; $PAPERSIZE before it), Letter when it names none that is known.
QPageSize systemPaper(const std::string& papersizeFile = "/etc/papersize");

// Sets the printer back to one copy of every page: a print dialog opens so, whatever the print
// before chose (the dialog hides its options until they are asked for).
void forgetLastChoices(QPrinter& p);

class QtPrinter final : public Printer {
  public:
    // How the printer reaches the printing system; tests give their own.
    struct System {
        QueueAsker queues = systemQueues();
        std::chrono::milliseconds patience{3000};
        std::string papersizeFile = "/etc/papersize";
    };

    // pdfFolder: where a job goes when there is no printer; empty means documentsFolder().
    explicit QtPrinter(std::string pdfFolder = {});
    QtPrinter(std::string pdfFolder, System system);
    ~QtPrinter() override;
    QtPrinter(const QtPrinter&) = delete;
    QtPrinter& operator=(const QtPrinter&) = delete;

    bool print(const Document& doc) override;
    // Qt's page setup dialog; the paper chosen there (and, with printers, the printer) is used
    // by the jobs that follow.
    bool pageSetup() override;
    // The PDF file the last job went to, or an empty text when it went to a printer.
    const std::string& lastPdf() const { return lastPdf_; }
    // The paper the user chose in the page setup dialog, if any.
    const std::optional<QPageSize>& paper() const { return paper_; }

    // Draws the job onto the queue the printer is set up for, only the pages of its range. When
    // the job does not reach the queue (the printing system stopped, the queue refusing jobs or
    // removed), the user is told so and the job is saved as a PDF file instead; false then.
    bool send(QPrinter& queue, const Document& doc);

  private:
    // The printing system answers within the patience given.
    bool answers() const;
    bool savePdf(const Document& doc, const std::string& why);
    std::string pdfFolder_;
    System system_;
    std::string lastPdf_;
    std::optional<QPageSize> paper_;
    std::unique_ptr<QPrinter> chosen_;  // the printer the dialogs work on, kept between jobs
};

// A PDF file name for a job: its title, the date and time, and a number when that file
// exists already, in the folder given.
std::string pdfPathFor(const std::string& folder, const std::string& title);

}  // namespace qm::report
