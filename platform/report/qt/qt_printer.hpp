#pragma once
// Reports on paper through Qt Print Support: the default printer, or a PDF file when the
// machine has no printer (the user is told where the file went). Needs a QGuiApplication.

#include <string>

#include "platform/report/report.hpp"

namespace qm::report {

// Draws the document into a PDF file; false when the file cannot be written.
bool renderPdf(const Document& doc, const std::string& path);

// Whether the machine has a default printer.
bool hasDefaultPrinter();

class QtPrinter final : public Printer {
  public:
    // pdfFolder: where a job goes when there is no printer; empty means the user's documents
    // folder (or the home folder).
    explicit QtPrinter(std::string pdfFolder = {});

    bool print(const Document& doc) override;
    // The PDF file the last job went to, or an empty text when it went to a printer.
    const std::string& lastPdf() const { return lastPdf_; }

  private:
    std::string pdfFolder_;
    std::string lastPdf_;
};

// A PDF file name for a job: its title, the date and time, and a number when that file
// exists already, in the folder given.
std::string pdfPathFor(const std::string& folder, const std::string& title);

}  // namespace qm::report
