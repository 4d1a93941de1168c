#include "weighstation/program/configure.hpp"

#include <iterator>

#include "platform/runtime/fixed_text.hpp"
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

std::string noFreePortMessage(const Station& station) {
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
    q.typingOnly = true;
    return q;
}

std::optional<std::string> maxWeightComplaint(double value, double lowest, double highest) {
    std::string complaint;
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
