/*
 * Reads and writes a program's web-tools settings through one table of keys, so that loading and
 * saving cover the same names in the same order. Each row of the table carries a default and two
 * functions, one from the stored text into the record and one back. Widths and the time-out's
 * range are applied on the way in, while the password is opened on the way in and sealed on the
 * way out. The address check's keys are passed over for a place that does not have them.
 */
#include "webtools/exchange/settings.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <vector>

#include "platform/profile/profile.hpp"
#include "webtools/exchange/secret.hpp"

namespace qm::webtools {

namespace {

using profile::QMINI_GET;
using profile::QMINI_PUT;

// Trailing blanks go before the width is counted, unlike cut() in text.hpp, which only cuts.
std::string cut(std::string_view s, size_t width) {
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return std::string(s.substr(0, std::min(width, s.size())));
}

// Leading blanks are skipped and whatever follows the digits is ignored, so " 12ab" gives 12. Text
// with no number at its front, or one too large for 32 bits, gives the default. from_chars takes
// no plus sign, so "+5" gives the default too.
int32_t number(std::string_view s, int32_t dflt) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() ? v : dflt;
}

// One key: its name, its default, how it reads into the record and how it is written.
struct Key {
    std::string_view name;
    bool addressCheckOnly;
    // Goes through read just as a stored value does, so it is written in the stored form ("443",
    // not 443).
    std::string_view dflt;
    std::function<void(WebToolsSettings&, const std::string&)> read;
    std::function<std::string(const WebToolsSettings&)> write;
};

std::string flag(bool b) {
    return b ? "1" : "0";
}

// In the order the programs write them.
const std::vector<Key>& keys() {
    static const std::vector<Key> k = {
        {"User", false, "", [](WebToolsSettings& s, const std::string& v) { s.user = cut(v, 50); },
         [](const WebToolsSettings& s) { return s.user; }},
        {"Password", false, "",
         [](WebToolsSettings& s, const std::string& v) {
             s.password = cut(openSecret(v, secretKeyFile()).value_or(""), 30);
         },
         [](const WebToolsSettings& s) { return sealSecret(s.password, secretKeyFile()); }},
        {"Host", false, kDefaultHost,
         [](WebToolsSettings& s, const std::string& v) { s.host = cut(v, 50); },
         [](const WebToolsSettings& s) { return s.host; }},
        {"Resource", false, kDefaultResource,
         [](WebToolsSettings& s, const std::string& v) { s.resource = cut(v, 100); },
         [](const WebToolsSettings& s) { return s.resource; }},
        {"Port", false, "443",
         [](WebToolsSettings& s, const std::string& v) { s.port = number(v, kDefaultPort); },
         [](const WebToolsSettings& s) { return std::to_string(s.port); }},
        {"TimeOut", false, "60",
         [](WebToolsSettings& s, const std::string& v) {
             // A stored 300 becomes 255 and -5 becomes 0.
             s.timeOut = std::clamp(number(v, 60), 0, 255);
         },
         [](const WebToolsSettings& s) { return std::to_string(s.timeOut); }},
        {"DisplayXMLRequest", true, "0",
         [](WebToolsSettings& s, const std::string& v) { s.displayXmlRequest = number(v, 0) == 1; },
         [](const WebToolsSettings& s) { return flag(s.displayXmlRequest); }},
        {"DisplayParsedXML", true, "0",
         [](WebToolsSettings& s, const std::string& v) { s.displayParsedXml = number(v, 0) == 1; },
         [](const WebToolsSettings& s) { return flag(s.displayParsedXml); }},
        {"EncodingType", true, "URL",
         [](WebToolsSettings& s, const std::string& v) { s.encodingType = cut(v, 4); },
         [](const WebToolsSettings& s) { return s.encodingType; }},
        {"EnableTrace", true, "0",
         [](WebToolsSettings& s, const std::string& v) { s.enableTrace = number(v, 0) == 1; },
         [](const WebToolsSettings& s) { return flag(s.enableTrace); }},
        {"TraceLevel", true, "4",
         [](WebToolsSettings& s, const std::string& v) { s.traceLevel = number(v, 4); },
         [](const WebToolsSettings& s) { return std::to_string(s.traceLevel); }},
    };
    return k;
}

bool applies(const Key& k, const SettingsPlace& place) {
    return !k.addressCheckOnly || place.addressCheckKeys;
}

}  // namespace

// Keys the place does not have keep the values the record is made with, such as a trace level of
// 4.
WebToolsSettings loadSettings(const SettingsPlace& place) {
    WebToolsSettings s;
    for (const Key& k : keys()) {
        if (applies(k, place)) {
            k.read(s, QMINI_GET({.section = place.section, .key = k.name, .file = place.file},
                                k.dflt));
        }
    }
    return s;
}

bool saveSettings(const SettingsPlace& place, const WebToolsSettings& s) {
    bool sealed = true;
    for (const Key& k : keys()) {
        if (!applies(k, place)) {
            continue;
        }
        const std::string value = k.write(s);
        // The put is skipped, so a password already in the file stays as it was, while the keys
        // after this one are still written.
        if (k.name == "Password" && value.empty()) {
            sealed = false;  // never fall back to the plain text
            continue;
        }
        QMINI_PUT({.section = place.section, .key = k.name, .file = place.file}, value);
    }
    return sealed;
}

}  // namespace qm::webtools
