#pragma once
// The rate window ("International Rates"): a destination, a mail type and a weight; Get Rates
// asks the web-tools service on a worker thread and shows, when the answer is back, one row
// per service and the destination's notes. The library state and the connection are kept from
// the first request until Close.

#include <optional>
#include <string>

#include "platform/runtime/queue.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "platform/window/ui.hpp"
#include "platform/window/worker.hpp"
#include "webtools/exchange/exchange.hpp"
#include "webtools/exchange/parse_xml.hpp"
#include "webtools/exchange/settings.hpp"
#include "webtools/overseas/countries.hpp"
#include "webtools/overseas/rates.hpp"

namespace qm::webtools::overseas {

// Tells a rate window to read the countries file again (the browse changed it).
inline constexpr win::EventCode kReloadCountries = 1025;
inline constexpr win::EventCode kRatesFetched = 1100;

class RateWindow final : public win::WindowManager {
  public:
    RateWindow(CountryFiles countries, const win::WindowSettings& places);

    win::Level Init() override;
    win::Level TakeEvent() override;
    win::Level TakeAccepted() override;
    win::Level TakeWindowEvent() override;
    win::Level Kill() override;

  private:
    void takeStoredSettings();
    void getRates();
    void ratesFetched();
    void clearResponse();
    void reloadCountries();
    void release();
    void showStatus();

    CountriesStore countries_;
    const win::WindowSettings& places_;
    WebToolsSettings settings_;
    WebToolsExchange exchange_{kOverseasDeskExchange};
    cParseXML parser_{ParserForm::Older};
    rt::Queue<Country> countryRows_;
    rt::Queue<ServiceRow> rows_;
    std::optional<win::BusyCursor> busy_;
    win::WorkerJobs<int> fetch_{*this, kRatesFetched};
};

}  // namespace qm::webtools::overseas
