/*
 * Works out the contents of the configuration dialogs without touching a window. The models and
 * the follow-up questions come from the fixed tables here, joined with names the station's drivers
 * supply; the ports come from the states of the station's last probe and from who holds each port,
 * so a probe has to come before portChoices and unofferedPortsText. connectResult turns the
 * driver's reading into a message together with flags that tell the window which buttons and
 * questions come next.
 */
#include "weighstation/program/configure.hpp"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

#include "platform/runtime/fixed_text.hpp"
#include "platform/serial/port_names.hpp"
#include "weighstation/program/display.hpp"

namespace qm::station {

namespace {

// The groups of models by edition look (0 shows every group).
constexpr BYTE kKestrelon = 1;
constexpr BYTE kVarnholt = 2;
constexpr BYTE kGrisdale = 3;
constexpr BYTE kOmbrevale = 4;
constexpr ULONG kCurrentModel = 0;

struct ModelRow {
    BYTE group;
    ULONG classCode;
    ULONG modelCode;  // kCurrentModel: the driver's assumed code
};
// The order here is the order in the list. A class may fill several rows, as 67 does with 70, 68
// and 69, so a row is told apart by its model code and not by its class.
constexpr ModelRow kModelRows[] = {
    {kKestrelon, 67, 70},
    {kKestrelon, 66, kCurrentModel},
    {kKestrelon, 67, 68},
    {kKestrelon, 67, 69},
    {kKestrelon, 65, kCurrentModel},
    {kOmbrevale, 2049, kCurrentModel},
    {kOmbrevale, 2050, kCurrentModel},
    {kVarnholt, 513, 514},
    {kVarnholt, 513, 515},
    {kVarnholt, 513, 517},
    {kVarnholt, 513, 516},
    {kGrisdale, 129, 131},
    {kGrisdale, 129, 130},
};

struct QuestionRow {
    ULONG modelCode;
    std::vector<ModelQuestion::Entry> entries;
    bool lastOpensTyping;
};
// The key is the code the driver assumes when it cannot tell the exact model. An entry with code 0
// is known by its name alone; the others carry a code that kModelRows lists too, such as 514 for
// "VQ-A".
const std::vector<QuestionRow>& questionRows() {
    static const std::vector<QuestionRow> kRows = {
        {68, {{"R461", 70}, {"R471", 0}, {"<Other>", 0}}, true},
        {69,
         {{"R472", 0},
          {"R473", 0},
          {"R474", 0},
          {"R475", 0},
          {"R476", 0},
          {"R477", 0},
          {"<Other>", 0}},
         true},
        {513, {{"VQ-A", 514}, {"VQ-B", 515}, {"VQ-C", 517}, {"VQ-D", 516}}, false},
        {129, {{"Brevant", 131}, {"Loadway", 130}}, false},
    };
    return kRows;
}

// Drops the fraction rather than rounding: 69.9 reads "69".
std::string plain(double v) {
    return std::to_string(static_cast<long long>(v));
}

}  // namespace

std::vector<ModelChoice> modelChoices(Station& station, BYTE customization) {
    std::vector<ModelChoice> rows{{"  < No Scale Selected >", 0, 0, 0}};
    for (const ModelRow& m : kModelRows) {
        if (customization != 0 && customization != m.group) {
            continue;
        }
        scale::cScaleDriver& d = station.firstOfClass(m.classCode);
        // A row without a code of its own takes what the class's driver assumes at this moment, so
        // the list holds good for the time it was built.
        const ULONG code = m.modelCode == kCurrentModel ? d.GetAssumedCode() : m.modelCode;
        rows.push_back(
            {" " + d.ModelDescription(code, 0).str(), m.classCode, code, d.IsUsbDevice()});
    }
    return rows;
}

PortList portChoices(const Station& station, BYTE slot) {
    PortList list;
    list.rows.push_back({" <Select>", 0});
    const BYTE current = station.binding(slot).CURRSCALE->CurrentPort();
    for (BYTE n = 1; n <= 9; ++n) {
        // The slot's own scale that went away keeps its port chosen, to be taken up again.
        bool listed = station.portState(n) == kPortFree ||
                      (n == current && station.binding(slot).CURRSCALE->IsAway());
        // A port in use is offered just to the slot that holds it: with COM3 held by slot 2, slot
        // 1 does not see it. If no slot's driver holds it, it stays off the list.
        if (station.portState(n) == kPortInUse) {
            // The first slot whose driver holds the port decides whether it is this slot's.
            for (BYTE s = 1; s <= 4; ++s) {
                if (station.binding(s).CURRSCALE->CurrentPort() == n) {
                    listed = s == slot;
                    break;
                }
            }
        }
        if (listed) {
            list.rows.push_back({"  COM" + std::to_string(n), n});
            if (n == current) {
                // Rows are counted from 1 with " <Select>" as the first, so the size after adding
                // is the row's own number: COM1 and COM3 listed puts COM3 at row 3.
                list.selected = static_cast<int>(list.rows.size());
            }
        }
    }
    if (list.rows.size() == 1) {
        list.rows.front() = {" None Free", 0};
        list.noneFree = true;
    }
    return list;
}

namespace {

// The serial devices of the machine by the names a user knows them: USB adapters by their
// stable /dev/serial/by-id/ names (else ttyUSB, ttyACM).
std::vector<std::string> serialDevices() {
    std::vector<std::string> found;
    std::set<std::string> linked;
    std::error_code ec;
    // The by-id names are read first so that linked knows their targets: a link to /dev/ttyUSB0
    // keeps ttyUSB0 from being listed a second time below. A missing directory gives an empty loop
    // through ec instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator("/dev/serial/by-id", ec)) {
        found.push_back(e.path().string());
        linked.insert(std::filesystem::canonical(e.path(), ec).string());
    }
    for (const auto& e : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = e.path().filename().string();
        if ((name.starts_with("ttyUSB") || name.starts_with("ttyACM")) &&
            !linked.contains(e.path().string())) {
            found.push_back(e.path().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::string unofferedPortsText(const Station& station, BYTE slot) {
    const serial::PortNames names = serial::portNames();
    std::vector<std::string> lines;
    std::set<std::string> named;
    std::error_code ec;
    for (BYTE n = 1; n <= 9; ++n) {
        const std::string com = "COM" + std::to_string(n);
        if (const std::string bad = names.refused(n); !bad.empty()) {
            lines.push_back(com + "=" + bad +
                            " is not a serial device: a port is /dev/ttyS…, /dev/ttyUSB…, "
                            "/dev/ttyACM…, a /dev/serial/by-id/ name, or a link to one.");
        }
        const std::string device = names.device(n);
        // Both the configured name and the device it resolves to are kept, so a device counts as
        // named whether the settings use the link or its target.
        named.insert(device);
        named.insert(std::filesystem::canonical(device, ec).string());
        // portChoices still offers the port of the slot's own scale that went away, so it is not
        // reported as missing.
        const bool away = station.binding(slot).CURRSCALE->IsAway() &&
                          station.binding(slot).CURRSCALE->CurrentPort() == n;
        if (names.configured(n) && station.portState(n) == kPortAbsent && !away) {
            lines.push_back(com + " is set to " + device + ", which is not there.");
        }
    }
    std::string unnamed;
    for (const std::string& d : serialDevices()) {
        if (!named.contains(d) && !named.contains(std::filesystem::canonical(d, ec).string())) {
            unnamed += (unnamed.empty() ? "" : ", ") + d;
        }
    }
    if (!unnamed.empty()) {
        lines.push_back("Serial devices no Comm Port names yet: " + unnamed +
                        ". Name one as "
                        "COMn=<device> under [SerialPorts] in " +
                        station.settingsFile() + ", then press Connect again.");
    }
    std::string text;
    for (const std::string& l : lines) {
        text += (text.empty() ? "" : kBreak) + l;
    }
    return text;
}

std::string noFreePortMessage(const Station& station) {
    // A single slot with a port is enough to suggest closing one of the scales; port 0 means the
    // slot's driver holds none.
    bool held = false;
    for (BYTE s = 1; s <= 4; ++s) {
        held = held || station.binding(s).CURRSCALE->CurrentPort() != 0;
    }
    return std::string("There is no available Comm Port.") + kBreak +
           (held ? "Try closing one of these other scales, or close any other application "
                   "that's using a scale."
                 : "Try closing any other application that's using the scale.");
}

ConnectResult connectResult(const SCALEREADING& r, const std::string& modelName, BYTE port,
                            bool manyLineChoices) {
    const std::string model = rt::clip(modelName);
    const std::string at = std::to_string(port);
    const std::string twoBreaks = std::string(kBreak) + kBreak;
    ConnectResult c;
    // Red and failed are the starting point; of the cases below, one alone clears failed: a scale
    // identified without a hardware error.
    c.colour = colours::kRed;
    switch (r.SCALEIDENTIFICATION) {
        case 0:
            c.message = "Cannot read the scale. Cannot identify a scale model " + model +
                        " at Comm Port " + at + ".";
            if (manyLineChoices) {
                c.message += twoBreaks +
                             "If you're sure about the comm port, check the cable, make sure "
                             "the scale's power is ON.";
            }
            break;
        case 3:
            c.message =
                "The device attached to Comm Port " + at + " is not a scale model " + model + ".";
            if (manyLineChoices) {
                c.message += twoBreaks +
                             "If you're sure about the comm port, try selecting a different baud "
                             "rate or parity.";
            }
            break;
        case 1:
        case 2:
            if (r.READINGCODE == scale::reading::kHardwareError) {
                c.message = "Scale model " + model + " at Comm Port " + at +
                            " reports INITIAL ZERO ERROR!" + twoBreaks +
                            "Take everything off the scale. Turn power OFF. Turn power ON again, "
                            "then press the \"Try Reconnecting\" button below.";
            } else {
                c.message =
                    "Scale model " + model + " successfully identified at Comm Port " + at + ".";
                c.colour = colours::kGreen;
                c.failed = false;
                c.askWeight = true;
                c.askModel = true;
            }
            break;
        default:
            // Any other identification leaves the message empty, which the window takes as leaving
            // its text alone, while failed stays true.
            c.colour = win::kNoColour;
            break;
    }
    return c;
}

ModelQuestion modelQuestion(ULONG modelCode) {
    ModelQuestion q;
    q.entries.push_back({" <Select>", 0});
    for (const QuestionRow& row : questionRows()) {
        if (row.modelCode == modelCode) {
            q.entries.insert(q.entries.end(), row.entries.begin(), row.entries.end());
            q.lastOpensTyping = row.lastOpensTyping;
            return q;
        }
    }
    // No list is kept for this code, so " <Select>" stays the one entry and the model has to be
    // typed.
    q.typingOnly = true;
    return q;
}

std::optional<std::string> maxWeightComplaint(double value, double lowest, double highest) {
    std::string complaint;
    // Both bounds are allowed values: with 70 and 250 as bounds, 70 and 250 pass, and 300 gives
    // "300 is too HIGH!".
    if (value < lowest) {
        complaint = plain(value) + " is too LOW!";
    } else if (value > highest) {
        complaint = plain(value) + " is too HIGH!";
    } else {
        return std::nullopt;
    }
    return complaint + "\nPlease specify a weight that's\nno less than " + plain(lowest) +
           " Lbs,\nand no more than " + plain(highest) + " Lbs.";
}

}  // namespace qm::station
