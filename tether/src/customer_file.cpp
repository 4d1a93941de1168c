#include "tether/src/customer_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/os/files.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/tps/address.hpp"
#include "tether/src/customer_layouts.hpp"

namespace qm::tether {
namespace {

constexpr std::string_view kFileName = "CustInfo.Tps";
constexpr std::string_view kSavedCopyName = "CustInfoSaved003.Tps";
constexpr std::string_view kCustomerTable = "CustomerInfo";
constexpr std::string_view kVersionTable = "CustInfoVersionCtrl";
constexpr mode_t kFileMode = 0600;
constexpr int kStoreAttempts = 5;

std::string errorLine(const tps::Table& t, std::string_view label) {
    return std::string(label) + std::to_string(t.errorCode()) + " - " + t.errorText();
}

// Reads the first row into the table's buffer; false with the buffer cleared when there is
// none (no error) or the read failed (the table's error says which).
bool firstRow(tps::Table& t) {
    if (t.setToStart() && t.next()) {
        return true;
    }
    t.record().clear();
    return false;
}

bool blank(const tps::Record& r, std::string_view field) {
    return r.getString(field).empty();
}

bool allPresent(const tps::Record& r, std::initializer_list<std::string_view> fields) {
    return std::none_of(fields.begin(), fields.end(),
                        [&](std::string_view f) { return blank(r, f); });
}

// Why the file on the shelf may not serve as the customer file; empty when it may, or when it
// is not there yet. A shared shelf may be open to other users, who could leave a link to a
// file of the user's own there, or a data file of theirs: the suite writes only into files it
// made, and a file with other names than its own is not one of them.
std::string refusalOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return {};
    }
    if (S_ISLNK(st.st_mode)) {
        return "is a link to another file";
    }
    if (!S_ISREG(st.st_mode)) {
        return "is not a file";
    }
    if (st.st_nlink > 1) {
        return "is a link to another file (it has other names)";
    }
    if (st.st_size == 0) {
        return {};  // no data file at all, which opening reports as such
    }
    const auto tables = tps::tableNames(path);
    if (!tables) {
        return {};
    }
    const bool ours = std::find(tables->begin(), tables->end(), kCustomerTable) != tables->end() &&
                      std::all_of(tables->begin(), tables->end(), [](const std::string& t) {
                          return t == kCustomerTable || t == kVersionTable;
                      });
    return ours ? std::string() : "is not a customer information file";
}

bool copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    return rt::readWholeFile(from, bytes) == rt::ReadResult::Ok &&
           rt::replaceFile(to, bytes, kFileMode);
}

}  // namespace

CustomerFile::CustomerFile()
    : pause([](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }),
      table_(customerLayout()),
      version_(versionLayout()),
      saved_(customerLayout()),
      record_(customerLayout()) {}

std::string CustomerFile::address(std::string_view table) const {
    return tps::makeAddress(path_, table);
}

uint8_t CustomerFile::open(const CustomerFolders& folders, const Stamp& stamp) {
    fileOpen_ = false;
    const std::string& network = folders.network.empty() ? folders.local : folders.network;
    if (!os::isDirectory(folders.local + "/") && !os::isDirectory(network + "/")) {
        rt::message("Cabinet paths are invalid.", "Cabinet Error",
                    static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Stop);
        return 0;
    }
    path_ = network + "/" + std::string(kFileName);
    if (refused()) {
        return 0;
    }
    const std::string local = folders.local + "/" + std::string(kFileName);
    if (!os::exists(path_) && os::exists(local)) {
        copyFile(local, path_);
    }
    if (newerLibrary(network)) {
        return 0;
    }
    newer_ = NewerFile::None;
    uint8_t result = 0;
    if (os::exists(path_)) {
        openCurrent(result);
    } else {
        create();
    }
    addBlankRecordWhenEmpty();
    if (!os::exists(path_)) {
        rt::message("Customer Information file, (" + path_ + ") not found.", "Error",
                    static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Stop);
    }
    if (fileOpen_ && !readFirst() && table_.errorCode() != tps::kRecordNotAvailable) {
        rt::message("Error reading Customer Information\n" + errorLine(table_, "ErrorCode: "));
    }
    newer_ = NewerFile::None;
    stampVersion(stamp);
    return result;
}

bool CustomerFile::refused() {
    const std::string why = refusalOf(path_);
    if (why.empty()) {
        refusal_.clear();
        return false;
    }
    // Shown once: the customer window's own opening keeps quiet about the same file.
    if (refusal_ != path_) {
        refusal_ = path_;
        rt::message("The customer information file " + path_ + " " + why +
                        ", so it is not used and nothing is written into it.\nMove it away; "
                        "the next start makes a new customer information file there.",
                    "Customer File Refused", static_cast<rt::Buttons>(rt::Button::Ok),
                    rt::Icon::Stop);
    }
    record_.clear();
    fileOpen_ = false;
    return true;
}

bool CustomerFile::newerLibrary(const std::string& network) {
    if (!version_.open(address(kVersionTable), tps::Access::ReadWrite) &&
        version_.errorCode() != tps::kFileAlreadyOpen) {
        return false;
    }
    if (!firstRow(version_) || version_.record().getLong("VERSIONNUMBER") <= kCurrentLayout) {
        version_.close();
        return false;
    }
    const std::string saved =
        tps::makeAddress(network + "/" + std::string(kSavedCopyName), kCustomerTable);
    const bool opened =
        saved_.open(saved, tps::Access::ReadOnly) || saved_.errorCode() == tps::kFileAlreadyOpen;
    if (opened && firstRow(saved_) && !blank(saved_.record(), "ZIP")) {
        record_ = saved_.record();
        fileOpen_ = true;
        newer_ = NewerFile::SavedCopy;
        return true;
    }
    if (!opened) {
        rt::message(
            "Could not open the customer information file\n" + errorLine(saved_, "ErrorCode: "),
            "Error in OpenSavedPreviousCustomerInfo", static_cast<rt::Buttons>(rt::Button::Ok),
            rt::Icon::Stop);
    }
    record_.clear();
    fileOpen_ = false;
    newer_ = NewerFile::NoCopy;
    return true;
}

bool CustomerFile::openCurrent(uint8_t& result) {
    const bool opened = table_.open(address(kCustomerTable), tps::Access::ReadWrite) ||
                        table_.errorCode() == tps::kFileAlreadyOpen;
    if (!opened && table_.errorCode() == tps::kInvalidRecordDeclaration) {
        convert();
        result = 0;
        return fileOpen_;
    }
    if (!opened) {
        // A file that cannot be opened is no customer information: the host hears of it by
        // the result as well as by the box.
        rt::message("Error opening Customer Information\n" + errorLine(table_, "ErrorCode: "),
                    "Opening CustomerInfo", static_cast<rt::Buttons>(rt::Button::Ok),
                    rt::Icon::Exclamation);
        result = 0;
        return false;
    }
    fileOpen_ = true;
    readFirst();
    if (!blank(record_, "ZIP")) {
        result = 1;
    } else {
        record_.setLong("VERSIONNO", kCurrentLayout);
        result = 0;
    }
    return true;
}

void CustomerFile::convert() {
    for (const tps::TableSchema* old : {&customerLayout2(), &customerLayout1()}) {
        if (convertFrom(*old)) {
            if (!fileOpen_) {
                create();
            }
            return;
        }
    }
    create();
}

bool CustomerFile::convertFrom(const tps::TableSchema& layout) {
    tps::Table old(layout);
    if (!old.open(address(kCustomerTable), tps::Access::ReadWrite)) {
        return false;
    }
    const bool found = firstRow(old) && !blank(old.record(), "ZIP");
    record_.clear();
    if (found) {
        record_.assignFieldsFrom(old.record());
        record_.setBytes("RESERVED", "");
    }
    record_.setLong("VERSIONNO", kCurrentLayout);
    old.close();
    tps::removeTable(address(kCustomerTable));
    if (!tps::createTable(address(kCustomerTable), customerLayout(), kFileMode).ok()) {
        return true;
    }
    if (table_.open(address(kCustomerTable), tps::Access::ReadWrite)) {
        table_.record() = record_;
        fileOpen_ = table_.add();
    } else {
        tps::removeTable(address(kCustomerTable));
    }
    return true;
}

void CustomerFile::create() {
    const tps::Status made = tps::createTable(address(kCustomerTable), customerLayout(), kFileMode);
    if (!made.ok()) {
        rt::message("Unable to create Customer Information file.\nErrorcode: " +
                    std::to_string(made.code) + " - " + made.text);
        return;
    }
    if (table_.open(address(kCustomerTable), tps::Access::ReadWrite)) {
        fileOpen_ = true;
        record_.clear();
        record_.setLong("VERSIONNO", kCurrentLayout);
    }
}

void CustomerFile::addBlankRecordWhenEmpty() {
    if (fileOpen_ && table_.records() == 0) {
        table_.record() = record_;
        table_.add();
    }
}

bool CustomerFile::readFirst() {
    tps::Table& source = newer_ == NewerFile::SavedCopy ? saved_ : table_;
    const bool found = firstRow(source);
    record_ = source.record();
    return found;
}

void CustomerFile::stampVersion(const Stamp& stamp) {
    if (!fileOpen_) {
        return;  // only a file whose customer table opened is known to be a customer file
    }
    const std::string where = address(kVersionTable);
    if (!version_.isOpen() && !version_.open(where, tps::Access::ReadWrite)) {
        // A file that is no data file (an empty one, say) is left as it is: a table made in it
        // would turn it into a data file without the customer's table, reported as missing at
        // every start after this one.
        if (version_.errorCode() == tps::kInvalidDataFile) {
            return;
        }
        tps::createTable(where, versionLayout(), kFileMode);
        version_.open(where, tps::Access::ReadWrite);
    }
    if (version_.records() == 0) {
        version_.record().clear();
        version_.add();
    }
    firstRow(version_);
    tps::Record& civc = version_.record();
    if (civc.getLong("VERSIONNUMBER") < kCurrentLayout) {
        civc.setLong("VERSIONNUMBER", kCurrentLayout);
        civc.setString("DLLVERSIONMSG", stamp.versionText);
        civc.setLong("DATESTAMP", rt::today());
        civc.setLong("TIMESTAMP", rt::clock());
        civc.setString("PROGRAMNAME", stamp.programName);
        version_.put();
    }
    firstRow(version_);
}

bool CustomerFile::openForWindow() {
    if (refused()) {
        return false;
    }
    if (table_.open(address(kCustomerTable), tps::Access::ReadWrite) ||
        table_.errorCode() == tps::kFileAlreadyOpen) {
        fileOpen_ = true;
        readFirst();
        return true;
    }
    rt::message("Could not open the customer information file\n" + errorLine(table_, "ErrorCode: "),
                "Error", static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Stop);
    return false;
}

bool CustomerFile::validate() {
    if (!fileOpen_) {
        return false;
    }
    readFirst();
    const tps::Record& r = record_;
    if (r.getLong("ISFOREIGNCOUNTRY") == 0) {
        const bool facilityOk = r.getLong("USPSFACILITY") == 0 ||
                                allPresent(r, {"POSTMASTERCONTACT", "POSTMASTERPHONE"});
        return allPresent(r, {"COMPANY", "ADD1", "CITY", "STATE", "ZIP", "CONTACT", "PHONE",
                              "PURCHASECONTACT", "PURCHASEPHONE", "EMAILADDRESS"}) &&
               r.getString("ZIP").size() == 9 && facilityOk;
    }
    return allPresent(r, {"COMPANY", "ADD1", "CITY", "FOREIGNCOUNTRY", "STATE", "ZIP", "CONTACT",
                          "PHONE", "PURCHASECONTACT", "PURCHASEPHONE", "EMAILADDRESS"}) &&
           r.getLong("USPSFACILITY") == 0;
}

void CustomerFile::details(void* group, int32_t length) const {
    if (group == nullptr || length <= 0) {
        return;
    }
    tps::Record image(detailsLayout());
    image.clear();
    image.assignFieldsFrom(record_);
    const size_t n = static_cast<size_t>(length);
    const size_t k = std::min(n, static_cast<size_t>(image.size()));
    std::memcpy(group, image.data(), k);
    std::memset(static_cast<char*>(group) + k, ' ', n - k);
}

std::optional<CustomerFile::StoreFailure> CustomerFile::store() {
    for (int attempt = 1;; ++attempt) {
        const tps::Record wanted = record_;
        if (firstRow(table_)) {
            table_.record() = wanted;
            if (table_.put()) {
                return std::nullopt;
            }
        }
        if (attempt == kStoreAttempts) {
            return StoreFailure{table_.errorCode(), table_.errorText()};
        }
        pause(std::chrono::milliseconds(1000));
    }
}

}  // namespace qm::tether
