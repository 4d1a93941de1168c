#pragma once
// Reports on paper through Qt Print Support: with printers set up, the print dialog lets the
// user choose one; a machine without a printer gets a PDF file instead, and the user is told
// where it went. Needs a QApplication.

#include <memory>
#include <optional>
#include <string>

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

class QtPrinter final : public Printer {
  public:
    // pdfFolder: where a job goes when there is no printer; empty means documentsFolder().
    explicit QtPrinter(std::string pdfFolder = {});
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

  private:
    std::string pdfFolder_;
    std::string lastPdf_;
    std::optional<QPageSize> paper_;
    std::unique_ptr<QPrinter> chosen_;  // the printer the dialogs work on, kept between jobs
};

// A PDF file name for a job: its title, the date and time, and a number when that file
// exists already, in the folder given.
std::string pdfPathFor(const std::string& folder, const std::string& title);

}  // namespace qm::report
