/*
 * Turns the fault a CountriesStore has recorded into one message to the user: the path, the fault,
 * what cannot be done because of it and a remedy, which depends on whether the store read the
 * user's own copy or the shipped list. An empty fault produces no message.
 */
#include "webtools/overseas/windows/countries_problem.hpp"

#include "common/data_file_problem.hpp"

namespace qm::webtools::overseas {

namespace {

constexpr std::string_view kOwnCopyRemedy =
    "Move it away: the list of countries that comes with the suite then serves in its place "
    "(your own changes to the list are in the file you moved).";

}  // namespace

void tellCountriesProblem(const CountriesStore& store) {
    if (store.fault().empty()) {
        return;
    }
    common::tellFileProblem(
        {.kind = store.ownCopy() ? "list of countries (your own copy)" : "list of countries",
         .path = store.path(),
         .fault = store.fault(),
         .consequence = "No country can be chosen, so no international postage can be priced.",
         .remedy = store.ownCopy() ? std::string(kOwnCopyRemedy)
                                   : common::shippedFileRemedy(store.path())});
}

}  // namespace qm::webtools::overseas
