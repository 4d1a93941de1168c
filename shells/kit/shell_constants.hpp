#pragma once
// What makes a shell Concierge or Almanac: one row of constants each (program code, product
// words, settings and statistics files, editions), so that the start-up, the window and the
// statistics are written once for both.
//
//   const ShellConstants& c = concierge();
//   versionText(c);   // "20.22.07"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm::shells {

enum class ShellId { Concierge, Almanac };

// The web sites the shells open pages on; their hosts are settings (web_pages.hpp).
enum class Site { Maker, Partner, Postal, PostalSupplies, Kestrelon, Varnholt, Grisdale, Nimbrel };

// An edition other than the standard one (code 0), chosen by a keyword of the product's settings.
struct EditionRow {
    uint8_t code = 0;
    std::string_view keyword;           // the upper-cased value of CustomizedFor that selects it
    std::string_view title;             // written over the product name
    std::string_view siteCaption = {};  // the scale maker's web site item, where there is one
    Site site = Site::Maker;
};

struct ShellConstants {
    ShellId id = ShellId::Concierge;
    int32_t programCode = 0;
    std::string_view productName;
    int versionMajor = 20;
    int versionMinor = 22;
    int versionRelease = 7;
    int16_t buildNumber = 10;
    int buildMonth = 6;
    int buildDay = 28;
    int buildYear = 2022;
    std::string_view ownIni;           // window positions and scale choice, in the private folder
    std::string_view fatalCaption;     // the box when the data folder is not found
    std::string_view missingDataText;  // its text, before the support telephone number
    std::string_view title;            // the main window's caption
    std::string_view sponsorTitle;     // put before a sponsor's name in the standard edition
    // Editions in the order their keywords are tried.
    std::span<const EditionRow> editions;
    std::string_view statisticsFile;
    std::string_view statisticsPrefix;
    std::string_view firstButton;  // gets the focus once the window shows
    std::string_view versionKey;   // the product key of the latest-version page
    // Whether the scale service hears the edition as its customization code (else 0).
    bool editionCustomizesScale = false;
    // Whether the maker's products are started with the caller tail.
    bool tailForMakerProducts = false;
};

const ShellConstants& concierge();
const ShellConstants& almanac();
const ShellConstants& shellConstants(ShellId id);

// "20.22.07": major, minor and release, the last two with two digits.
std::string versionText(const ShellConstants& c);
// The build date as the runtime's day number.
int32_t buildDate(const ShellConstants& c);
// The row of an edition code; nullptr for the standard edition or an unknown code.
const EditionRow* editionRow(const ShellConstants& c, uint8_t code);

}  // namespace qm::shells
