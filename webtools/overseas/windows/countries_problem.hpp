#pragma once
// Tells the user, once, that the list of countries could not serve: which file, what is wrong
// with it and what to do, as for the other data files of the suite.

#include "webtools/overseas/countries.hpp"

namespace qm::webtools::overseas {

// After store.list(): says nothing when the list served.
void tellCountriesProblem(const CountriesStore& store);

}  // namespace qm::webtools::overseas
