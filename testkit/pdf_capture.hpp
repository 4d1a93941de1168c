#pragma once
// For tests of printed reports: while it lives, report jobs go through the Qt printer into PDF
// files of a temporary folder, as on a machine without a printer, and the box that tells the
// user where the file went is answered and recorded. Needs the test program's QApplication.
//
//   qm::testkit::PdfCapture pdf;
//   printSomething();
//   EXPECT_NE(pdf.lastText().find("Printed on"), std::string::npos);

#include <string>

#include "platform/report/qt/qt_printer.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::testkit {

// The text of a PDF file, laid out as on the page (pdftotext -layout); a test failure and ""
// when it cannot be read.
std::string pdfText(const std::string& path);

class PdfCapture {
  public:
    PdfCapture();
    ~PdfCapture();
    PdfCapture(const PdfCapture&) = delete;
    PdfCapture& operator=(const PdfCapture&) = delete;

    // The last PDF file written; empty when none was.
    const std::string& lastPdf() const { return printer_.lastPdf(); }
    // The text of the last PDF file, laid out as on the page (pdftotext -layout). A test failure
    // and "" when no file was written, the user was not told where it went, or the text cannot
    // be read.
    std::string lastText() const;

  private:
    rt::HookRecorder hooks_;
    TempFolder folder_;
    report::QtPrinter printer_;
    report::Printer* previous_;
};

}  // namespace qm::testkit
