/*
 * Keeps the process-wide family table and extra-services pointer behind function-local statics,
 * built at first use, so lookups and replacements reach the same state whatever the static
 * initialisation order.
 */
#include "tariffcore/src/core/family_registry.hpp"

namespace qm::tariff {
namespace {

ClassTable<RatingFamily>& families() {
    static ClassTable<RatingFamily> table(familyRows());
    return table;
}

// Returns a reference to the pointer so that a replacement can assign through it.
const ExtraServicesStep*& installedExtras() {
    static const ExtraServicesStep* step = &extraServicesRules();
    return step;
}

}  // namespace

const RatingFamily* familyFor(int mailClass) {
    return families().find(mailClass);
}

const RatingFamily* replaceFamily(int mailClass, const RatingFamily* family) {
    return families().replace(mailClass, family);
}

const ExtraServicesStep* extraServicesStep() {
    return installedExtras();
}

// Only the pointer is stored, so the step must outlive its time in place.
const ExtraServicesStep* replaceExtraServicesStep(const ExtraServicesStep* step) {
    const ExtraServicesStep* previous = installedExtras();
    installedExtras() = step;
    return previous;
}

}  // namespace qm::tariff
