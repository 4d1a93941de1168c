#pragma once
// The customer's details as the customer settings file RegDump.Ini holds them (section
// CustInfo), for the programs that do not open the identity library's customer information
// file: the launchers' question form and the statistics uploads. Neither the file nor its keys
// need exist: whatever is missing comes back blank, flags 0, and nothing is reported.
//
//   GCI details = qm::custsettings::readCustomerDetails(ShelfFolders::fromInstallSettings());
//
// Linked as a static library by the control library and the shells alike; it needs only the
// settings library and the install settings, never libTether itself.

#include <cstddef>
#include <string>
#include <string_view>

#include "tether/tether.h"

namespace qm::custsettings {

inline constexpr std::string_view kFileName = "RegDump.Ini";
inline constexpr std::string_view kSection = "CustInfo";

// The two shelf folders of the install settings, without trailing separators; blank when unset.
struct ShelfFolders {
    std::string netShelf;  // NetCabinet
    std::string shelf;     // Cabinet
    static ShelfFolders fromInstallSettings();
};

// The network shelf's RegDump.Ini, else (network shelf blank) the local shelf's; blank when
// both folders are blank. A network shelf without the file does not fall back to the local one.
std::string customerSettingsPath(const ShelfFolders& folders);

// A cleared GCI (version 1, size 569) filled from the file's CustInfo keys, texts cut to their
// widths; IsForeignCountry, UspsFacility and HaveNoDunsNo read as numbers (blank or not a
// number: 0). The purchasing and postmaster contacts and the binary flags stay cleared.
GCI readCustomerDetails(const ShelfFolders& folders);

// The same into a caller's group of groupSize bytes: at most the 569 bytes of GCI are copied,
// never more than the caller's group holds.
void readCustomerDetails(const ShelfFolders& folders, void* group, size_t groupSize);

}  // namespace qm::custsettings
