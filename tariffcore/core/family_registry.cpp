#include "tariffcore/core/family_registry.hpp"

#include <array>

namespace qm::tariff {
namespace {

constexpr int kFirstClassCode = 200;

std::array<const RatingFamily*, 100>& families() {
    static std::array<const RatingFamily*, 100> table{};
    return table;
}

const ExtraServicesStep*& installedExtras() {
    static const ExtraServicesStep* step = nullptr;
    return step;
}

}  // namespace

FamilyRegistration::FamilyRegistration(std::initializer_list<int> mailClasses,
                                       const RatingFamily& family) {
    for (const int c : mailClasses) {
        if (c >= kFirstClassCode && c < kFirstClassCode + 100) {
            families()[static_cast<size_t>(c - kFirstClassCode)] = &family;
        }
    }
}

const RatingFamily* familyFor(int mailClass) {
    if (mailClass < kFirstClassCode || mailClass >= kFirstClassCode + 100) {
        return nullptr;
    }
    return families()[static_cast<size_t>(mailClass - kFirstClassCode)];
}

ExtraServicesRegistration::ExtraServicesRegistration(const ExtraServicesStep& step) {
    installedExtras() = &step;
}

const ExtraServicesStep* extraServicesStep() {
    return installedExtras();
}

}  // namespace qm::tariff
