#pragma once
// The process's copy of the program table and the rules that read it: initialising a new
// table, the checks after every copy-in, the row lookups and the user counts. It knows nothing
// of locks or shared memory; the bridge copies it in and out under the table lock.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "switchboard/src/layout.hpp"

namespace qm::bridge {

// What the process remembers of the table it first saw.
struct TableBirth {
    int32_t date = 0;
    int32_t time = 0;
};

class ProgramTable {
  public:
    static constexpr int kScaleServiceRow = 1;
    static constexpr int kPrintServerRow = 2;
    static constexpr int kModelSpecServerRow = 3;
    static constexpr int kFirstClientRow = 10;
    static constexpr int kLastClientRow = 39;

    ProgramTable();

    SMS& group() { return sms_; }
    const SMS& group() const { return sms_; }
    PROGENTRY& row(int n) { return sms_.ROWS[n - 1]; }
    const PROGENTRY& row(int n) const { return sms_.ROWS[n - 1]; }
    bool inUse(int n) const { return row(n).THISENTRYINDEX != 0; }

    void clear();
    // A new table created today at the clock.
    void initialise(int32_t today, int32_t clock);
    // 0 when the copy may be used, else the error code of the first failed check. Remembers
    // the birth of the first table that passes.
    int32_t check(int32_t today, TableBirth& birth) const;

    // The row that receives signals for a code: rows 1 to 3 for their servers, else the first
    // client row with bit 1. 0 when none.
    int rowForSignal(int32_t code) const;
    // The first client row in use with the code and bit 2.
    int rowAllowing(int32_t code) const;
    // The first client row whose file name equals the name, case ignored, in use or not.
    int rowByFileName(std::string_view name) const;
    // Frees every row in use (the servers' rows and the client rows) whose program has gone
    // without signing off, as `alive` tells by the row's main window; the number freed.
    int freeRowsOfEndedPrograms(const std::function<bool(int32_t window)>& alive);
    // The row a new sign-on of the code takes; 0 when no client row is free.
    int freeRowFor(int32_t code) const;
    // Sets the three user counts; true when some client row in use lacks bit 256 (holds the
    // hidden servers open).
    bool recount();

    // The handle base of a table created on the day at the clock.
    static uint32_t handleBase(int32_t today, int32_t clock);

  private:
    SMS sms_{};
};

}  // namespace qm::bridge
