#pragma once
// Almanac's postal reference library: the postal service's manuals installed under the program
// folder, and their online edition on the maker's web site. One row per button of the
// "Postal Reference" tab.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::shells {

enum class Reference { DmmHtml, DmmPdf, ImmHtml, ImmPdf, SupportRulings, DmmOnline, ImmOnline };

struct ReferenceEntry {
    Reference reference;
    std::string_view control;
    std::string_view caption;
    std::string_view statisticsName;
    std::string_view file;  // below the program folder; empty for an online entry
    // On the maker's web site: the online entry's page, or the online edition offered when
    // the file is not installed.
    std::string_view onlinePath;
};

inline constexpr ReferenceEntry kReferenceLibrary[] = {
    {Reference::DmmHtml, "?BTNDMMHTML", "DMM Easy Reference", "BtnDmmHtml",
     "Reference/Dmm/Html/Dmm/DmmToc.Htm", "/postalexplorer"},
    {Reference::DmmPdf, "?BTNDMMPDF", "DMM PDF", "BtnDmmPdf", "Reference/Dmm/Pdf/Dmm300/DmmTc.Pdf",
     "/postalexplorer"},
    {Reference::ImmHtml, "?BTNIMMHTML", "IMM Easy Reference", "BtnImmHtml",
     "Reference/Imm/Html/ImmToc.Htm", "/postalexplorer"},
    {Reference::ImmPdf, "?BTNIMMPDF", "IMM PDF", "BtnImmPdf", "Reference/Imm/Pdf/Imm/ImmTc.Pdf",
     "/postalexplorer"},
    {Reference::SupportRulings, "?BTNCSR", "Customer Support Rulings", "BtnCustSupportRuling",
     "Reference/Csr/Html/Csr.Htm", "/postalexplorer"},
    {Reference::DmmOnline, "?BTNDMMUSPSONLINE", "DMM USPS Online", "BtnDmmUspsOnline", "",
     "/postalexplorer"},
    {Reference::ImmOnline, "?BTNIMMUSPSONLINE", "IMM USPS Online", "BtnImmUspsOnline", "",
     "/postalexplorer"},
};

inline constexpr std::string_view kDmmIdentification = "Domestic Mail Manual (DMM)";
inline constexpr std::string_view kImmIdentification = "International Mail Manual (IMM)";

const ReferenceEntry& referenceEntry(Reference reference);

// The installed file of an entry, or nullopt for an online entry.
std::optional<std::string> referenceFile(const std::string& programFolder, Reference reference);

// The user's guide of a shell: "<product>.Htm" in its product data folder.
std::string userGuideFile(const std::string& dataFolder, std::string_view productName);

// The suite's own user's guide, installed in the program folder.
std::string suiteGuideFile(const std::string& programFolder);

// A file's address for a browser ("file:///a%20b/Guide.Htm").
std::string fileAddress(std::string_view path);

}  // namespace qm::shells
