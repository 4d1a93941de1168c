#pragma once
// The international rate request and its answer: the request text of one mail piece, and the
// scan of the parsed answer (older form) into one row per service, keyed by the service id, and
// the destination's notes.
//
//   std::string query = buildRateRequest({.user = u, .password = p, .pounds = 2, ...});
//   RateAnswer a = scanRateAnswer(parser);  // parser.Parse(answer) before
//   if (a.error) show(*a.error); else for (const ServiceRow& r : a.rows) ...

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "webtools/exchange/parse_xml.hpp"

namespace qm::webtools::overseas {

struct RateQuery {
    std::string user{};
    std::string password{};
    int32_t pounds = 0;
    int32_t ounces = 0;
    std::string mailType = "Envelope";  // "Envelope", "Package", "Postcards or Aerogrammes"
    std::string country{};
};

// "API=IntlRate&XML=<IntlRateRequest%20USERID=...>...</IntlRateRequest>": the blanks of the two
// opening tags written "%20", the user id and password cut at 24 characters, every value with
// the XML markup characters escaped.
std::string buildRateRequest(const RateQuery& q);

struct ServiceRow {
    std::string id{};
    double postage = 0;
    std::string maxWeight{};
    std::string commitment{};
    std::string description{};
    std::string dimensions{};
    int32_t style = 1;  // 1 and 2 alternate, 1 first
    friend bool operator==(const ServiceRow&, const ServiceRow&) = default;
};

enum Note { Prohibitions, Restrictions, Observations, CustomsForms, ExpressMail, AreasServed };
inline constexpr size_t kNotes = 6;

struct RateAnswer {
    std::vector<ServiceRow> rows;
    std::array<std::string, kNotes> notes{};
    // The message of an error answer ("An error was encountered ..."); rows found before it
    // stay.
    std::optional<std::string> error;
};

inline constexpr const char* kErrorTitle = "Error Message";

RateAnswer scanRateAnswer(const cParseXML& parsed);

// A text as shown where markup cannot be: its tags ("<sup>", "</sup>") taken out, what they
// held kept ("Priority Mail International<sup>®</sup>" shows "Priority Mail International®").
// A "<" that opens no tag ("under < 4 lb") stays.
std::string withoutTags(std::string_view text);

// A note as shown: a line feed followed by a printable character gets a CR LF after it (so a
// note of bare line feeds breaks its lines), cut at 10000 characters.
std::string formatNote(std::string_view value);

}  // namespace qm::webtools::overseas
