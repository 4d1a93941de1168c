/*
 * Binds scale drivers to slots, keeps their settings in the settings file and publishes what they
 * read. A start-up restore takes the USB scale if one is present and otherwise the stored serial
 * hookup. Both routes bind the slot with SetSlotScale, open the driver through SaveScaleSettings
 * and then hand it the model and load limit. Later, readSlot lets the bound driver fill a slot's
 * reading, and upload copies the four readings into the shared area and publishes it. The client
 * tables, guarded by one mutex, decide what the drivers are told about postal and precision
 * clients.
 */
#include "weighstation/program/station.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "common/split_string.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::station {

namespace {

constexpr size_t kGssSize = sizeof(GSS);

std::string section(BYTE slot) {
    return "Scale" + std::to_string(slot);
}

std::string getKey(const std::string& file, BYTE slot, std::string_view key,
                   std::string_view dflt = {}) {
    const std::string s = section(slot);
    return profile::QMINI_GET({.section = s, .key = key, .file = file}, dflt);
}

void putKey(const std::string& file, BYTE slot, std::string_view key, std::string_view value) {
    const std::string s = section(slot);
    profile::QMINI_PUT({.section = s, .key = key, .file = file}, value);
}

// Text without leading digits, such as "" or "abc", gives 0, and so does a number too large for
// ULONG, because from_chars then leaves v untouched. Trailing text is ignored, so "12x" gives 12.
ULONG number(const std::string& word) {
    ULONG v = 0;
    std::from_chars(word.data(), word.data() + word.size(), v);
    return v;
}

GSS blankSpecs(BYTE slot) {
    GSS g{};
    g.VERSIONNO = 1;
    g.GROUPSIZE = kGssSize;
    g.SCALENO = slot;
    return g;
}

// Plain decimal without trailing zeros, as the settings file holds a real.
std::string realText(double v) {
    // to_string writes six decimals, so 10.0 starts as "10.000000", is cut to "10." and ends as
    // "10", while 2.5 ends as "2.5". Trimming only when there is a point keeps the zeros of a
    // whole number such as "100".
    std::string t = std::to_string(v);
    if (t.find('.') != std::string::npos) {
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.') {
            t.pop_back();
        }
    }
    return t;
}

}  // namespace

Station::Station(std::string settingsFile) : settingsFile_(std::move(settingsFile)) {
    // The link that was active before is kept and put back by the destructor, so nested stations
    // must be destroyed in reverse order of their creation.
    previousLink_ = scale::useServiceLink(this);
    // Entry 0 belongs to no slot: it stays on the "No Scale" driver and is the pair copied
    // whenever a slot is unbound or a code is refused. The pointers lead into this object's own
    // members.
    for (Binding& b : bindings_) {
        b = {&noScale_, 0};
    }
    for (BYTE n = 1; n <= 4; ++n) {
        specs_[n - 1] = blankSpecs(n);
        specs_[n - 1].SCALETITLE = section(n);
        clearScaleReading(readings_[n - 1]);
    }
    for (BYTE n = 1; n <= 4; ++n) {
        r465_[n - 1].AssignScaleNo(n);
    }
    for (BYTE n = 1; n <= 4; ++n) {
        ktp_[n - 1].AssignScaleNo(n);
    }
    for (BYTE n = 1; n <= 4; ++n) {
        r358_[n - 1].AssignScaleNo(n);
    }
    for (BYTE n = 1; n <= 4; ++n) {
        ombrevale_[n - 1].AssignScaleNo(n);
    }
    usb_.AssignScaleNo(1);
    for (BYTE n = 1; n <= 4; ++n) {
        varnholt_[n - 1].AssignScaleNo(n);
    }
    for (BYTE n = 1; n <= 4; ++n) {
        grisdale_[n - 1].AssignScaleNo(n);
    }
}

Station::~Station() {
    scale::useServiceLink(previousLink_);
}

void Station::complain(const std::string& text) {
    rt::message(text);
}

// Postal clients take precedence: with no postal and two precision clients the answer is true,
// with one of each it is false. Both counts are read under one lock so that they belong to the
// same moment.
bool Station::IsPrecisionMode() const {
    const std::lock_guard lock(clientsMutex_);
    return postal_.count == 0 && precision_.count != 0;
}

std::string Station::PostalClientList() const {
    const std::lock_guard lock(clientsMutex_);
    std::string list;
    // A zero marks a free place, so gaps left by removed clients are skipped: codes 12, 0, 7 give
    // "12 7".
    for (const LONG c : postal_.codes) {
        if (c != 0) {
            list += (list.empty() ? "" : " ") + std::to_string(c);
        }
    }
    return list;
}

// Code 0 unbinds and counts as success. An unknown code or a slot outside 1 to 4 also leaves the
// pair on "No Scale", but shows a message and returns 0. The driver bound before is not closed
// here; a caller that opened it must do that.
BYTE Station::SwitchToScale(BYTE slot, ULONG modelCode, Binding& pair) {
    if (modelCode == 0) {
        pair = bindings_[0];
        return 1;
    }
    // The slot is checked before it is used as slot - 1, since slot 0 would turn into a huge array
    // index.
    const scale::Model* route = scale::bindableModel(modelCode);
    if (route == nullptr || slot < 1 || slot > 4) {
        pair = bindings_[0];
        complain("Bad Scale Code = " + std::to_string(modelCode));
        return 0;
    }
    scale::cScaleDriver* d = familyDriver(route->family, slot - 1);
    // The pair records the class code of the route, not the model code asked for; SetSlotScale
    // relies on this difference.
    pair = {d, route->classCode};
    if (route->setsModel) {
        d->SetModelCode(modelCode);
    }
    return 1;
}

// The index is not checked, so callers must pass 0 to 3. The "No Scale" and USB drivers exist once
// and ignore it.
scale::cScaleDriver* Station::familyDriver(scale::DriverFamily family, size_t i) {
    using F = scale::DriverFamily;
    switch (family) {
        case F::None:
            return &noScale_;
        case F::R358:
            return &r358_[i];
        case F::R465:
            return &r465_[i];
        case F::Ktp:
            return &ktp_[i];
        case F::Ombrevale:
            return &ombrevale_[i];
        case F::Usb:
            return &usb_;
        case F::Varnholt:
            return &varnholt_[i];
        case F::Grisdale:
            return &grisdale_[i];
    }
    return &noScale_;
}

scale::cScaleDriver& Station::firstOfClass(ULONG classCode) {
    const scale::Model* m = scale::bindableModel(classCode);
    // A code that is a bindable model but not its own class is turned away here.
    if (m == nullptr || m->classCode != classCode) {
        return noScale_;
    }
    return *familyDriver(m->family, 0);
}

BYTE Station::SetSlotScale(BYTE slot, ULONG modelCode) {
    if (slot < 1 || slot > 4) {
        complain("Bad Scale No = " + std::to_string(slot));
        return 0;
    }
    Binding& pair = bindings_[slot];
    if (SwitchToScale(slot, modelCode, pair) == 0) {
        return 0;
    }
    // Success needs a code that is itself a class code: a model code that routes to another class
    // is bound, yet fails this comparison and returns 0.
    return pair.SCALECODE == modelCode && pair.CURRSCALE->M_SCALEMODELCLASSCODE == modelCode ? 1
                                                                                             : 0;
}

BYTE Station::GetSlotScale(BYTE /*slot*/, Binding& out) const {
    out = bindings_[0];
    out = bindings_[1];
    return 1;
}

BYTE Station::SaveScaleSettings(const GSS* group, size_t size) {
    GSS g{};
    // Copying at most kGssSize bytes into a zeroed group avoids reading beyond a shorter caller's
    // group or writing beyond g. The group must still declare the full size in GROUPSIZE, or it is
    // refused before a driver is touched.
    std::memcpy(&g, group, std::min(size, kGssSize));
    if (g.VERSIONNO != 1 || g.GROUPSIZE != static_cast<int32_t>(kGssSize)) {
        return kBadGroup;
    }
    if (g.SCALENO == 0 || g.SCALENO > 4) {
        return kBadSlot;
    }
    Binding b;
    GetSlotScale(g.SCALENO, b);
    b.CURRSCALE->M_WIZARDISOPERATING = 0;
    return b.CURRSCALE->OpenDriver(&g, kGssSize);
}

void Station::WriteScaleSettings(BYTE slot) {
    Binding b;
    GetSlotScale(slot, b);
    scale::cScaleDriver& d = *b.CURRSCALE;
    const std::string hookup(d.PortSettingsText().str());
    // Without port settings the keys are blanked, and RestoreScales then finds no serial scale to
    // restore.
    if (hookup.empty()) {
        for (const char* key : {"Hookup", "Title", "MaxLoad"}) {
            putKey(settingsFile_, slot, key, "");
        }
        return;
    }
    putKey(settingsFile_, slot, "Hookup", hookup);
    putKey(settingsFile_, slot, "Title", d.GetUserName().str());
    BYTE userMax = 0;
    const double maxLoad = d.GetMaxWeight(userMax);
    // Only a limit the user set is stored. A blank entry comes back as 0 when it is restored,
    // because atof reads empty text as 0.
    putKey(settingsFile_, slot, "MaxLoad", userMax != 0 ? realText(maxLoad) : "");
    BYTE userModel = 0;
    const auto model = d.ModelName(userModel, 1);
    putKey(settingsFile_, slot, "CorrectModel", userModel != 0 ? std::string(model.str()) : "");
}

void Station::RestoreScales() {
    const BYTE slot = 1;
    // A USB device that is present wins, and the stored hookup is then not even read.
    if (usb_.IsDevicePresent() != 0) {
        RestoreR358UsbScale(slot);
        return;
    }
    const std::string hookup = getKey(settingsFile_, slot, "Hookup");
    if (hookup.find_first_not_of(' ') != std::string::npos) {
        RestoreRS232Scale(hookup, slot);
    }
}

// The hookup holds six words: class code, model code, port, baud rate, parity and byte size. Last
// words of 1, 9600, 0 and 8 mean port code 1 at 9600 baud, parity 0 and 8 bits. Another word count
// leaves the binding as it was.
void Station::RestoreRS232Scale(const std::string& hookup, BYTE slot) {
    common::cSplitString words;
    words.Split(hookup, 0);
    if (words.NF() != 6) {
        return;
    }
    if (SetSlotScale(slot, number(words.GetWord(1))) == 0) {
        return;
    }
    Binding b;
    GetSlotScale(slot, b);
    const ULONG model = number(words.GetWord(2));
    const std::string title = getKey(settingsFile_, slot, "Title");
    const double maxLoad = std::atof(getKey(settingsFile_, slot, "MaxLoad", "0").c_str());
    const std::string correctModel = getKey(settingsFile_, slot, "CorrectModel");
    GSS g = blankSpecs(slot);
    g.SCALETITLE = title;
    g.PORTCODENO = static_cast<uint8_t>(number(words.GetWord(3)));
    g.BAUDRATE = number(words.GetWord(4));
    g.PARITY = static_cast<uint8_t>(number(words.GetWord(5)));
    g.BYTESIZE = static_cast<uint8_t>(number(words.GetWord(6)));
    const BYTE opened = SaveScaleSettings(&g, kGssSize);
    // Any failure but a missing port gives the slot up. The driver is closed explicitly, since
    // rebinding the slot does not close it.
    if (opened != 0 && opened != kPortMissing) {
        b.CURRSCALE->CloseDriver();
        SetSlotScale(slot, 0);
        return;
    }
    // A scale that is not plugged in yet keeps its settings and is taken up when it answers.
    if (opened == kPortMissing) {
        b.CURRSCALE->AwaitLine(g);
    }
    // These three go to the driver's own setters, for an opened port and a missing one alike.
    b.CURRSCALE->SetModelCode(model);
    b.CURRSCALE->SetUserMaxWeight(maxLoad);
    b.CURRSCALE->SetUserSuppliedModel(correctModel);
}

// Uses fixed values instead of the settings file. Unlike the serial route, each failed open, a
// missing port included, closes the driver and unbinds the slot.
void Station::RestoreR358UsbScale(BYTE slot) {
    if (SetSlotScale(slot, 2050) == 0) {
        return;
    }
    Binding b;
    GetSlotScale(slot, b);
    GSS g = blankSpecs(slot);
    g.SCALETITLE = "Ombrevale R358 USB";
    if (SaveScaleSettings(&g, kGssSize) == 0) {
        b.CURRSCALE->SetModelCode(2050);
        b.CURRSCALE->SetUserMaxWeight(10.0);
        b.CURRSCALE->SetUserSuppliedModel(b.CURRSCALE->ModelDescription(2050, 1).str());
    } else {
        b.CURRSCALE->CloseDriver();
        SetSlotScale(slot, 0);
    }
}

BYTE Station::ProbeComPort(BYTE port) {
    scale::CPD cpd{};
    cpd.VERSIONNO = 1;
    cpd.GROUPSIZE = sizeof cpd;
    cpd.PORTCODENO = port;
    scale::cSerialPort p;
    const BYTE r = p.Open(&cpd, sizeof cpd, 1);
    if (r == 0) {
        // The probe must release the port again, or the driver that is restored later could not
        // open it.
        p.Close();
        return kPortFree;
    }
    return r == 12 ? kPortInUse : kPortAbsent;
}

void Station::ProbeComPorts() {
    ports_.fill(0);
    for (BYTE n = 1; n <= 9; ++n) {
        ports_[n - 1] = ProbeComPort(n);
    }
}

BYTE Station::readSlot(BYTE slot) {
    Binding b;
    GetSlotScale(slot, b);
    // The slot picks the reading to fill; one outside 1 to 4 makes reading() throw.
    return b.CURRSCALE->ReadScale(sizeof(SCALEREADING), &reading(slot));
}

void Station::upload(bool clear, int32_t windowHandle) {
    if (clear) {
        // The sequence number is wiped too, so counting starts over from a blank area.
        simc_ = SCA{};
    } else {
        // Date and time come from one moment, so they cannot disagree around midnight.
        const rt::Moment m = rt::now();
        simc_.DATESTAMP = m.date;
        simc_.TIMESTAMP = m.time;
        simc_.SEQUENCENUMBER += 1;
        simc_.STEELYARDSHWND = windowHandle;
        // The area persists between uploads, so the count restarts here; with slots 1 and 3
        // connected it ends at 2.
        simc_.NUMBEROFCONNECTEDSCALES = 0;
        for (int i = 0; i < 4; ++i) {
            simc_.SCALEREADINGS[i] = readings_[i];
            if (readings_[i].ISCONNECTEDSCALE != 0) {
                ++simc_.NUMBEROFCONNECTEDSCALES;
            }
        }
    }
    BRIDGE_SERVER_UPLOADNEWSCALEINFO(&simc_);
}

// Returns false for code 0, for a code already listed and when all 30 places are taken. Otherwise
// the first free place is filled, so count stays equal to the number of nonzero codes.
bool Station::ClientTable::add(LONG code) {
    if (code == 0 || contains(code)) {
        return false;
    }
    for (LONG& c : codes) {
        if (c == 0) {
            c = code;
            ++count;
            return true;
        }
    }
    return false;
}

void Station::ClientTable::removeAll(LONG code) {
    for (LONG& c : codes) {
        // Code 0 must not match: in an empty table it would hit all 30 free places and take count
        // to -30.
        if (c == code && code != 0) {
            c = 0;
            --count;
        }
    }
}

// Asking for 0 gives true while a place is free.
bool Station::ClientTable::contains(LONG code) const {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace qm::station
