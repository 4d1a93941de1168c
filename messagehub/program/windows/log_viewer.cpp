/*
 * Shows one log in a modeless window whose list reads a row vector shared with the viewer. Init
 * builds the window hidden and opens it; the OpenWindow event then loads the rows, restores the
 * place and shows it. The Refresh button and a posted kReloadLog both end in reload, which
 * replaces the shared rows before redrawing the list. Kill stores the place.
 */
#include "messagehub/program/windows/log_viewer.hpp"

namespace qm::hub {

namespace {

using win::ControlKind;

constexpr const char* kList = "?LOGLIST";
constexpr const char* kPath = "?SLOGFILEPATHNAME";
constexpr const char* kRefresh = "?BTNREFRESH";
constexpr const char* kClose = "?CLOSE";
const std::string kSeparatorRow(63, '.');

// The viewer's rows, read in place by its list.
class RowsSource final : public win::ListSource {
  public:
    explicit RowsSource(std::shared_ptr<const std::vector<LogViewRow>> rows)
        : rows_(std::move(rows)) {}
    size_t rows() const override { return rows_->size(); }
    win::Value field(size_t row, int field) const override {
        // Rows count from 1: row 1 reads index 0. Row 0 must be turned away here, since
        // subtracting 1 from an unsigned zero wraps round.
        if (row < 1 || row > rows_->size()) {
            return {};
        }
        const LogViewRow& r = (*rows_)[row - 1];
        return field == 1 ? win::Value(r.dateTime) : field == 2 ? win::Value(r.text) : win::Value();
    }

  private:
    std::shared_ptr<const std::vector<LogViewRow>> rows_;
};

}  // namespace

// Keeps the order of log.rows(). Long values are cut, not wrapped: a text of 250 characters keeps
// its first 200, while a shorter one stays whole.
std::vector<LogViewRow> logViewRows(const LogFile& log) {
    std::vector<LogViewRow> out;
    for (const LogRow& r : log.rows()) {
        out.push_back(r.separator
                          ? LogViewRow{"", kSeparatorRow}
                          : LogViewRow{r.dateTimeText.substr(0, 30), r.text.substr(0, 200)});
    }
    return out;
}

LogViewer::LogViewer(const LogKind& kind, LogFile& log, win::WindowSettings places)
    : kind_(kind),
      log_(log),
      places_(std::move(places)),
      rows_(std::make_shared<std::vector<LogViewRow>>()) {}

win::Level LogViewer::Init() {
    if (const win::Level l = WindowManager::Init(); l != win::Level::Benign) {
        return l;
    }
    win::Window& w = window();
    w.setModeless(true);
    w.setCaption(std::string("  Display the ") + kind_.captionWord);
    w.add({
        {.kind = ControlKind::List,
         .label = kList,
         .cell = {0, 0, 1, 3},
         .format = {.columns = {{.field = 1, .heading = "Date and Time", .width = 100},
                                {.field = 2, .heading = "Text", .width = 320}}}},
        {.kind = ControlKind::String, .label = kPath, .cell = {1, 0, 1, 3}},
        {.kind = ControlKind::Button, .label = kRefresh, .text = "Refresh", .cell = {2, 1}},
        {.kind = ControlKind::Button, .label = kClose, .text = "Close", .cell = {2, 2}},
    });
    // The source holds the same vector as rows_, so later loads must change its contents; pointing
    // rows_ at a new vector would leave the list on the old one.
    w.setSource(kList, std::make_shared<RowsSource>(rows_));
    w.setText(kPath, log_.path());
    w.setWindowSize(440, 220);
    setCloseControl(kClose);
    w.hideWindow();
    Open();
    // The place common to the viewers is fetched first; the log's own is fetched at OpenWindow, so
    // it is applied last.
    places_.Fetch(kViewerSection, w);
    return win::Level::Benign;
}

win::Level LogViewer::TakeWindowEvent() {
    switch (eventCode()) {
        case win::events::OpenWindow:
            reload();
            places_.Fetch(kind_.windowName, window());
            window().showWindow();
            break;
        case kReloadLog:
            reload();
            break;
        default:
            break;
    }
    return WindowManager::TakeWindowEvent();
}

win::Level LogViewer::TakeAccepted() {
    if (field() == window().id(kRefresh)) {
        reload();
    }
    return WindowManager::TakeAccepted();
}

win::Level LogViewer::Kill() {
    const win::Level l = WindowManager::Kill();
    // A window that never opened has no place worth keeping, so the stored ones stay as they were.
    if (wasOpened()) {
        places_.Update(kind_.windowName, window());
        places_.Update(kViewerSection, window());
    }
    return l;
}

void LogViewer::reload() {
    *rows_ = logViewRows(log_);
    window().refresh(kList);
    // Selection counts from 1 too; 0 stands for no row when the log is empty.
    window().setSelectedRow(kList, rows_->empty() ? 0 : 1);
}

}  // namespace qm::hub
