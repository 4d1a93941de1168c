#pragma once
// The version control file that the communications program downloads (\VersionControl.Qmz in
// the local shelf folder, the XML library's QMZ form): the newest version of the host's
// product, and how far up its version the newer one differs.

#include <cstdint>
#include <string>
#include <string_view>

#include "tether/src/peers.hpp"
#include "tether/tether.h"

namespace qm::tether {

inline constexpr std::string_view kVersionFileName = "VersionControl.Qmz";

struct VersionState {
    std::string latest;  // STRING(20)
    int32_t effectiveDate = 0;
    std::string homePage;  // STRING(255)
    int32_t downloadDate = 0;
    int32_t downloadTime = 0;
};

// Reads the product's entry (ProductVersions\ProdNo and the product in three digits) and the
// download stamp of the identifier envelope. An entry without its version, date or home page
// counts as none; a stamp without both date and time as no stamp. Nothing known: all cleared.
VersionState readVersionFile(const MarkupCalls& markup, const std::string& path, uint8_t product);

// The digits of a version text read as one whole number ("3.02.05.09" gives 3020509); digits
// past the eighteenth are not taken.
int64_t versionNumber(std::string_view text);
// 0 when latest is not newer than running; else 1 to 4: how many of the two-digit steps
// (build, release, minor, major) the newer version still leads after dropping the lower ones.
uint8_t supersededLevel(std::string_view running, std::string_view latest);

// APPINFO:DOWNLOADEDVERSIONINFO over the state and the running version (version and build).
uint8_t downloadedVersionInfo(const VersionState& state, std::string_view running,
                              GRPDOWNLOADEDVERSIONTYPE& group);

}  // namespace qm::tether
