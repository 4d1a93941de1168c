#pragma once
// The web-tools settings of a client: where the service is and who the user is, and (for the
// address check) how requests are shown, traced and encoded. Kept with the settings library in
// one section of one file per program; the password is kept sealed (secret.hpp) and is never
// traced or shown.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::webtools {

struct WebToolsSettings {
    std::string user{};
    std::string password{};
    std::string host{};
    std::string resource{};
    int32_t port = 0;
    int32_t timeOut = 60;  // seconds, 0 to 255
    // The address check's own:
    bool displayXmlRequest = false;
    bool displayParsedXml = false;
    bool enableTrace = false;
    int32_t traceLevel = 4;
    std::string encodingType = "URL";
};

// Where a program keeps them and whether it has the address check's keys.
struct SettingsPlace {
    std::string_view file;
    std::string_view section;
    bool addressCheckKeys;
};

inline constexpr SettingsPlace kOverseasDeskSettings{"OverseasDeskSys.INI", "Setup", false};
inline constexpr SettingsPlace kPointVerifySettings{"Annex.INI", "SetupAddressCheck", true};

// The service's own host, https; a user points a client elsewhere (the stand-in) in the
// settings. No user id or password is built in.
inline constexpr std::string_view kDefaultHost = "secure.shippingapis.com";
inline constexpr std::string_view kDefaultResource = "/shippingAPI.dll";
inline constexpr int32_t kDefaultPort = 443;

// The stored values, the defaults where keys are missing, each cut to its width. A sealed
// password that does not open (another user's key) reads as empty.
WebToolsSettings loadSettings(const SettingsPlace& place);
// Writes every key of the place, in the programs' order, the password sealed. False when the
// password could not be sealed (then it is not written at all).
bool saveSettings(const SettingsPlace& place, const WebToolsSettings& s);

}  // namespace qm::webtools
