/*
 * Splits a received text into words and acts on the first, upper-cased one: window commands go
 * straight to the view, client commands change the station's tables. After a client command the
 * postal list goes out to the precision clients again and the mode line is set anew, so both
 * follow the tables. A text with an unknown verb, or without the argument its verb needs, does
 * nothing.
 */
#include "weighstation/program/commands.hpp"

#include <charconv>

#include "common/split_string.hpp"
#include "platform/runtime/text.hpp"

namespace qm::station {

namespace {

constexpr const char* kListWord = "RegisteredPostalAppList ";
// The longest text in characters, kListWord's 24 included, which leaves 78 for codes. Fifteen
// four-digit codes with their spaces make 24 + 74 = 98; a sixteenth would make 103 and so opens
// the next text.
constexpr size_t kBridgeText = 102;

// The whole word has to be a number that fits: "12x", an empty word and an overflow all give 0.
LONG wordNumber(const std::string& w) {
    LONG v = 0;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    return r.ec == std::errc() && r.ptr == w.data() + w.size() ? v : 0;
}

}  // namespace

std::string windowTitle(BYTE customization) {
    static const char* const kStarts[] = {"  Steelyard", "  Steelyard from Kestrelon",
                                          "  Steelyard from Varnholt", "  Steelyard from Grisdale",
                                          "  Steelyard from Ombrevale"};
    const char* start = customization <= 4 ? kStarts[customization] : kStarts[0];
    return std::string(start) + " -- by Quillmark  (C10) " + kVersionText;
}

std::string modeLine(bool precisionMode) {
    return precisionMode ? "Set to Hi-Resolution (non-postal) Mode" : "Set to Postal/Shipping Mode";
}

std::vector<std::string> postalListTexts(const std::string& list) {
    std::vector<std::string> texts;
    std::string text = kListWord;
    bool hasCode = false;
    common::cSplitString words;
    words.Split(list, 0);
    for (int16_t i = 1; i <= words.NF(); ++i) {
        const std::string code = words.GetWord(i);
        const std::string next = hasCode ? text + " " + code : text + code;
        // The first code is never cut off from the list word, however long it is, so no text goes
        // out with the word alone while there are codes.
        if (next.size() > kBridgeText && hasCode) {
            texts.push_back(text);
            text = std::string(kListWord) + code;
        } else {
            text = next;
        }
        hasCode = true;
    }
    // An empty list still yields one text, the bare list word, which tells the clients that no
    // postal client is left.
    texts.push_back(text);
    return texts;
}

void TextCommands::sendPostalList() {
    const std::vector<std::string> texts = postalListTexts(station_.PostalClientList());
    for (const LONG code : station_.precisionClients().codes) {
        if (code == 0) {
            continue;
        }
        for (const std::string& t : texts) {
            BRIDGE_SENDTEXTTOAPPLICATION(code, t.c_str());
        }
    }
}

void TextCommands::take(std::string_view text) {
    common::cSplitString words;
    words.Split(rt::upper(std::string(text)), 0);
    if (words.NF() < 1) {
        return;
    }
    const std::string verb = words.GetWord(1);
    const bool hasArg = words.NF() >= 2;
    const std::string arg = hasArg ? words.GetWord(2) : std::string();
    if (verb == "POPUPSCALEWIZARD") {
        view_.popUp();
        return;
    }
    if (verb == "SETTOPMOST") {
        view_.bringToFront();
        return;
    }
    if (!hasArg) {
        return;
    }
    if (verb == "SETCUSTOMIZATION") {
        const LONG n = wordNumber(arg);
        station_.customization = n >= 1 && n <= 4 ? static_cast<BYTE>(n) : 0;
        view_.setTitle(windowTitle(station_.customization));
        return;
    }
    if (verb == "ZEROSCALE") {
        // Compared as one character, so "10" or "01" is ignored and does not reach slot 1.
        if (arg.size() == 1 && arg[0] >= '1' && arg[0] <= '4') {
            view_.zeroScale(static_cast<BYTE>(arg[0] - '0'));
        }
        return;
    }
    const LONG code = wordNumber(arg);
    if (verb == "REQUIREPOSTALSCALE") {
        station_.changeClients([&](auto& postal, auto&) { postal.add(code); });
    } else if (verb == "REQUIREPRECISIONSCALE") {
        station_.changeClients([&](auto&, auto& precision) { precision.add(code); });
    } else if (verb == "UNREQUIREPRECISIONSCALE") {
        station_.changeClients([&](auto&, auto& precision) { precision.removeAll(code); });
    } else if (verb == "APPLICATIONSIGNINGOFF") {
        station_.changeClients([&](auto& postal, auto& precision) {
            postal.removeAll(code);
            precision.removeAll(code);
        });
    } else {
        return;
    }
    sendPostalList();
    view_.setModeLine(modeLine(station_.IsPrecisionMode()));
}

}  // namespace qm::station
