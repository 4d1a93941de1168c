#include "tether/src/customer_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/os/files.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/hooks.hpp"
#include "platform/runtime/pending_file.hpp"
#include "platform/tps/address.hpp"
#include "platform/tps/writer.hpp"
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

// A shelf that others share: a folder the user does not own, or one his group may write.
bool sharedShelf(const struct stat& folder) {
    return folder.st_uid != ::geteuid() || (folder.st_mode & S_IWGRP) != 0;
}

// Why the shelf folder cannot serve, in words that follow its name; empty when it can.
std::string shelfFaultOf(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return "does not exist";
    }
    if (!S_ISDIR(st.st_mode)) {
        return "is not a folder";
    }
    if ((st.st_mode & S_IWOTH) != 0) {
        // Anyone could leave a file there under the customer file's name.
        return "may be written by every user of this computer";
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "may not be written by you";
    }
    return {};
}

// Why the file on the shelf may not serve as the customer file; empty when it may, or when it
// is not there yet. A shared shelf is open to the other users of its group: the suite uses
// only a file of the user's own or of the shelf's group that nobody else may write, never a
// link (to a file of the user's elsewhere), and writes only into files it made.
std::string refusalOf(const std::string& path, const std::string& folder) {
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
    struct stat shelf {};
    const bool shelfKnown = ::stat(folder.c_str(), &shelf) == 0;
    if (st.st_uid != ::geteuid() && (!shelfKnown || st.st_gid != shelf.st_gid)) {
        return "belongs to another user, outside the shelf's group";
    }
    if ((st.st_mode & S_IWOTH) != 0) {
        return "may be written by every user of this computer";
    }
    if ((st.st_mode & S_IWGRP) != 0 && (!shelfKnown || st.st_gid != shelf.st_gid)) {
        return "may be written by a group other than the shelf's";
    }
    if (st.st_size == 0) {
        return {};  // no data file at all, which opening reports as such
    }
    const auto tables = tps::tableNames(path);
    if (!tables || tables->empty()) {
        return {};
    }
    const bool ours = std::find(tables->begin(), tables->end(), kCustomerTable) != tables->end() &&
                      std::all_of(tables->begin(), tables->end(), [](const std::string& t) {
                          return t == kCustomerTable || t == kVersionTable;
                      });
    return ours ? std::string() : "is not a customer information file";
}

// A file of the user's own making that a first save left unfinished: empty, or a data file
// without a table once its journal is rolled back. It counts as no file and goes.
void dropUnfinished(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        return;
    }
    if (st.st_size != 0) {
        if (os::exists(path + "-journal")) {
            // A writable open rolls the journal back first, as SQLite does for every writer.
            tps::Table probe(versionLayout());
            probe.open(tps::makeAddress(path, kVersionTable), tps::Access::ReadWrite);
        }
        if (::lstat(path.c_str(), &st) != 0) {
            return;
        }
        const auto tables = tps::tableNames(path);
        if (st.st_size != 0 && (!tables || !tables->empty())) {
            return;
        }
    }
    ::unlink(path.c_str());
    ::unlink((path + "-journal").c_str());
}

// The reason in a builder's failure ("No space left on device"), else its error text.
std::string reasonOf(const tps::Status& st) {
    const size_t colon = st.detail.rfind(": ");
    return colon == std::string::npos ? st.text : st.detail.substr(colon + 2);
}

bool copyFile(const std::string& from, const std::string& to, mode_t mode) {
    std::string bytes;
    return rt::readWholeFile(from, bytes) == rt::ReadResult::Ok && rt::replaceFile(to, bytes, mode);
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
    const bool ownShelf = folders.network.empty() || folders.network == folders.local;
    const std::string& network = ownShelf ? folders.local : folders.network;
    if (ownShelf && !os::isDirectory(folders.local + "/")) {
        rt::message("Cabinet paths are invalid.\n\nThe shelf folder " + folders.local + " " +
                        rt::folderFault(folders.local) + ".",
                    "Cabinet Error", static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Stop);
        return 0;
    }
    shelf_ = network;
    shelfSetting_ = ownShelf ? std::string() : folders.networkSetting;
    path_ = network + "/" + std::string(kFileName);
    if (shelfRefused()) {
        return 0;
    }
    struct stat folder {};
    fileMode_ = ::stat(network.c_str(), &folder) == 0 && sharedShelf(folder) ? 0660 : kFileMode;
    if (refused()) {
        return 0;
    }
    dropUnfinished(path_);
    // What a save killed before its rename left beside the file goes at the start too: the
    // file may not be saved again for a long time.
    rt::removeStaleTemporaries(path_);
    const std::string local = folders.local + "/" + std::string(kFileName);
    if (!os::exists(path_) && os::exists(local) && local != path_) {
        copyFile(local, path_, fileMode_);
    }
    if (newerLibrary(network)) {
        return 0;
    }
    newer_ = NewerFile::None;
    uint8_t result = 0;
    if (os::exists(path_)) {
        if (!openCurrent(result) && refusal_ == path_) {
            return 0;  // told already, in one box
        }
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

bool CustomerFile::shelfRefused() {
    const std::string fault = shelfFaultOf(shelf_);
    if (fault.empty()) {
        return false;
    }
    if (refusal_ != shelf_) {
        refusal_ = shelf_;
        const std::string named =
            shelfSetting_.empty() ? std::string() : ", which " + shelfSetting_ + " names,";
        rt::message("The shelf folder " + shelf_ + named + " " + fault +
                        ", so the customer information cannot be kept there.\n\nA shared "
                        "shelf belongs to the group of the suite's users; the administrator "
                        "makes it for them:\n    install -d -m 2770 -g quillmark " +
                        shelf_ + "\nand adds each user to the group (adduser USER quillmark)" +
                        (shelfSetting_.empty() ? std::string(".")
                                               : std::string(", or removes the setting.")),
                    "Customer File Shelf", static_cast<rt::Buttons>(rt::Button::Ok),
                    rt::Icon::Stop);
    }
    record_.clear();
    fileOpen_ = false;
    return true;
}

bool CustomerFile::refused() {
    if (!shelf_.empty() && refusal_ == shelf_) {
        return true;  // the shelf itself was refused, and told
    }
    const std::string why = refusalOf(path_, shelf_);
    if (why.empty()) {
        return refusal_ == path_;  // refused at this start already (a damaged file, say)
    }
    refuse(why, "Move it away; the next start makes a new customer information file there.");
    return true;
}

void CustomerFile::refuse(const std::string& why, const std::string& remedy) {
    // Shown once: the customer window's own opening keeps quiet about the same file.
    if (refusal_ != path_) {
        refusal_ = path_;
        const std::string where = shelfSetting_.empty()
                                      ? std::string()
                                      : "\nIt lies in the shelf folder " + shelf_ + ", which " +
                                            shelfSetting_ + " names.";
        rt::message(
            "The customer information file " + path_ + " " + why +
                ", so it is not used and nothing is written into it." + where + "\n" + remedy,
            "Customer File Refused", static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Stop);
    }
    record_.clear();
    fileOpen_ = false;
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

void CustomerFile::refuseDamaged(const std::string& fault) {
    const std::string saved = shelf_ + "/" + std::string(kSavedCopyName);
    refuse("cannot be read: " + fault,
           "Move it away (keep it for support); the next start makes a new customer "
           "information file there, and the customer window asks for the details again." +
               (os::exists(saved) ? " The saved copy " + saved +
                                        " holds the details as they were saved before: "
                                        "copy it to " +
                                        path_ + " instead to keep them."
                                  : std::string()));
}

bool CustomerFile::versionTableDamaged() {
    tps::Table probe(versionLayout());
    if (probe.open(address(kVersionTable), tps::Access::ReadOnly) ||
        probe.errorCode() != tps::kInvalidRecordDeclaration) {
        return false;
    }
    refuseDamaged("its table definitions are damaged (" + probe.status().detail + ")");
    return true;
}

bool CustomerFile::openCurrent(uint8_t& result) {
    result = 0;
    const bool opened = table_.open(address(kCustomerTable), tps::Access::ReadWrite) ||
                        table_.errorCode() == tps::kFileAlreadyOpen;
    if (!opened && table_.errorCode() == tps::kInvalidRecordDeclaration) {
        // Only a table in one of the older layouts is converted; any other is a damaged
        // definition, whose rows a new file would throw away.
        if (!convert()) {
            refuseDamaged("its table definitions are damaged (" + table_.status().detail + ")");
        }
        return fileOpen_;
    }
    if (!opened && table_.errorCode() == tps::kInvalidDataFile) {
        refuseDamaged("it " + tps::fileFaultOf(table_.status(), path_));
        return false;
    }
    if (!opened) {
        // A file that cannot be opened is no customer information: the host hears of it by
        // the result as well as by the box.
        rt::message("Error opening Customer Information\n" + errorLine(table_, "ErrorCode: "),
                    "Opening CustomerInfo", static_cast<rt::Buttons>(rt::Button::Ok),
                    rt::Icon::Exclamation);
        return false;
    }
    if (versionTableDamaged()) {
        table_.close();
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

bool CustomerFile::convert() {
    for (const tps::TableSchema* old : {&customerLayout2(), &customerLayout1()}) {
        if (convertFrom(*old)) {
            if (!fileOpen_) {
                create();
            }
            return true;
        }
    }
    return false;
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
    // Made whole beside its name and moved into place complete: a first save that is cut
    // short (a kill, a full shelf) leaves no file that a later start could not read.
    tps::FileBuilder made(path_, fileMode_);
    tps::Record blank(customerLayout());
    blank.clear();
    blank.setLong("VERSIONNO", kCurrentLayout);
    if (!made.addTable(customerLayout()) || !made.addTable(versionLayout()) || !made.add(blank) ||
        !made.commit()) {
        rt::message("Unable to create Customer Information file " + path_ + ".\nThe folder " +
                    shelf_ + " cannot take it: " + reasonOf(made.status()) + ".\nErrorcode: " +
                    std::to_string(made.status().code) + " - " + made.status().text);
        return;
    }
    struct stat folder {};
    if (fileMode_ != kFileMode && ::stat(shelf_.c_str(), &folder) == 0) {
        // The shelf's group, also where the folder does not hand it down (no set-group bit).
        if (::chown(path_.c_str(), static_cast<uid_t>(-1), folder.st_gid) != 0) {
            rt::debugOut("tether: " + path_ + " keeps its group: " + std::strerror(errno));
        }
    }
    if (table_.open(address(kCustomerTable), tps::Access::ReadWrite)) {
        fileOpen_ = true;
        record_ = blank;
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
