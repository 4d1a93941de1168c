#pragma once
// What the scale configuration dialogs offer and say, as plain values: the models to choose
// from by edition look, the serial ports a slot may use, the connection result's message, the
// exact models to ask for when a driver cannot tell, and the check of a maximum load. The
// windows (configure_window.hpp, ask_windows.hpp) only show them.

#include <optional>
#include <string>
#include <vector>

#include "platform/window/types.hpp"
#include "weighstation/program/station.hpp"

namespace qm::station {

// A line break in the dialogs' messages.
inline constexpr const char* kBreak = "\r\n";

struct ModelChoice {
    std::string SMQ_MODELNAME;
    ULONG SMQ_MODELCLASSCODE = 0;
    ULONG SMQ_MODELASSUMEDCODE = 0;
    BYTE SMQ_ISUSBDEVICE = 0;
};
// "  < No Scale Selected >" first, then the models of the edition look (0: all of them).
std::vector<ModelChoice> modelChoices(Station& station, BYTE customization);

struct PortChoice {
    std::string CPQ_PORTNAME;
    BYTE CPQ_PORTNO = 0;
};
struct PortList {
    std::vector<PortChoice> rows;
    int selected = 1;  // 1-based
    bool noneFree = false;
};
// " <Select>", then the free ports and the one the slot's own driver holds; " None Free" alone
// when there is none. The probe is the station's last.
PortList portChoices(const Station& station, BYTE slot);

// Why a port the settings name is not offered (a device not taken, or not there), and the
// serial devices of the machine that no port names yet, with where to name them; empty when
// there is nothing to say. Lines joined by kBreak.
std::string unofferedPortsText(const Station& station, BYTE slot);

// The message when the port list is used with no port to offer.
std::string noFreePortMessage(const Station& station);

struct ConnectResult {
    std::string message;  // empty: none
    win::Colour colour = win::kNoColour;
    bool failed = true;
    bool askWeight = false;
    bool askModel = false;
};
// The outcome of connecting a serial scale, from the driver's reading after it.
// manyLineChoices: the baud or the line-option list offers more than one entry.
ConnectResult connectResult(const SCALEREADING& r, const std::string& modelName, BYTE port,
                            bool manyLineChoices);

struct ModelQuestion {
    struct Entry {
        std::string MODQ_MODELNAME;
        ULONG MODQ_MODELASSUMEDCODE = 0;
    };
    std::vector<Entry> entries;    // " <Select>" first
    bool lastOpensTyping = false;  // its last entry is "<Other>"
    bool typingOnly = false;       // nothing to choose: the second page asks for the model
};
ModelQuestion modelQuestion(ULONG modelCode);

// The message about a maximum load outside the bounds (lines split by '\n'); none when it is
// within them.
std::optional<std::string> maxWeightComplaint(double value, double lowest, double highest);

}  // namespace qm::station
