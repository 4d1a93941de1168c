/*
 * Sends report jobs to a printer that writes PDF files into a temporary folder, and gets their
 * text back by running pdftotext through the shell. The printer is installed for the object's life
 * and the previous one restored after it.
 */
#include "testkit/pdf_capture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/process.hpp"

namespace qm::testkit {

PdfCapture::PdfCapture()
    : printer_(folder_.path().string()), previous_(report::setPrinter(&printer_)) {}

PdfCapture::~PdfCapture() {
    report::setPrinter(previous_);
}

std::string PdfCapture::lastText() const {
    const std::string& pdf = printer_.lastPdf();
    if (pdf.empty() || !std::filesystem::is_regular_file(pdf)) {
        ADD_FAILURE() << "no PDF file was written";
        return {};
    }
    const auto messages = hooks_.messages();
    // A wrong count or a message without the path fails the test, but the text is still returned
    // for its other checks.
    if (messages.size() != 1 || messages[0].text.find(pdf) == std::string::npos) {
        ADD_FAILURE() << "the user was not told once where the PDF file went (" << messages.size()
                      << " messages)";
    }
    return pdfText(pdf);
}

std::string pdfText(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) {
        ADD_FAILURE() << "no PDF file " << path;
        return {};
    }
    if (commandOutput("command -v pdftotext").empty()) {
        ADD_FAILURE() << "pdftotext is not installed (scripts/setup.sh installs poppler-utils)";
        return {};
    }
    // A report's title, and so its file name, may hold a quote.
    std::string quoted = "'";
    for (const char c : path) {
        // Inside single quotes a quote must close, escape and reopen: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return commandOutput("pdftotext -layout " + quoted + "' -");
}

}  // namespace qm::testkit
