#include "sectorgrid/zone_status.hpp"

#include <charconv>

#include "platform/runtime/fixed_text.hpp"

namespace qm::sectorgrid {

namespace {

enum class Zip { None, From, To };

struct StatusEntry {
    int32_t status;
    std::string_view text;
    Zip zip;
    std::string_view advice;  // what is wrong and what to do, in plain words
};

constexpr std::string_view kReinstall =
    "The zone chart cannot be used: install the zone chart data again.";

constexpr StatusEntry kStatusTexts[] = {
    {kUnspecified, "Unspecified failure", Zip::None,
     "The zone chart gave no reason: check both ZIP Codes and the mailing date."},
    {kNotInBusiness, "DLL not in business", Zip::None, kReinstall},
    {kLookupError, "Table lookup I/O error", Zip::None, kReinstall},
    {kBadFromZip, "Bad \"From\" Zip5 -- ", Zip::From, "Type the From ZIP Code as five digits."},
    {kBadToZip, "Bad \"To\" Zip5 -- ", Zip::To, "Type the To ZIP Code as five digits."},
    {kNoFromName, "Internal No-Name condition for From Zip ", Zip::From,
     "The zone chart has no area for this From ZIP Code: check it, or use the ZIP Code of a "
     "post office in service."},
    {kNoToName, "Internal No-Name condition for To Zip ", Zip::To,
     "The zone chart has no area for this To ZIP Code: check it, or use the ZIP Code of a "
     "post office in service."},
    {kBadIndicator, "Bad matrix indicators", Zip::None, kReinstall},
    {kPublicationUnsupported, "Publication Date No Longer Supported", Zip::None,
     "No zone chart serves this mailing date: choose a later date."},
    {kNoName, "Internal No-Name condition", Zip::None,
     "The zone chart has no area for one of the ZIP Codes: check both."},
    {kDefaultError, "Unspecified \"default\" error condition", Zip::None,
     "Check both ZIP Codes and the mailing date; if it stays, tell your support contact."},
};

constexpr std::string_view kPrefix = "ZC Err #";

// The texts are composed in a field of this width before they become the failure text.
constexpr size_t kComposedWidth = 128;

}  // namespace

std::string StatusText(int32_t status, std::string_view fromZip, std::string_view toZip) {
    for (const StatusEntry& e : kStatusTexts) {
        if (e.status != status) {
            continue;
        }
        std::string text(e.text);
        if (e.zip != Zip::None) {
            text += e.zip == Zip::From ? fromZip : toZip;
        }
        text.resize(std::min(text.size(), kComposedWidth));
        return std::string(kPrefix) + std::to_string(-status) + ": " + rt::clip(text);
    }
    return {};
}

std::string StatusAdvice(std::string_view failureText) {
    if (!failureText.starts_with(kPrefix)) {
        return {};
    }
    int32_t number = 0;
    const std::string_view digits = failureText.substr(kPrefix.size());
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end == digits.data()) {
        return {};
    }
    for (const StatusEntry& e : kStatusTexts) {
        if (e.status == -number) {
            return std::string(e.advice);
        }
    }
    return {};
}

}  // namespace qm::sectorgrid
