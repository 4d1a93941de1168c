/*
 * Turns a status number into the failure text that callers get, and turns such a text back into
 * advice for the user. StatusText builds the text from kStatusTexts; StatusAdvice and
 * StatusExplained have only the text to go on, so entryOf reads the number back out of it and
 * zipOf the ZIP Code. The wording is therefore a format shared by both directions: a change to the
 * prefix, the number or the ZIP Code as last word must be made in the readers too.
 */
#include "sectorgrid/zone_status.hpp"

#include <algorithm>
#include <charconv>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/sentences.hpp"

namespace qm::sectorgrid {

namespace {

enum class Zip { None, From, To };

// A text whose zip is not None ends in a blank, because StatusText appends the ZIP Code straight
// to it and zipOf later cuts at the last blank.
struct StatusEntry {
    int32_t status;
    std::string_view text;
    Zip zip;
    std::string_view advice;  // what is wrong and what to do, in plain words
    bool internal = false;    // the text is the library's own word, nothing a clerk can use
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
     "post office in service.",
     true},
    {kNoToName, "Internal No-Name condition for To Zip ", Zip::To,
     "The zone chart has no area for this To ZIP Code: check it, or use the ZIP Code of a "
     "post office in service.",
     true},
    {kBadIndicator, "Bad matrix indicators", Zip::None, kReinstall},
    {kPublicationUnsupported, "Publication Date No Longer Supported", Zip::None,
     "No zone chart serves this mailing date: choose a later date."},
    {kNoName, "Internal No-Name condition", Zip::None,
     "The zone chart has no area for one of the ZIP Codes: check both.", true},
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
        // The limit covers the text with its ZIP Code but not the prefix; min keeps resize from
        // padding a shorter text with null characters.
        text.resize(std::min(text.size(), kComposedWidth));
        // The sign is dropped here and put back in entryOf: -3 is written as "ZC Err #3: ".
        return std::string(kPrefix) + std::to_string(-status) + ": " + rt::clip(text);
    }
    // A status without an entry gives an empty text, for which entryOf finds no entry either.
    return {};
}

namespace {

const StatusEntry* entryOf(std::string_view failureText) {
    if (!failureText.starts_with(kPrefix)) {
        return nullptr;
    }
    int32_t number = 0;
    const std::string_view digits = failureText.substr(kPrefix.size());
    // Parsing stops at the colon, so the entry is found by number alone, whatever words follow it.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end == digits.data()) {
        return nullptr;
    }
    for (const StatusEntry& e : kStatusTexts) {
        if (e.status == -number) {
            return &e;
        }
    }
    return nullptr;
}

// The ZIP Code a failure text ends with, as it was given.
std::string_view zipOf(std::string_view failureText) {
    const size_t blank = failureText.find_last_of(' ');
    return blank == std::string_view::npos ? std::string_view{} : failureText.substr(blank + 1);
}

bool fiveDigits(std::string_view zip) {
    return zip.size() == 5 &&
           std::all_of(zip.begin(), zip.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string StatusAdvice(std::string_view failureText) {
    const StatusEntry* e = entryOf(failureText);
    if (e == nullptr) {
        return {};
    }
    // Five digits were typed: what is wrong is the prefix, not the form.
    if ((e->status == kBadFromZip || e->status == kBadToZip) && fiveDigits(zipOf(failureText))) {
        // A From text ending in 00512 gives advice that names the prefix 005 and the whole 00512;
        // one ending in 0051 is not five digits and gets the entry's own advice.
        const std::string_view zip = zipOf(failureText);
        return "No ZIP Code area begins with " + std::string(zip.substr(0, 3)) + ": check the " +
               (e->status == kBadFromZip ? "From" : "To") + " ZIP Code " + std::string(zip) + ".";
    }
    return std::string(e->advice);
}

std::string StatusExplained(std::string_view failureText) {
    const StatusEntry* e = entryOf(failureText);
    const std::string advice = StatusAdvice(failureText);
    // A text that did not come from StatusText, an empty one included, passes through unchanged.
    if (e == nullptr || advice.empty()) {
        return std::string(failureText);
    }
    if (!e->internal) {
        return rt::sentences(std::string(failureText), advice);
    }
    // The internal wording is replaced by the advice, but the number stays so that the error can
    // still be identified; the ZIP Code, lost with the wording, is added in parentheses.
    std::string said = std::string(kPrefix) + std::to_string(-e->status) + ": " + advice;
    if (e->zip != Zip::None) {
        said += " (" + std::string(e->zip == Zip::From ? "From" : "To") + " ZIP Code " +
                std::string(zipOf(failureText)) + ")";
    }
    return said;
}

}  // namespace qm::sectorgrid
