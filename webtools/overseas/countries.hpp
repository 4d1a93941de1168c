#pragma once
// The countries file ("COU.TPS" beside the program): the destination names as the service
// expects them, with their two-letter codes, in name order. Read for the drop list, edited in
// the countries browse.
//
//   CountriesStore store(programFolder + "/COU.TPS");
//   for (const Country& c : store.list()) ...
//   store.add({"Costa Rica", "CR"});   // false and errorText() when it cannot be added

#include <string>
#include <string_view>
#include <vector>

#include "platform/tps/schema.hpp"

namespace qm::webtools::overseas {

struct Country {
    std::string name{};  // up to 100 characters
    std::string code{};  // 2
    friend bool operator==(const Country&, const Country&) = default;
};

const tps::TableSchema& countrySchema();

class CountriesStore {
  public:
    explicit CountriesStore(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // Every country in name order; empty when the file cannot be read (errorText() says why).
    std::vector<Country> list();
    // The country of that name (its code empty when there is none).
    bool add(const Country& c);
    // Replaces the row named `name` by c.
    bool change(std::string_view name, const Country& c);
    bool erase(std::string_view name);

    const std::string& errorText() const { return error_; }

  private:
    template <class F>
    bool write(std::string_view name, F&& act);

    std::string path_{};
    std::string error_{};
};

// Builds a countries file from lines "Name|CC" (blank lines and lines starting with "#"
// skipped); false with the reason in `error`.
bool buildCountriesFile(const std::string& path, std::string_view lines, std::string& error);

}  // namespace qm::webtools::overseas
