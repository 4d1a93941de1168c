#pragma once
// The countries: the destination names as the service expects them, with their two-letter
// codes, in name order. The list ships beside the program ("COU.TPS") and is never written
// there: a user's edits go to his own copy in his private folder, made from the shipped list
// at his first edit and read in its place from then on.
//
//   CountriesStore store({.shipped = programFolder + "/COU.TPS", .own = privateFolder + ...});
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

struct CountryFiles {
    std::string shipped{};  // the list as installed
    std::string own{};      // the user's copy
};

class CountriesStore {
  public:
    explicit CountriesStore(CountryFiles files) : files_(std::move(files)) {}

    // The file read now: the user's copy once there is one, else the shipped list.
    const std::string& path() const;
    // Every country in name order; empty when the file cannot be read (errorText() says why).
    std::vector<Country> list();
    // The country of that name (its code empty when there is none).
    bool add(const Country& c);
    // Replaces the row named `name` by c.
    bool change(std::string_view name, const Country& c);
    bool erase(std::string_view name);

    const std::string& errorText() const { return error_; }
    // What was wrong with the file at the last list(), in words that follow its path ("is
    // missing", "is damaged: ...", "holds no countries"); empty when it served.
    const std::string& fault() const { return fault_; }
    // Whether path() is the user's own copy rather than the shipped list.
    bool ownCopy() const { return path() == files_.own; }

  private:
    // Acts on the row named `name` (none: a new row); `written` names the country the act
    // writes, for the message when the list holds it already.
    template <class F>
    bool write(std::string_view name, std::string_view written, F&& act);
    // The user's copy, made from the shipped list when there is none yet.
    bool makeOwnCopy();

    CountryFiles files_;
    std::string error_{};
    std::string fault_{};
};

// Builds a countries file from lines "Name|CC" (blank lines and lines starting with "#"
// skipped); false with the reason in `error`.
bool buildCountriesFile(const std::string& path, std::string_view lines, std::string& error);

}  // namespace qm::webtools::overseas
