/*
 * Builds the statistics upload in two slots of the XML library and packs it into the caller's
 * string. build sets the order: both slots are claimed, the customer settings are loaded and
 * stripped of contact keys, the identity rows are added, and the statistics are loaded into the
 * second slot and moved under the upload's root. Work stops at the first failure, with the cause
 * recorded before the row of the step around it. The destructor gives back the slots that were
 * claimed.
 */
#include "messagehub/control/src/stats_document.hpp"

#include <array>

#include "common/gstring.hpp"
#include "markupstore/markupstore.h"
#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/queue.hpp"
#include "platform/runtime/text.hpp"

namespace qm::hub {

namespace {

// A contact key that is not in this list stays in the upload, so a new one in the customer
// settings has to be added here too.
constexpr std::array<std::string_view, 13> kContactKeys = {"Contact",
                                                           "Phone",
                                                           "Extension",
                                                           "Fax",
                                                           "EmailAddress",
                                                           "PurchaseContact",
                                                           "PurchasePhone",
                                                           "PurchaseExtension",
                                                           "PurchaseFax",
                                                           "PurchaseEmailAddress",
                                                           "PostmasterContact",
                                                           "PostmasterPhone",
                                                           "PostmasterExtension"};

// The value is cut to width first and clipped afterwards, so blanks that end up at the cut are
// handled too. With width 6, "AB1234567" becomes "AB1234"; npos leaves the length alone.
std::string iniText(const std::string& file, std::string_view section, std::string_view key,
                    size_t width) {
    const std::string value = profile::QMINI_GET({.section = section, .key = key, .file = file});
    return rt::clip(value.substr(0, width));
}

// A null pointer and a zero return both count as failure, so an unbound call is reported at its
// own step and never called.
template <class Call, class... Args>
bool succeeded(Call call, Args... args) {
    return call != nullptr && call(args...) != 0;
}

}  // namespace

UploadIdentity UploadIdentity::read(const custsettings::ShelfFolders& shelves,
                                    std::string fileName) {
    const std::string file = custsettings::customerSettingsPath(shelves);
    const GCI details = custsettings::readCustomerDetails(shelves);
    UploadIdentity id;
    id.fileName = std::move(fileName);
    id.wwCustNo = iniText(file, custsettings::kSection, "WwCustNo", 6);
    id.appCode = rt::toLong(iniText(file, "ThisDump", "ThisProgramNumber", std::string::npos));
    id.productName = iniText(file, "ThisDump", "ThisProgramName", 40);
    id.isForeign = details.ISFOREIGNCOUNTRY;
    // A longer code such as 12345-6789 is reduced to 12345; a shorter one is kept as it is.
    id.zip5 = rt::clip(details.ZIP.raw().substr(0, 5));
    return id;
}

// IsNewCustomer is not read from the settings but derived: "1" when the customer number is blank,
// else "0".
std::vector<std::pair<std::string, std::string>> identityRows(const UploadIdentity& id) {
    return {{"SoapFunctNo", "7"},
            {"SoapFunctionName", "Stats Upload"},
            {"UploadFileName", id.fileName},
            {"WwCustNo", id.wwCustNo},
            {"IsNewCustomer", id.wwCustNo.empty() ? "1" : "0"},
            {"AppCodeNo", rt::numberText(id.appCode)},
            {"ProductName", id.productName},
            {"IsForeign", rt::numberText(static_cast<int32_t>(id.isForeign))},
            {"Zip5", id.zip5}};
}

// The whole name has to match, so "EMAILADDRESS" is a contact key while "Phone2" is not.
bool isContactKey(std::string_view key) {
    const std::string k = rt::lower(rt::clipView(key));
    for (std::string_view c : kContactKeys) {
        if (rt::lower(c) == k) {
            return true;
        }
    }
    return false;
}

// Disposing of a slot that never received a document leaves its claim, so the claim is
// released as well: else every failed upload would keep a slot from the process for good.
StatisticsDocument::~StatisticsDocument() {
    for (int32_t tool : {upload_, statistics_}) {
        // Zero marks a slot that was never claimed, as when the first claim failed. Disposing
        // comes before the release, so that a slot is not free for another claim while its
        // document is still in it.
        if (tool == 0) {
            continue;
        }
        if (markup_.disposeTool != nullptr) {
            markup_.disposeTool(tool);
        }
        if (markup_.lockRelease != nullptr) {
            markup_.lockRelease(tool);
        }
    }
}

// tool refers to upload_ or statistics_ itself, so the destructor finds the first slot even when
// the second claim fails.
bool StatisticsDocument::claim(int32_t owner, int32_t& tool, int32_t error, std::string_view text) {
    tool = markup_.lockAllocate != nullptr ? markup_.lockAllocate(owner) : 0;
    if (tool == 0) {
        errors_.record(error, text);
    }
    return tool != 0;
}

bool StatisticsDocument::build(const std::string& regIniPath, const std::string& statisticsPath,
                               const UploadIdentity& identity, common::cGString& out) {
    // The second slot is not asked for when the first claim fails, so only one of 703 and 704 is
    // recorded.
    if (!claim(kUploadOwner, upload_, 703, "Alloc lUploadQmzToolNo failed") ||
        !claim(kStatisticsOwner, statistics_, 704, "Alloc lStatisticsIniToolNo failed")) {
        return false;
    }
    if (!makeBasicXml(regIniPath, identity)) {
        errors_.record(705, "MakeBasicXml failed");
        return false;
    }
    if (!addStatisticsXml(statisticsPath)) {
        errors_.record(706, "AddStatisticsXml failed");
        return false;
    }
    if (!succeeded(markup_.getQmzForm, upload_, &out)) {
        errors_.record(708, "Get Qmz into GString failed");
        return false;
    }
    return true;
}

// The contact keys go before the identity rows are added, so the search sees only what came from
// the settings file. Row 752 is recorded by addIdentity itself, which is why its result is passed
// straight on.
bool StatisticsDocument::makeBasicXml(const std::string& regIniPath,
                                      const UploadIdentity& identity) {
    if (!succeeded(markup_.loadFromIniFile, upload_, regIniPath.c_str(), "StatsUpload")) {
        errors_.record(751, "Load RegDump.Ini failed");
        return false;
    }
    if (!dropContactDetails()) {
        errors_.record(753, "Cannot remove the contact details");
        return false;
    }
    return addIdentity(identity);
}

// Copies each child's handle and name while one XPE steps through them, so the caller can change
// the document once the list is complete.
std::vector<std::pair<int32_t, std::string>> StatisticsDocument::children(int32_t tool,
                                                                          int32_t element) const {
    std::vector<std::pair<int32_t, std::string>> out;
    if (markup_.firstChild == nullptr || markup_.nextChild == nullptr) {
        return out;
    }
    XPE x = xpeFor(tool, element);
    for (bool more = markup_.firstChild(&x, sizeof x) != 0; more;
         more = markup_.nextChild(&x, sizeof x) != 0) {
        out.emplace_back(x.SUBJECTELEMENTHANDLE, x.NAME.str());
        // The parent is put back as the addressed element before each step, whatever the last call
        // left in that field.
        x.ADDRESSEDELEMENTHANDLE = element;
    }
    return out;
}

bool StatisticsDocument::dropContactDetails() {
    const int32_t root = rootOf(upload_);
    if (root == 0) {
        return false;
    }
    // Handles are gathered first and deleted afterwards, so that the walk does not run over
    // elements that are vanishing. Only names two levels below the root are compared: root,
    // section, key.
    std::vector<int32_t> contacts;
    for (const auto& [section, sectionName] : children(upload_, root)) {
        for (const auto& [key, keyName] : children(upload_, section)) {
            if (isContactKey(keyName)) {
                contacts.push_back(key);
            }
        }
    }
    for (int32_t key : contacts) {
        // One failed delete fails the whole build, which returns before the QMZ form is taken, so
        // a half-stripped document does not reach out.
        if (!succeeded(markup_.deleteElement, upload_, key)) {
            return false;
        }
    }
    return true;
}

bool StatisticsDocument::addIdentity(const UploadIdentity& identity) {
    // The library gets the rows through the queue's handle, so the queue has to live until
    // identAddDataElements returns.
    rt::RegisteredQueue<MARKUPADDELEMENTQTYP> rows;
    for (const auto& [name, value] : identityRows(identity)) {
        MARKUPADDELEMENTQTYP row;
        row.NAME = name;
        row.VALUE = value;
        rows.queue().add(row);
    }
    if (!succeeded(markup_.identAddDataElements, upload_, "", rows.handle())) {
        errors_.record(752, "Cannot add Identity Section");
        return false;
    }
    return true;
}

// The statistics get a slot and a root of their own, ProductStatistics, because the upload slot
// already holds the settings document.
bool StatisticsDocument::addStatisticsXml(const std::string& statisticsPath) {
    if (!succeeded(markup_.loadFromIniFile, statistics_, statisticsPath.c_str(),
                   "ProductStatistics")) {
        errors_.record(761, "Load product statistics ini failed");
        return false;
    }
    return moveStatistics();
}

int32_t StatisticsDocument::rootOf(int32_t tool) const {
    return markup_.documentRoot != nullptr ? markup_.documentRoot(tool) : 0;
}

// Moves the statistics root, with what is under it, below the upload root. Both roots are looked
// up before anything is moved, and a handle of 0 means there is none; the arguments of the move
// name the source first and the target second.
bool StatisticsDocument::moveStatistics() {
    const int32_t uploadRoot = rootOf(upload_);
    if (uploadRoot == 0) {
        errors_.record(762, "Get upload doc root failed");
        return false;
    }
    const int32_t statsRoot = rootOf(statistics_);
    if (statsRoot == 0) {
        errors_.record(763, "Get stats doc root failed");
        return false;
    }
    if (!succeeded(markup_.directMove, statistics_, statsRoot, upload_, uploadRoot)) {
        errors_.record(764, "Direct move failed");
        return false;
    }
    return true;
}

}  // namespace qm::hub
