#pragma once
// The countries browse ("Countries"): the countries file in name order, a locator on the
// name, and Add, Change and Delete of a row, edited in place in the list. When it closes after
// a change, the rate windows are told to read the file again.

#include <functional>
#include <string>

#include "platform/runtime/queue.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "webtools/overseas/countries.hpp"

namespace qm::webtools::overseas {

class CountryWindow final : public win::WindowManager {
  public:
    CountryWindow(CountryFiles countries, const win::WindowSettings& places,
                  std::function<void()> changed);

    win::Level Init() override;
    win::Level TakeAccepted() override;
    win::Level TakeNewSelection() override;
    win::Level TakeFieldEvent() override;
    win::Level Kill() override;

  private:
    void reload();
    void locate(const std::string& text);
    void startEdit(bool adding);
    void finishEdit();
    void erase();
    const Country* selected() const;

    CountriesStore store_;
    const win::WindowSettings& places_;
    std::function<void()> changed_;
    rt::Queue<Country> rows_;
    bool dirty_ = false;
    bool adding_ = false;     // the row being edited is a new one
    std::string editedName_;  // the name of the country being changed
};

}  // namespace qm::webtools::overseas
