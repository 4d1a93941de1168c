#pragma once
// The countries browse ("Countries"): the countries file in name order, a locator on the
// name, and Add, Change and Delete of the row in the two entries below the list. When it
// closes after a change, the rate windows are told to read the file again.

#include <functional>

#include "platform/runtime/queue.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "webtools/overseas/countries.hpp"

namespace qm::webtools::overseas {

class CountryWindow final : public win::WindowManager {
  public:
    CountryWindow(std::string countriesFile, const win::WindowSettings& places,
                  std::function<void()> changed);

    win::Level Init() override;
    win::Level TakeAccepted() override;
    win::Level TakeNewSelection() override;
    win::Level Kill() override;

  private:
    void reload();
    void locate(const std::string& text);
    void edit(bool adding);
    void erase();
    const Country* selected() const;

    CountriesStore store_;
    const win::WindowSettings& places_;
    std::function<void()> changed_;
    rt::Queue<Country> rows_;
    bool dirty_ = false;
};

}  // namespace qm::webtools::overseas
