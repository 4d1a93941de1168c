#pragma once
// OverseasDesk's application frame: its menus start the rate window (also at start-up), the
// settings window and the countries browse, each beside the others.

#include <string>
#include <vector>

#include "platform/window/manager.hpp"
#include "platform/window/modeless.hpp"
#include "platform/window/placement.hpp"
#include "webtools/overseas/countries.hpp"

namespace qm::webtools::overseas {

class MainFrame final : public win::WindowManager {
  public:
    // The countries files and the window-position file.
    MainFrame(CountryFiles countries, std::string positionsFile);

    win::Level Init() override;
    win::Level TakeAccepted() override;
    win::Level TakeWindowEvent() override;
    win::Level Kill() override;

  private:
    void openRates();

    CountryFiles countries_;
    win::WindowSettings places_;
    std::vector<win::WindowLink> rateWindows_;
};

// "COU.TPS" in the program's folder, and the user's own copy in his private folder.
CountryFiles countryFiles();

inline constexpr const char* kOverseasDeskTitle =
    "  Quillmark OverseasDesk -- 2018(C10) v10.0.11897.6";

}  // namespace qm::webtools::overseas
