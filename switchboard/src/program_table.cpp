/*
 * Applies the rules of the program table to a process's own copy of it. After a copy-in, check()
 * decides whether the table is sound and still the one the process first saw; the lookups then
 * find rows by code or file name. Fixed servers have rows 1 to 3, and other programs share rows 10
 * to 39. A row is in use while its THISENTRYINDEX is not zero, so freeing one leaves most of its
 * old contents in place. The user counts are derived from the client rows, and recount() must run
 * after those rows change.
 */
#include "switchboard/src/program_table.hpp"

#include <cctype>
#include <cstring>
#include <string>

#include "platform/runtime/dates.hpp"

namespace qm::bridge {

namespace {

constexpr uint8_t kSentinel1 = 11;
constexpr uint8_t kSentinel2 = 13;
constexpr uint8_t kSentinel3 = 17;

std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
        // toupper is undefined for negative values, which a plain char above 127 can have, hence
        // the cast.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

bool hasBit(const PROGENTRY& r, int32_t bit) {
    return (r.BINARYINDICATORSA & bit) != 0;
}

}  // namespace

ProgramTable::ProgramTable() {
    clear();
}

void ProgramTable::clear() {
    // The zero bytes make every row free and both creation stamps 0, so check() answers
    // kTableNotInitialised until initialise() has run.
    std::memset(static_cast<void*>(&sms_), 0, sizeof sms_);
    for (auto& r : sms_.ROWS) {
        r.EXEDIRECTORY.clear();
        r.EXENAME.clear();
    }
    sms_.TRAILINGBUFFERAREA.clear();
}

void ProgramTable::initialise(int32_t today, int32_t clock) {
    clear();
    sms_.VERSIONNO = SMS::kVersion;
    sms_.GROUPSIZE = SMS::kSize;
    sms_.DATECREATED = today;
    sms_.TIMECREATED = clock;
    sms_.SEQUENCENUMBER = 0;
    sms_.BRIDGEHANDLEBASE = handleBase(today, clock);
    sms_.VALIDATIONSENTINEL1 = kSentinel1;
    sms_.VALIDATIONSENTINEL2 = kSentinel2;
    sms_.VALIDATIONSENTINEL3 = kSentinel3;
}

// Turns the creation time into a starting number for handles, with steps of 10000 between
// neighbouring time slices. For d = 400 and clock 4320001, d becomes 25 and s is 43200 / 773 = 55,
// so the base is (25 * 112 + 55) * 10000 = 28550000.
uint32_t ProgramTable::handleBase(int32_t today, int32_t clock) {
    int64_t d = static_cast<int64_t>(today) - rt::date(8, 31, 2001);
    while (d > 380) {
        // Keeps d at 380 or less, so with s up to 111 the result is at most 426710000 and fits 32
        // bits.
        d -= 375;
    }
    // For a clock up to 8640000, s is at most 111, below the factor 112, so slices of one day
    // never run into the next day's.
    const int64_t s = (clock / 100) / 773;
    return static_cast<uint32_t>((d * 112 + s) * 10000);
}

int32_t ProgramTable::check(int32_t today, TableBirth& birth) const {
    // The tests run in a fixed order and the first failure is returned, so a zeroed table is
    // reported as not initialised rather than as a wrong version.
    if (sms_.DATECREATED == 0 || sms_.TIMECREATED == 0) {
        return error::kTableNotInitialised;
    }
    if (sms_.DATECREATED > today) {
        return error::kTableFromLaterDay;
    }
    if (sms_.VERSIONNO != SMS::kVersion || sms_.GROUPSIZE != SMS::kSize) {
        return error::kTableVersionOrSize;
    }
    if (sms_.VALIDATIONSENTINEL1 != kSentinel1 || sms_.VALIDATIONSENTINEL2 != kSentinel2 ||
        sms_.VALIDATIONSENTINEL3 != kSentinel3) {
        return error::kTableSentinels;
    }
    if (birth.date != 0 && birth.date != sms_.DATECREATED) {
        return error::kTableRecreatedDate;
    }
    if (birth.time != 0 && birth.time != sms_.TIMECREATED) {
        return error::kTableRecreatedTime;
    }
    // Reached only when all tests have passed, so a damaged table is never remembered. Later calls
    // compare with this birth, and a table made anew gives code 9 or 10.
    if (birth.date == 0 && birth.time == 0) {
        birth = {sms_.DATECREATED, sms_.TIMECREATED};
    }
    return error::kNone;
}

int ProgramTable::rowForSignal(int32_t code) const {
    const int fixed = code == code::kScaleService      ? kScaleServiceRow
                      : code == code::kPrintServer     ? kPrintServerRow
                      : code == code::kModelSpecServer ? kModelSpecServerRow
                                                       : 0;
    if (fixed != 0) {
        // A fixed server is found by its row alone; its indicator bits are not looked at.
        return inUse(fixed) ? fixed : 0;
    }
    for (int n = kFirstClientRow; n <= kLastClientRow; ++n) {
        if (inUse(n) && row(n).APPLICATIONCODE == code && hasBit(row(n), bit::kOneByCode)) {
            return n;
        }
    }
    return 0;
}

int ProgramTable::rowAllowing(int32_t code) const {
    for (int n = kFirstClientRow; n <= kLastClientRow; ++n) {
        // Codes 20, 24 and 35 get no special treatment here, unlike in rowForSignal.
        if (inUse(n) && row(n).APPLICATIONCODE == code && hasBit(row(n), bit::kOneByCodeSecond)) {
            return n;
        }
    }
    return 0;
}

int ProgramTable::rowByFileName(std::string_view name) const {
    // Passing the name through a 60-character field gives it the same length limit as EXENAME
    // before the two are compared.
    const std::string wanted = upper(rt::clipView(rt::FixedText<60>(name).raw()));
    for (int n = kFirstClientRow; n <= kLastClientRow; ++n) {
        // Freed rows keep their EXENAME and so can match; a caller that needs a running program
        // must also ask inUse().
        if (upper(row(n).EXENAME.view()) == wanted) {
            return n;
        }
    }
    return 0;
}

int ProgramTable::freeRowsOfEndedPrograms(const std::function<bool(int32_t window)>& alive) {
    int freed = 0;
    for (int n = 1; n <= SMS::kRows; ++n) {
        const bool rowOfPrograms = n <= kModelSpecServerRow || n >= kFirstClientRow;
        if (rowOfPrograms && inUse(n) && !alive(row(n).MAINWINDOWHANDLE)) {
            // The user counts are not adjusted here, so they stay out of date until recount().
            row(n).THISENTRYINDEX = 0;
            row(n).THISENTRYINDEXSENTINEL = 0;
            row(n).MAINWINDOWHANDLE = 0;
            ++freed;
        }
    }
    return freed;
}

int ProgramTable::freeRowFor(int32_t code) const {
    if (code == code::kScaleService) {
        // The fixed rows are returned whether or not they are in use; only client rows are tested.
        return kScaleServiceRow;
    }
    if (code == code::kPrintServer) {
        return kPrintServerRow;
    }
    if (code == code::kModelSpecServer) {
        return kModelSpecServerRow;
    }
    for (int n = kFirstClientRow; n <= kLastClientRow; ++n) {
        if (!inUse(n)) {
            return n;
        }
    }
    return 0;
}

bool ProgramTable::recount() {
    int scale = 0;
    int print = 0;
    int spec = 0;
    bool holder = false;
    for (int n = kFirstClientRow; n <= kLastClientRow; ++n) {
        if (!inUse(n)) {
            continue;
        }
        const PROGENTRY& r = row(n);
        // Counting starts from zero each time, and 30 client rows at most always fit the uint8_t
        // fields. Two clients with bits 32 + 128 and 32 + 256 give scale 2, print 1 and spec 0.
        scale += hasBit(r, bit::kNeedsScaleService) ? 1 : 0;
        print += hasBit(r, bit::kNeedsPrintServer) ? 1 : 0;
        spec += hasBit(r, bit::kNeedsModelSpecServer) ? 1 : 0;
        // One client without the bit is enough to make this true; with no client rows in use it
        // stays false.
        holder = holder || !hasBit(r, bit::kHoldsNoHiddenServers);
    }
    sms_.SCALEDRIVERUSERCOUNT = static_cast<uint8_t>(scale);
    sms_.FOLIOPRESSUSERCOUNT = static_cast<uint8_t>(print);
    sms_.MODELSPECSERVERUSERCOUNT = static_cast<uint8_t>(spec);
    return holder;
}

}  // namespace qm::bridge
