#pragma once
// Printed reports: a page layout of header, detail and footer bands whose fields stand at
// positions in thousandths of an inch, filled from named values when a band prints. Details
// flow down the body of the page; a detail that does not fit starts a new page, with the
// footer printed at the foot of the old one and the header at the top of the new one.
//
// A report builds its pages completely and hands them to a printer when it is closed:
//
//   qm::report::Report r(layout);
//   r.set("LOC:RATETITLE2", title);
//   r.open();
//   for (...) { r.set("RPQ:FIELD1", ...); r.printDetail(); }
//   r.close();                      // to the process's printer (Qt's, or a recording one)
//
// All coordinates are in thousandths of an inch from the top left corner of the page; band
// fields are relative to their band.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::report {

struct Font {
    std::string face{};
    int points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class Align { Left, Centre, Right };
enum class Orientation { Portrait, Landscape };

// A text on a band: the value named `name` when the band prints, or the constant `text` when
// no name is given. A width of 0 takes the width of the text (alignment then does nothing);
// maxChars > 0 shows only the first maxChars characters.
struct Field {
    std::string name{};
    std::string text{};
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Align align = Align::Left;
    int maxChars = 0;
    std::optional<Font> font{};  // the layout's font when none
};

// A rectangle; a rule is a filled box a few thousandths high.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool filled = true;
};

// A band. Header and footer stand at (x, y) of the page; the detail's x is from the body's
// left edge and its place down the page is where the previous detail ended.
struct Band {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<Field> fields{};
    std::vector<Box> boxes{};
};

struct Layout {
    std::string jobTitle{};
    Orientation orientation = Orientation::Portrait;
    int bodyX = 0;
    int bodyY = 0;
    int bodyWidth = 0;
    int bodyHeight = 0;
    Font font{};
    Band header{};
    Band detail{};
    Band footer{};
};

// ---- What a printer receives ----------------------------------------------------------

struct PlacedText {
    int x = 0;
    int y = 0;
    int width = 0;  // 0: the text's own width
    int height = 0;
    std::string text{};
    Align align = Align::Left;
    Font font{};
};

struct Page {
    std::vector<PlacedText> texts{};
    std::vector<Box> boxes{};  // at page positions
    // The first text that reads exactly `text` (after trailing blanks), or null.
    const PlacedText* find(std::string_view text) const;
};

struct Document {
    std::string title{};
    Orientation orientation = Orientation::Portrait;
    int pageWidth = 0;  // thousandths of an inch
    int pageHeight = 0;
    std::vector<Page> pages{};
};

// US Letter, in the orientation given.
int pageWidth(Orientation o);
int pageHeight(Orientation o);

// ---- Printers -------------------------------------------------------------------------

class Printer {
  public:
    virtual ~Printer() = default;
    // Sends one finished job. False when it could not be printed (or the user called it off).
    virtual bool print(const Document& doc) = 0;
    // Lets the user choose the paper and printer for the jobs that follow (the Print Setup
    // command); false when the user called it off.
    virtual bool pageSetup() = 0;
};

// Keeps the jobs it is given: the backend of tests, and of a process without a window system
// (where it also traces that nothing reached paper).
class RecordingPrinter final : public Printer {
  public:
    explicit RecordingPrinter(bool trace = false) : trace_(trace) {}
    bool print(const Document& doc) override;
    // Counts the request; there is nothing to choose.
    bool pageSetup() override;
    const std::vector<Document>& jobs() const { return jobs_; }
    int pageSetups() const { return pageSetups_; }
    void clear() { jobs_.clear(); }

  private:
    bool trace_;
    std::vector<Document> jobs_;
    int pageSetups_ = 0;
};

// The process's printer: the one installed, else a recording printer that traces.
Printer& printer();
// The printer installed, or null when jobs would go to the recording one.
Printer* installedPrinter();
// Installs a printer (null goes back to the default) and returns the previous one.
Printer* setPrinter(Printer* p);

// Installs a recording printer for its lifetime.
class ScopedRecordingPrinter {
  public:
    ScopedRecordingPrinter() : previous_(setPrinter(&recorder_)) {}
    ~ScopedRecordingPrinter() { setPrinter(previous_); }
    ScopedRecordingPrinter(const ScopedRecordingPrinter&) = delete;
    ScopedRecordingPrinter& operator=(const ScopedRecordingPrinter&) = delete;
    const std::vector<Document>& jobs() const { return recorder_.jobs(); }
    int pageSetups() const { return recorder_.pageSetups(); }

  private:
    RecordingPrinter recorder_;
    Printer* previous_;
};

// ---- The report -----------------------------------------------------------------------

class Report {
  public:
    explicit Report(Layout layout);

    // The value that fields of this name print from now on.
    void set(std::string_view name, std::string text);
    std::string value(std::string_view name) const;

    // Starts the job; pages already built are dropped.
    void open();
    bool isOpen() const { return open_; }
    // Prints the detail band with the current values, starting a page first when it does not
    // fit on the one in hand.
    void printDetail();
    // Ends the job: the footer of the last page (a job without a detail is one page with its
    // header and footer), and on every page of a job of several "Page n of N" at the right end
    // of the footer's first line. The finished document.
    Document finish();
    // finish() and send the job to the process's printer; false when it failed or the report
    // was not open.
    bool close();
    bool close(Printer& to);

    const Layout& layout() const { return layout_; }

  private:
    void startPage();
    void endPage();
    void numberPages();
    void placeBand(const Band& band, int x, int y);

    Layout layout_;
    std::map<std::string, std::string, std::less<>> values_;
    Document doc_;
    bool open_ = false;
    bool pageOpen_ = false;
    int cursorY_ = 0;
};

}  // namespace qm::report
