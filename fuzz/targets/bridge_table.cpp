// The bridge's shared memory as another process may have left it: the program table and the
// mailbox, either as any bytes or as a sound group with the input's bytes laid over it (the
// first byte says which, for each), so that the fuzzer also reaches groups that nearly pass.
// The checks that every copy-in runs must keep the lookups and the mailbox walk inside their
// groups, and a mailbox that passes stays sound through its takes and an append.

#include <algorithm>
#include <cstring>

#include "fuzz/check.hpp"
#include "switchboard/src/mailbox.hpp"
#include "switchboard/src/program_table.hpp"

namespace {

constexpr int32_t kToday = 20000;
constexpr int32_t kClock = 3600000;

// The bytes onto the group: copied over it, or (over a sound group) mixed into it.
void lay(void* group, size_t groupSize, const uint8_t* data, size_t size, bool mix) {
    auto* bytes = static_cast<uint8_t*>(group);
    for (size_t i = 0; i < std::min(size, groupSize); ++i) {
        bytes[i] = mix ? static_cast<uint8_t>(bytes[i] ^ data[i]) : data[i];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm::bridge;
    using qm::fuzz::require;
    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;

    ProgramTable table;
    if ((mode & 1) != 0) {
        table.initialise(kToday, kClock);
    }
    lay(&table.group(), sizeof(SMS), data, size, (mode & 1) != 0);
    TableBirth birth;
    if (table.check(kToday, birth) == error::kNone) {
        for (const int32_t code : {20, 24, 35, 1004, 1005}) {
            const int row = table.rowForSignal(code);
            require(row >= 0 && row <= SMS::kRows, "a row of the table");
            require(table.rowAllowing(code) <= ProgramTable::kLastClientRow, "a client row");
            require(table.freeRowFor(code) <= ProgramTable::kLastClientRow, "a free row");
        }
        table.rowByFileName("PieceTally");
        table.recount();
    }

    const size_t skip = std::min(size, sizeof(SMS));
    Mailbox mailbox;
    if ((mode & 2) != 0) {
        mailbox.initialise(kToday, kClock);
    }
    lay(&mailbox.group(), sizeof(MSGQ), data + skip, size - skip, (mode & 2) != 0);
    if (mailbox.check()) {
        int taken = 0;
        while (taken <= Mailbox::kMessageItems && mailbox.takeFirstFor(4711)) {
            ++taken;
        }
        require(taken <= Mailbox::kMessageItems, "at most every item is taken");
        require(mailbox.check(), "a sound mailbox stays sound after its takes");
        if (mailbox.append(4711, 901, 1, "ZeroScale 1")) {
            require(mailbox.check(), "a sound mailbox stays sound after an append");
            require(mailbox.takeFirstFor(4711).has_value(), "an appended text is there");
        }
    }
    return 0;
}
