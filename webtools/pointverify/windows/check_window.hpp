#pragma once
// The address check window: the address to check, the checked address beside it with the
// changed fields highlighted, and the web-tools settings on a tab of their own. Check runs up
// to three attempts (the lines of each chosen as address_request.hpp says); the exchange runs
// on a worker thread, one job to connect and one per attempt, and each result comes back as
// the window's event, where the answer is read and the next step decided.

#include <optional>
#include <string>

#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "platform/window/ui.hpp"
#include "platform/window/worker.hpp"
#include "webtools/exchange/exchange.hpp"
#include "webtools/exchange/parse_xml.hpp"
#include "webtools/exchange/settings.hpp"
#include "webtools/pointverify/address_answer.hpp"
#include "webtools/pointverify/address_request.hpp"

namespace qm::webtools::pointverify {

inline constexpr win::EventCode kConnected = 1100;
inline constexpr win::EventCode kAnswered = 1101;
inline constexpr win::Colour kChangedColour = win::rgb(0, 255, 255);

class CheckAddressWindow final : public win::WindowManager {
  public:
    CheckAddressWindow(AddressRecord record, const win::WindowSettings& places);

    win::Level Init() override;
    win::Level TakeEvent() override;
    win::Level TakeAccepted() override;
    win::Level TakeWindowEvent() override;
    win::Level Kill() override;

    // The record as Accept left it, and the result (2: an address was accepted, else 0).
    const AddressRecord& record() const { return record_; }
    int32_t result() const { return result_; }

  private:
    void check();
    void connected();
    void startAttempt();
    void answered();
    void nextAttempt();
    // Ends the check; a failure's text is what the status line keeps.
    void finish(std::string failure = {});
    void showAnswer();
    void applyHighlight(const Highlight& h);
    void copyToClipboard();
    void copyFromClipboard();
    void clear();
    void accept();
    void showVariables();
    void settingChanged();
    void takeStoredSettings();
    void readEntries();
    void showEntries();
    void toggleAdvanced();
    bool busy() const { return busy_.has_value(); }

    AddressRecord record_;
    const win::WindowSettings& places_;
    int32_t result_ = 0;
    bool companyFromRecord_ = false;
    WebToolsSettings settings_;
    std::string traceFile_;
    WebToolsExchange exchange_{kPointVerifyExchange};
    cParseXML parser_{ParserForm::Newer};
    AddressEntries entries_;
    LinesSent sent_;
    AddressAnswer answer_;
    CheckedAddress checked_;
    std::string description_;
    int attempt_ = 1;
    bool advanced_ = false;
    std::optional<win::BusyCursor> busy_;
    win::WorkerJobs<int> connect_{*this, kConnected};
    win::WorkerJobs<int> send_{*this, kAnswered};
};

inline constexpr const char* kPointVerifyTitle = "Quillmark PointVerify";

}  // namespace qm::webtools::pointverify
