#pragma once
// The statistics upload document and its compressed form. Under the root StatsUpload: the
// identifier envelope, one element per section of the customer settings file (RegDump.Ini)
// with its keys, and the caller's statistics file as ProductStatistics with its sections.
// The contacts' names, telephone, extension, fax and e-mail numbers are taken out of the
// customer settings part: a statistics file never carries them. The company, its address and
// the identity values stay.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "messagehub/control/src/error_queue.hpp"
#include "messagehub/control/src/markup_calls.hpp"
#include "tether/customer_settings/customer_settings.hpp"

namespace qm::common {
class cGString;
}

namespace qm::hub {

// The values of the identifier envelope besides its fixed function number and name.
struct UploadIdentity {
    std::string fileName;     // the statistics file's name, with ".Qmz"
    std::string wwCustNo;     // CustInfo/WwCustNo, 6 characters
    int32_t appCode = 0;      // ThisDump/ThisProgramNumber
    std::string productName;  // ThisDump/ThisProgramName, 40 characters
    uint8_t isForeign = 0;    // CustInfo/IsForeignCountry
    std::string zip5;         // CustInfo/Zip, 5 characters

    // From the customer settings file of these shelves; blank or 0 for what is missing.
    static UploadIdentity read(const custsettings::ShelfFolders& shelves, std::string fileName);
};

// The envelope's rows (name, value) in their order.
std::vector<std::pair<std::string, std::string>> identityRows(const UploadIdentity& identity);

// The customer settings keys that name a contact's name or how to reach the contact; compared
// without regard to case.
bool isContactKey(std::string_view key);

// One upload document built in two slots of the XML library, claimed for the object's life.
class StatisticsDocument {
  public:
    static constexpr int32_t kUploadOwner = 10;
    static constexpr int32_t kStatisticsOwner = 9;

    StatisticsDocument(const MarkupCalls& markup, ErrorQueue& errors)
        : markup_(markup), errors_(errors) {}
    ~StatisticsDocument();
    StatisticsDocument(const StatisticsDocument&) = delete;
    StatisticsDocument& operator=(const StatisticsDocument&) = delete;

    // Claims the slots (703, 704), builds the identity part (705 above 751, 752 or 753), adds
    // the statistics (706 above 761 to 764) and puts the document in the QMZ form into out
    // (708). False after the first failing step, with its errors recorded.
    bool build(const std::string& regIniPath, const std::string& statisticsPath,
               const UploadIdentity& identity, common::cGString& out);

  private:
    bool claim(int32_t owner, int32_t& tool, int32_t error, std::string_view text);
    bool makeBasicXml(const std::string& regIniPath, const UploadIdentity& identity);
    bool dropContactDetails();
    bool addIdentity(const UploadIdentity& identity);
    bool addStatisticsXml(const std::string& statisticsPath);
    bool moveStatistics();
    int32_t rootOf(int32_t tool) const;
    std::vector<std::pair<int32_t, std::string>> children(int32_t tool, int32_t element) const;

    const MarkupCalls& markup_;
    ErrorQueue& errors_;
    int32_t upload_ = 0;
    int32_t statistics_ = 0;
};

}  // namespace qm::hub
