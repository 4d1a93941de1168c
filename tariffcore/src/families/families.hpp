#pragma once
// The mail-class families of the engine, one accessor each (defined in the family's own source
// file); families/family_list.cpp lists them with their classes.

#include "tariffcore/src/core/family_registry.hpp"

namespace qm::tariff {

const RatingFamily& boundPrintedMatterFamily();
const RatingFamily& firstClassMailFamily();
const RatingFamily& firstClassPackageServiceFamily();
const RatingFamily& marketingMailFamily();
const RatingFamily& mediaLibraryMailFamily();
const RatingFamily& parcelReturnFamily();
const RatingFamily& parcelSelectRouterFamily();
const RatingFamily& priorityMailExpressFamily();
const RatingFamily& priorityMailFamily();
const RatingFamily& retailGroundFamily();

}  // namespace qm::tariff
