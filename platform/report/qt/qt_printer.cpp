#include "platform/report/qt/qt_printer.hpp"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/runtime/hooks.hpp"

namespace qm::report {

namespace {

// Device units per thousandth of an inch.
double scaleOf(const QPrinter& p) {
    return p.resolution() / 1000.0;
}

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

void setUp(QPrinter& p, const Document& doc, const std::optional<QPageSize>& paper) {
    p.setDocName(QString::fromStdString(doc.title));
    p.setFullPage(true);
    p.setPageLayout(QPageLayout(
        paper.value_or(QPageSize(QPageSize::Letter)),
        doc.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0)));
}

bool render(QPrinter& p, const Document& doc) {
    QPainter painter;
    if (!painter.begin(&p)) {
        return false;
    }
    const double k = scaleOf(p);
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0 && !p.newPage()) {
            return false;
        }
        drawPage(painter, doc.pages[i], k);
    }
    return painter.end();
}

}  // namespace

bool renderPdf(const Document& doc, const std::string& path,
               const std::optional<QPageSize>& paper) {
    QPrinter p(QPrinter::HighResolution);
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(path));
    setUp(p, doc, paper);
    return render(p, doc) && QFileInfo::exists(QString::fromStdString(path));
}

bool hasPrinter() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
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

QtPrinter::QtPrinter(std::string pdfFolder) : pdfFolder_(std::move(pdfFolder)) {}

QtPrinter::~QtPrinter() = default;

bool QtPrinter::pageSetup() {
    if (!chosen_) {
        chosen_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    QPageSetupDialog dialog(chosen_.get(), QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) {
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
    if (hasPrinter()) {
        if (!chosen_) {
            chosen_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        }
        setUp(*chosen_, doc, paper_);
        QPrintDialog dialog(chosen_.get(), QApplication::activeWindow());
        dialog.setWindowTitle(QString::fromStdString(doc.title));
        return dialog.exec() == QDialog::Accepted && render(*chosen_, doc);
    }
    const std::string folder = pdfFolder_.empty() ? documentsFolder() : pdfFolder_;
    const std::string path = pdfPathFor(folder, doc.title);
    if (!renderPdf(doc, path, paper_)) {
        rt::message("No printer is set up, and the report could not be saved as a PDF file in " +
                        folder + ".",
                    doc.title, static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Exclamation);
        return false;
    }
    lastPdf_ = path;
    rt::message("No printer is set up, so the report was saved as a PDF file:\n" + path, doc.title,
                static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Information);
    return true;
}

}  // namespace qm::report
