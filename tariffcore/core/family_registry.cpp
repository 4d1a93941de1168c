/*
 * Keeps the rating family of each mail class and the one installed extra-services step, as plain
 * pointers that are not owned here. The registration constructors go through the replace
 * functions, so a later registration for the same class wins. Each replace function returns the
 * previous pointer, which lets a caller put it back.
 */
#include "tariffcore/core/family_registry.hpp"

#include <array>

namespace qm::tariff {
namespace {

constexpr int kFirstClassCode = 200;

// A function-local static exists before its first use, whatever order static registration objects
// are constructed in. Class 213 uses slot 13.
std::array<const RatingFamily*, 100>& families() {
    static std::array<const RatingFamily*, 100> table{};
    return table;
}

const ExtraServicesStep*& installedExtras() {
    static const ExtraServicesStep* step = nullptr;
    return step;
}

bool isClassCode(int mailClass) {
    return mailClass >= kFirstClassCode && mailClass < kFirstClassCode + 100;
}

}  // namespace

FamilyRegistration::FamilyRegistration(std::initializer_list<int> mailClasses,
                                       const RatingFamily& family) {
    for (const int c : mailClasses) {
        replaceFamily(c, &family);
    }
}

const RatingFamily* familyFor(int mailClass) {
    return isClassCode(mailClass) ? families()[static_cast<size_t>(mailClass - kFirstClassCode)]
                                  : nullptr;
}

// A null family empties the slot. A null result means an empty slot or a code outside 200 to 299.
const RatingFamily* replaceFamily(int mailClass, const RatingFamily* family) {
    if (!isClassCode(mailClass)) {
        return nullptr;
    }
    const RatingFamily*& slot = families()[static_cast<size_t>(mailClass - kFirstClassCode)];
    const RatingFamily* previous = slot;
    slot = family;
    return previous;
}

ExtraServicesRegistration::ExtraServicesRegistration(const ExtraServicesStep& step) {
    replaceExtraServicesStep(&step);
}

const ExtraServicesStep* extraServicesStep() {
    return installedExtras();
}

const ExtraServicesStep* replaceExtraServicesStep(const ExtraServicesStep* step) {
    const ExtraServicesStep* previous = installedExtras();
    installedExtras() = step;
    return previous;
}

}  // namespace qm::tariff
