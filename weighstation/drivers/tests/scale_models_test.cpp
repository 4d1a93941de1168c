/*
 * Checks that the table of scale models and the driver classes agree with each other. Three
 * lookups are compared: modelOf finds the row of a code, bindableModel the model a driver can be
 * bound to, and modelChoiceText the text offered for choosing. They answer independently, so a
 * code may pass one and fail another.
 */
#include "weighstation/drivers/scale_models.hpp"

#include <gtest/gtest.h>

#include <set>

namespace qm::scale {
namespace {

const DriverClass* const kClasses[] = {
    &classes::kNoScale,        &classes::kKestrelonKtp, &classes::kKestrelonR465,
    &classes::kKestrelonR358,  &classes::kOmbrevaleR358, &classes::kGrisdale,
    &classes::kVarnholt,       &classes::kOmbrevaleR358Usb,
};

// A model code that a driver class names without a row would show no name, no default
// maximum, and could not be bound.
TEST(ScaleModels, EveryCodeAClassNamesHasItsRow) {
    for (const DriverClass* c : kClasses) {
        EXPECT_NE(modelOf(c->defaultModel), nullptr) << c->classCode;
        for (const uint32_t m : c->models) {
            EXPECT_NE(modelOf(m), nullptr) << c->classCode << " model " << m;
        }
        // Code 0 has a row but binds to nothing, so the binding check leaves it out.
        if (c->classCode != 0) {
            const Model* bound = bindableModel(c->classCode);
            ASSERT_NE(bound, nullptr) << c->classCode;
            EXPECT_EQ(bound->classCode, c->classCode);
        }
    }
}

TEST(ScaleModels, EachCodeHasOneRowAndBindsToAClassOfItsFamily) {
    std::set<uint32_t> codes;
    for (const Model& m : allModels()) {
        // The insert reports false for a code already in the set, which exposes a duplicate row.
        EXPECT_TRUE(codes.insert(m.code).second) << "two rows for " << m.code;
        if (m.family == DriverFamily::None) {
            continue;
        }
        // Looks up the row's class code, not its own code, because a listed model need not be
        // bindable itself: 68 has a row, yet bindableModel(68) gives nullptr.
        const Model* cls = bindableModel(m.classCode);
        ASSERT_NE(cls, nullptr) << m.code;
        EXPECT_EQ(cls->family, m.family) << m.code;
        EXPECT_EQ(cls->classCode, m.classCode) << m.code;
    }
}

TEST(ScaleModels, ChoiceTextsAndRowsAsTheDriversReadThem) {
    struct Case {
        uint32_t code;
        bool hasModel;
        bool bindable;
        const char* choice;  // nullptr: none
    };
    const Case cases[] = {
        {0, true, false, nullptr},
        {67, false, true, nullptr},
        {68, true, false, " R400-Series"},
        {70, true, true, " R461 Postal Shipping Scale"},
        {513, true, true, nullptr},
        {516, true, true, " VQ-D - Roller-Top Parcel Scale"},
        {2050, true, true, nullptr},
        {71, false, false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modelOf(c.code) != nullptr, c.hasModel) << c.code;
        EXPECT_EQ(bindableModel(c.code) != nullptr, c.bindable) << c.code;
        const auto text = modelChoiceText(c.code);
        EXPECT_EQ(text.has_value(), c.choice != nullptr) << c.code;
        // A failed EXPECT does not end the test, so both sides are tested again before the text is
        // dereferenced.
        if (text && c.choice != nullptr) {
            EXPECT_EQ(*text, c.choice);
        }
    }
}

}  // namespace
}  // namespace qm::scale
