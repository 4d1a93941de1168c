// Every mail class of the catalogue reaches a family and a table handler, in the engine's
// inner classes and in the built libTariffCore.so, so that a family left out of the build (or
// of its list) fails here instead of answering "not rated" to a calculator.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/family_registry.hpp"
#include "tariffcore/src/core/rate_case.hpp"
#include "tariffcore/src/core/table_dispatch.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/process.hpp"
#include "testkit/rate_query.hpp"

namespace qm::tariff {
namespace {

// What the engine does not serve yet. Remove an entry when what it names lands: the tests
// fail while a listed class has a family (or a listed export exists), so the list only shrinks.
struct NotYetServed {
    const char* what;
    int mailClass;           // 0: not a mail class
    const char* exportName;  // the export that serves it, or nullptr
};
constexpr std::array<NotYetServed, 0> kNotYetServed{};

bool servedYet(int mailClass) {
    return std::none_of(std::begin(kNotYetServed), std::end(kNotYetServed),
                        [&](const NotYetServed& n) { return n.mailClass == mailClass; });
}

TEST(FamilyCoverage, EveryMailClassOfTheCatalogueHasItsFamilyAndTableHandler) {
    for (const int c : mail_class::kRated) {
        SCOPED_TRACE("mail class " + std::to_string(c));
        EXPECT_NE(tableHandlerFor(c), nullptr);
        if (servedYet(c)) {
            EXPECT_NE(familyFor(c), nullptr);
        } else {
            EXPECT_EQ(familyFor(c), nullptr) << "served now: take it off the not-yet list";
        }
    }
    for (const int c :
         {mail_class::kPeriodicalsPiecePound, mail_class::kGlobalExpressGuaranteed, 199, 300}) {
        EXPECT_EQ(familyFor(c), nullptr) << c;
    }
}

TEST(FamilyCoverage, TheSharedLibraryRatesEveryServedClass) {
    void* lib = dlopen(testkit::binFile("libTariffCore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* compute =
        reinterpret_cast<decltype(TARIFF_COMPUTERATE)*>(dlsym(lib, "TARIFF_COMPUTERATE"));
    ASSERT_NE(compute, nullptr);
    for (const int c : mail_class::kRated) {
        testkit::Piece p;
        const std::string code = std::to_string(c);
        p.mailClass = code;
        TYPRTQUERYDATA q = testkit::query(p);
        compute(&q, 0);
        // The library's own data file is not beside this program, so a served class fails
        // later, at its first read; a class without a family is refused as not rated.
        EXPECT_EQ(q.H_COMPLETIONCODE == result::kMailClassNotRated, !servedYet(c))
            << "mail class " << c << ": code " << q.H_COMPLETIONCODE;
    }
    for (const NotYetServed& n : kNotYetServed) {
        if (n.exportName != nullptr) {
            EXPECT_EQ(dlsym(lib, n.exportName), nullptr)
                << n.what << " is served now: take it off the not-yet list";
        }
    }
    EXPECT_EQ(dlclose(lib), 0);
}

}  // namespace
}  // namespace qm::tariff
