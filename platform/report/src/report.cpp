/*
 * Builds a paged report from a layout and named values, then hands the finished document to a
 * printer. Between open and finish, each printDetail adds one band to the body and starts or ends
 * pages as room requires; placeBand turns band-relative fields into texts at page positions.
 * Values may change between details, as they are read at placement. The printer is a process-wide
 * pointer, with a recording fallback while none is installed.
 */
#include "platform/report/report.hpp"

#include <atomic>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::report {

namespace {

// Thousandths of an inch: 8500 is 8.5 inches, or 612 points.
constexpr int kLetterShort = 8500;
constexpr int kLetterLong = 11000;

// One printer per process, which every library of the suite prints with.
struct Installed {
    std::atomic<Printer*> printer{nullptr};
    RecordingPrinter fallback{true};
};

Installed& state() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new Installed();
    return *object;
}
std::atomic<Printer*>& installed() {
    return state().printer;
}

}  // namespace

int pageWidth(Orientation o) {
    return o == Orientation::Portrait ? kLetterShort : kLetterLong;
}
int pageHeight(Orientation o) {
    return o == Orientation::Portrait ? kLetterLong : kLetterShort;
}

// The pointer leads into texts, so adding a text to the page may invalidate it.
const PlacedText* Page::find(std::string_view text) const {
    for (const PlacedText& t : texts) {
        if (rt::clipView(t.text) == rt::clipView(text)) {
            return &t;
        }
    }
    return nullptr;
}

// Keeps a copy of the job and reports success, though nothing reaches paper.
bool RecordingPrinter::print(const Document& doc) {
    jobs_.push_back(doc);
    if (trace_) {
        rt::debugOut("report '" + doc.title + "' of " + std::to_string(doc.pages.size()) +
                     " page(s) kept: no printer is installed");
    }
    return true;
}

bool RecordingPrinter::pageSetup() {
    ++pageSetups_;
    if (trace_) {
        rt::debugOut("print setup asked for: no printer is installed");
    }
    return true;
}

Printer* installedPrinter() {
    return installed().load();
}

Printer& printer() {
    // Loaded once, so a setPrinter on another thread cannot turn the pointer null between the test
    // and its use.
    Printer* p = installed().load();
    return p != nullptr ? *p : state().fallback;
}

// Returns the former printer, so a caller can put it back; null brings the fallback into use
// again. Nothing here deletes either one.
Printer* setPrinter(Printer* p) {
    return installed().exchange(p);
}

Report::Report(Layout layout) : layout_(std::move(layout)) {}

void Report::set(std::string_view name, std::string text) {
    values_.insert_or_assign(std::string(name), std::move(text));
}

std::string Report::value(std::string_view name) const {
    const auto it = values_.find(name);
    // An unknown name gives an empty text, which placeBand leaves off the page.
    return it == values_.end() ? std::string() : it->second;
}

// Drops the pages of an unfinished document but keeps the values set so far.
void Report::open() {
    doc_ = Document{layout_.jobTitle,
                    layout_.orientation,
                    pageWidth(layout_.orientation),
                    pageHeight(layout_.orientation),
                    {}};
    open_ = true;
    pageOpen_ = false;
}

void Report::placeBand(const Band& band, int x, int y) {
    Page& page = doc_.pages.back();
    for (const Field& f : band.fields) {
        std::string text = f.name.empty() ? f.text : value(f.name);
        // A maxChars of zero or less means no limit; the limit counts bytes.
        if (f.maxChars > 0 && text.size() > static_cast<size_t>(f.maxChars)) {
            text.resize(static_cast<size_t>(f.maxChars));
        }
        text = rt::clip(text);
        if (text.empty()) {
            continue;
        }
        page.texts.push_back(PlacedText{x + f.x, y + f.y, f.width, f.height, std::move(text),
                                        f.align, f.font.value_or(layout_.font)});
    }
    for (const Box& b : band.boxes) {
        page.boxes.push_back(Box{x + b.x, y + b.y, b.width, b.height, b.filled});
    }
}

void Report::startPage() {
    doc_.pages.emplace_back();
    pageOpen_ = true;
    cursorY_ = layout_.bodyY;
    placeBand(layout_.header, layout_.header.x, layout_.header.y);
}

void Report::endPage() {
    placeBand(layout_.footer, layout_.footer.x, layout_.footer.y);
    pageOpen_ = false;
}

void Report::printDetail() {
    if (!open_) {
        return;
    }
    const int bottom = layout_.bodyY + layout_.bodyHeight;
    // With a body from 1000 to 10000 and details of 177, the 50th ends at 9850 and the 51st would
    // end at 10027, so it opens a new page. The last condition lets a detail taller than the body
    // print on a fresh page instead of leaving an empty one behind.
    if (pageOpen_ && cursorY_ + layout_.detail.height > bottom && cursorY_ > layout_.bodyY) {
        // This footer already sees the values set for the detail that forced the break.
        endPage();
    }
    if (!pageOpen_) {
        startPage();
    }
    placeBand(layout_.detail, layout_.bodyX + layout_.detail.x, cursorY_);
    cursorY_ += layout_.detail.height;
}

Document Report::finish() {
    if (!open_) {
        return Document{};
    }
    // True only when no detail was printed: the job still gets one page with header and footer.
    if (!pageOpen_) {
        startPage();
    }
    endPage();
    // Must wait until the last page is ended, since each text names the total.
    numberPages();
    open_ = false;
    return std::move(doc_);
}

// A job of more than one page says on each which page it is, on the footer's first line at its
// right end, where the footer's own lines (centred or from the left) leave room.
void Report::numberPages() {
    const size_t count = doc_.pages.size();
    if (count < 2) {
        return;
    }
    const Band& footer = layout_.footer;
    const Field* first = footer.fields.empty() ? nullptr : &footer.fields.front();
    // A footer at 10000 whose first field has y 219 puts the number at 10219.
    const int y = footer.y + (first != nullptr ? first->y : 0);
    const Font font = first != nullptr && first->font ? *first->font : layout_.font;
    for (size_t i = 0; i < count; ++i) {
        doc_.pages[i].texts.push_back(PlacedText{
            footer.x, y, footer.width, first != nullptr ? first->height : 0,
            "Page " + std::to_string(i + 1) + " of " + std::to_string(count), Align::Right, font});
    }
}

bool Report::close() {
    return close(printer());
}

bool Report::close(Printer& to) {
    // Without this test, finish would yield an empty document and that would be printed.
    if (!open_) {
        return false;
    }
    // finish closes the report before printing, so after a failed print it has to be opened and
    // filled again.
    return to.print(finish());
}

}  // namespace qm::report
