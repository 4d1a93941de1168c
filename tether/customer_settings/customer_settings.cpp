/*
 * Fills a GCI from an ini file by way of a table: kKeys ties a key to the byte offset, width and
 * kind of its field, and store() writes the value there. readCustomerDetails starts from a cleared
 * record, asks customerSettingsPath for the file and returns the record as it is when there is
 * none. The overload for a caller's group copies that result.
 */
#include "tether/customer_settings/customer_settings.hpp"

#include <algorithm>
#include <cstring>

#include "common/gen_lib.hpp"
#include "platform/os/files.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"

namespace qm::custsettings {

namespace {

enum class Kind { Text, Flag };

struct KeyField {
    std::string_view key;
    size_t offset;
    size_t width;
    Kind kind;
};

#define QM_TEXT(key, field) \
    { key, offsetof(GCI, field), sizeof(GCI::field), Kind::Text }
#define QM_FLAG(key, field) \
    { key, offsetof(GCI, field), 1, Kind::Flag }

// In the order they are read.
constexpr KeyField kKeys[] = {
    QM_TEXT("Company", COMPANY),
    QM_TEXT("Add1", ADD1),
    QM_TEXT("Add2", ADD2),
    QM_TEXT("City", CITY),
    QM_TEXT("State", STATE),
    QM_TEXT("Zip", ZIP),
    QM_FLAG("IsForeignCountry", ISFOREIGNCOUNTRY),
    QM_TEXT("Country", FOREIGNCOUNTRY),
    QM_FLAG("UspsFacility", USPSFACILITY),
    QM_TEXT("Contact", CONTACT),
    QM_TEXT("Phone", PHONE),
    QM_TEXT("Extension", EXTENSION),
    QM_TEXT("Fax", FAX),
    QM_TEXT("EmailAddress", EMAILADDRESS),
    QM_FLAG("HaveNoDunsNo", HAVENODUNSNO),
    QM_TEXT("DandBNo", DANDBNO),
};

#undef QM_TEXT
#undef QM_FLAG

GCI clearedDetails() {
    GCI g;  // texts blank
    g.VERSIONNO = 1;
    g.GROUPSIZE = GCI::kSize;
    g.ISFOREIGNCOUNTRY = 0;
    g.USPSFACILITY = 0;
    g.HAVENODUNSNO = 0;
    g.BINARYFLAGS = 0;
    return g;
}

// Writes through the raw offset, so the width in the table is what keeps a text inside its field:
// DandBNo=1234567890123 goes into 9 bytes as 123456789.
void store(GCI& g, const KeyField& k, std::string_view value) {
    char* at = reinterpret_cast<char*>(&g) + k.offset;
    if (k.kind == Kind::Flag) {
        *reinterpret_cast<uint8_t*>(at) = rt::toByte(rt::toLong(value));
    } else {
        rt::putPadded(at, k.width, value);
    }
}

}  // namespace

ShelfFolders ShelfFolders::fromInstallSettings() {
    const common::cGenLib lib;
    return {lib.QmNetDir(0), lib.QmDir(0)};
}

std::string customerSettingsPath(const ShelfFolders& folders) {
    const std::string net = rt::clip(folders.netShelf);
    // The choice is made on the clipped name, so a network shelf of blanks counts as unset.
    // Whether the folder or its file exists plays no part.
    const std::string& shelf = net.empty() ? folders.shelf : net;
    const std::string folder = rt::clip(shelf);
    return folder.empty() ? std::string() : profile::joinPath(folder, kFileName);
}

GCI readCustomerDetails(const ShelfFolders& folders) {
    GCI g = clearedDetails();
    const std::string path = customerSettingsPath(folders);
    if (path.empty() || !os::exists(path) || os::isDirectory(path)) {
        return g;
    }
    for (const KeyField& k : kKeys) {
        // A missing key reads as the empty default, which leaves a text blank and a flag 0.
        store(g, k, profile::QMINI_GET({.section = kSection, .key = k.key, .file = path}, ""));
    }
    return g;
}

void readCustomerDetails(const ShelfFolders& folders, void* group, size_t groupSize) {
    if (group == nullptr) {
        return;
    }
    const GCI g = readCustomerDetails(folders);
    // A shorter group gets the leading bytes only, which can end in the middle of a field, and its
    // GROUPSIZE still says 569.
    std::memcpy(group, &g, std::min(groupSize, sizeof g));
}

}  // namespace qm::custsettings
