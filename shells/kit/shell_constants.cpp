/*
 * Holds the two shells as compile-time constants and answers questions about them. Each shell's
 * constants point at its table of editions, and the lookups return references and pointers into
 * this static data, so callers may keep them for the life of the program. Neither shell sets the
 * version and build fields, so both take the defaults of the struct.
 */
#include "shells/kit/shell_constants.hpp"

#include <cstdio>

#include "common/program_codes.hpp"
#include "platform/runtime/dates.hpp"

namespace qm::shells {

namespace {

// Varnholt's keyword is tried first, then Kestrelon's, then Grisdale's.
constexpr EditionRow kConciergeEditions[] = {
    {.code = 2,
     .keyword = "CONCIERGEVARNHOLTVERSION",
     .title = "The Concierge from Varnholt",
     .siteCaption = "Varnholt's Website",
     .site = Site::Varnholt},
    {.code = 1,
     .keyword = "CONCIERGEKESTRELONVERSION",
     .title = "The Concierge from Kestrelon",
     .siteCaption = "Kestrelon's Website",
     .site = Site::Kestrelon},
    {.code = 3,
     .keyword = "CONCIERGEGRISDALEVERSION",
     .title = "The Concierge from Grisdale",
     .siteCaption = "Grisdale's Website",
     .site = Site::Grisdale},
};

// Codes count within one shell only: code 1 is Orvale here and Kestrelon in Concierge's table.
// This row sets no caption or site, so it keeps a blank caption and Site::Maker.
constexpr EditionRow kAlmanacEditions[] = {
    {.code = 1, .keyword = "ALMANACORVALEVERSION", .title = "Almanac from Orvale"},
};

// sponsorTitle ends in a blank because the sponsor's name is put straight after it. firstButton
// must be the label of a button in this shell's layout.
constexpr ShellConstants kConcierge{
    .id = ShellId::Concierge,
    .programCode = common::program_code::kConcierge,
    .productName = "Concierge",
    .ownIni = "Concierge.Ini",
    .fatalCaption = "CONCIERGE Fatal Error",
    .missingDataText =
        "Cannot locate the Concierge data directory!|Please call Quillmark Tech "
        "Support at ",
    .title = " Concierge - 07-10-2022",
    .sponsorTitle = "The Concierge from ",
    .editions = kConciergeEditions,
    .statisticsFile = "ConciergeStatistics.Ini",
    .statisticsPrefix = "INT_CONCIERGE_",
    .firstButton = "?BTNDOMESTICRATESCALC",
    .versionKey = "CONCIERGEBuildVersion",
    .editionCustomizesScale = true,
    .tailForMakerProducts = false,
};

// The settings file is not named after the product; another name here would leave the saved window
// positions and scale choice behind.
constexpr ShellConstants kAlmanac{
    .id = ShellId::Almanac,
    .programCode = common::program_code::kAlmanac,
    .productName = "Almanac",
    .ownIni = "Balancia.Ini",
    .fatalCaption = "ALMANAC Fatal Error",
    .missingDataText =
        "Cannot locate the Almanac's data directory!|Please call Quillmark Tech "
        "Support at ",
    .title = " Almanac - 07-10-2022",
    .sponsorTitle = "The Almanac from ",
    .editions = kAlmanacEditions,
    .statisticsFile = "AlmanacStatistics.Ini",
    .statisticsPrefix = "INT_ALMANAC_",
    .firstButton = "?BTNDOMESTICRATESCALC1",
    .versionKey = "ALMANACBuildVersion",
    .editionCustomizesScale = false,
    .tailForMakerProducts = true,
};

}  // namespace

const ShellConstants& concierge() {
    return kConcierge;
}

const ShellConstants& almanac() {
    return kAlmanac;
}

const ShellConstants& shellConstants(ShellId id) {
    // Any id but Concierge gives Almanac, so a third shell would need a case of its own.
    return id == ShellId::Concierge ? kConcierge : kAlmanac;
}

std::string versionText(const ShellConstants& c) {
    char text[32];
    // %02d is a least width: release 7 prints as 07, while 100 would print in full. snprintf keeps
    // the text within the buffer.
    std::snprintf(text, sizeof text, "%d.%02d.%02d", c.versionMajor, c.versionMinor,
                  c.versionRelease);
    return text;
}

int32_t buildDate(const ShellConstants& c) {
    // The order is month, day, year: 6, 28, 2022. The date in the window's caption is separate
    // text and does not follow these fields.
    return rt::date(c.buildMonth, c.buildDay, c.buildYear);
}

const EditionRow* editionRow(const ShellConstants& c, uint8_t code) {
    for (const EditionRow& e : c.editions) {
        if (e.code == code) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace qm::shells
