#include "sectorgrid/zone_status.hpp"

#include "platform/runtime/fixed_text.hpp"

namespace qm::sectorgrid {

namespace {

enum class Zip { None, From, To };

struct StatusEntry {
    int32_t status;
    std::string_view text;
    Zip zip;
};

constexpr StatusEntry kStatusTexts[] = {
    {kUnspecified, "Unspecified failure", Zip::None},
    {kNotInBusiness, "DLL not in business", Zip::None},
    {kLookupError, "Table lookup I/O error", Zip::None},
    {kBadFromZip, "Bad \"From\" Zip5 -- ", Zip::From},
    {kBadToZip, "Bad \"To\" Zip5 -- ", Zip::To},
    {kNoFromName, "Internal No-Name condition for From Zip ", Zip::From},
    {kNoToName, "Internal No-Name condition for To Zip ", Zip::To},
    {kBadIndicator, "Bad matrix indicators", Zip::None},
    {kPublicationUnsupported, "Publication Date No Longer Supported", Zip::None},
    {kNoName, "Internal No-Name condition", Zip::None},
    {kDefaultError, "Unspecified \"default\" error condition", Zip::None},
};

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
        return "ZC Err #" + std::to_string(-status) + ": " + rt::clip(text);
    }
    return {};
}

}  // namespace qm::sectorgrid
