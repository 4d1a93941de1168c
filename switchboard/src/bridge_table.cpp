// The program table side of the bridge: the table lock, copy-in and checks, the snapshot, the
// queries, sign-on and sign-off.

#include <cstring>
#include <thread>

#include "common/gen_lib.hpp"
#include "common/launch_settings.hpp"
#include "platform/os/window_port.hpp"
#include "platform/runtime/dates.hpp"
#include "switchboard/src/bridge.hpp"

namespace qm::bridge {

namespace {

// The two text fields are cleared after the memset, not before it, so that what their own clear()
// leaves behind is what stays in the row.
void clearRow(PROGENTRY& r) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.EXEDIRECTORY.clear();
    r.EXENAME.clear();
}

bool hasBit(int32_t bits, int32_t bit) {
    return (bits & bit) != 0;
}

// The folder and the file name of a program path given either way.
std::pair<std::string_view, std::string_view> splitPath(std::string_view path) {
    // Either kind of separator counts and the last one wins, so "C:\QM/bin\scale.exe" gives the
    // folder "C:\QM/bin" and the file "scale.exe"; the separator itself goes into neither part.
    // Both parts are views into the caller's text and must not outlive it.
    const auto sep = path.find_last_of("/\\");
    // A bare file name is no error: the folder comes back empty and the whole text is the file
    // name.
    if (sep == std::string_view::npos) {
        return {{}, path};
    }
    return {path.substr(0, sep), path.substr(sep + 1)};
}

// The order of the tests decides which error a caller sees. A group with version 0 or a size below
// 1 counts as not filled in, then a version above kVersion is refused, and only then must the size
// match exactly. A lower version passes as long as its size is kSize.
int32_t groupError(const GBS& g) {
    if (g.VERSIONNO == 0 || g.GROUPSIZE < 1) {
        return error::kGroupMissing;
    }
    if (g.VERSIONNO > GBS::kVersion) {
        return error::kGroupVersion;
    }
    return g.GROUPSIZE != GBS::kSize ? error::kGroupSize : error::kNone;
}

// The servers a client's sign-off may have to tell: its bit, the server, the server's row and
// the user count the table keeps for it.
struct ServerUse {
    int32_t bit;
    int32_t server;
    int row;
    // A pointer to member, so that one loop in signOffLocked can lower whichever count belongs to
    // the server.
    uint8_t SMS::*count;
};
constexpr ServerUse kServerUses[] = {
    {bit::kNeedsScaleService, code::kScaleService, ProgramTable::kScaleServiceRow,
     &SMS::SCALEDRIVERUSERCOUNT},
    {bit::kNeedsPrintServer, code::kPrintServer, ProgramTable::kPrintServerRow,
     &SMS::FOLIOPRESSUSERCOUNT},
    {bit::kNeedsModelSpecServer, code::kModelSpecServer, ProgramTable::kModelSpecServerRow,
     &SMS::MODELSPECSERVERUSERCOUNT},
};

}  // namespace

// The returned finder holds only the code and searches the table it is handed, so callers run it
// on table_ after a refresh and under the lock. The row for signals is preferred and rowAllowing
// is the fallback; 0 means that neither search found a row.
RowFinder byCode(int32_t code) {
    return [code](const ProgramTable& t) {
        const int row = t.rowForSignal(code);
        return row != 0 ? row : t.rowAllowing(code);
    };
}

// The name is moved into the finder, which therefore does not depend on the caller's string
// staying alive.
RowFinder byFileName(std::string name) {
    return [name = std::move(name)](const ProgramTable& t) { return t.rowByFileName(name); };
}

Bridge& Bridge::instance() {
    static Bridge* bridge = new Bridge();  // never destroyed: the hook may run until exit
    return *bridge;
}

// The segments only get their names here; openTable and openMailbox map them at sign-on. The
// module list is different: it is opened and given the bridge's own record at once, so it is in
// use before any sign-on.
Bridge::Bridge() : tableSegment_(kTableSegmentName), mailboxSegment_(kMailboxSegmentName) {
    clearRow(workRow_);
    modules_.open(common::cGenLib().QmDir(1));
    modules_.write(ModuleList::bridgeRecord());
}

// A failure leaves both the system's error and kLockNotObtained for the caller to read afterwards.
// Success changes neither field, so an older error can still stand there.
bool Bridge::lockTable(NamedLock& lock, std::chrono::milliseconds wait) {
    if (lock.take(wait)) {
        return true;
    }
    lastWinApiError_ = static_cast<int32_t>(lock.systemError());
    lastError_ = error::kLockNotObtained;
    return false;
}

// Copies the shared table into table_, the private copy that the lookups and changes work on.
// Nothing done to table_ is seen by other processes until writeTable copies it back, so both must
// happen under one hold of the lock.
int32_t Bridge::refreshTable() {
    if (tableSegment_.mapped()) {
        tableSegment_.copyIn(&table_.group(), sizeof(SMS));  // every byte
    } else {
        table_.clear();
    }
    // birth_ is the creation date and time of the table this process belongs to, which lets the
    // check tell that table from a newer one made under the same name.
    const int32_t e = table_.check(rt::today(), birth_);
    if (e != error::kNone) {
        lastError_ = e;
    }
    return e;
}

// The lock belongs to the caller and is still held when this returns true, so the caller can go on
// to use table_, or the mailbox as sendText does, before letting go. With no table mapped the lock
// is not taken at all and the query runs on a cleared table.
bool Bridge::readTableForQuery(NamedLock& lock) {
    if (tableSegment_.mapped() && !lockTable(lock)) {
        return false;
    }
    return refreshTable() == error::kNone;
}

// Needs the lock, and a table_ refreshed or made under that same hold, since the whole table is
// overwritten. The own row is taken from workRow_, so a change made directly to that row in table_
// is lost here; change workRow_ instead.
void Bridge::writeTable() {
    if (ownRow_ != 0) {
        table_.row(ownRow_) = workRow_;
    }
    tableSegment_.copyOut(&table_.group(), sizeof(SMS));
}

int32_t Bridge::openTable() {
    switch (tableSegment_.map(SMS::kSize + kSegmentSlack)) {
        case Segment::Mapped::Failed:
            lastWinApiError_ = static_cast<int32_t>(tableSegment_.systemError());
            return error::kSegmentNotCreated;
        case Segment::Mapped::New:
            // Only the private copy is set up here. The shared segment gets it from writeTable at
            // the end of signOnLocked, while the lock is still held.
            table_.initialise(rt::today(), rt::clock());
            // The table this process made is the one it goes on working with.
            birth_ = {table_.group().DATECREATED, table_.group().TIMECREATED};
            return error::kNone;
        case Segment::Mapped::Existing:
            break;
    }
    return refreshTable();
}

int32_t Bridge::openMailbox() {
    switch (mailboxSegment_.map(MSGQ::kSize + kSegmentSlack)) {
        case Segment::Mapped::Failed:
            lastWinApiError_ = static_cast<int32_t>(mailboxSegment_.systemError());
            return error::kSegmentNotCreated;
        case Segment::Mapped::New:
            mailbox_.initialise(rt::today(), rt::clock());
            // Unlike a new table, a new mailbox is copied out at once.
            mailboxSegment_.copyOut(&mailbox_.group(), sizeof(MSGQ));
            return error::kNone;
        case Segment::Mapped::Existing:
            break;
    }
    return mailboxInAndChecked() ? error::kNone : error::kMailboxDamaged;
}

bool Bridge::windowAlive(int32_t window) const {
    return common::launch::liveWindow(window);
}

void Bridge::bringForward(int32_t instanceWindow) {
    os::WindowPort& port = os::windowPort();
    // Windows this process can reach are handled directly, and a minimised one is restored before
    // it is asked to the front.
    if (port.isWindow(instanceWindow)) {
        port.show(instanceWindow, os::show::kShow);
        if (port.isIconic(instanceWindow)) {
            port.show(instanceWindow, os::show::kRestore);
        }
        port.setForeground(instanceWindow);
        port.show(instanceWindow, os::show::kRestore);
    } else {
        // Another process's window: its own bridge shows it, on its own thread.
        postSignal(instanceWindow, signal::kShow, ownHandle_);
    }
    // In both cases the last request for the foreground is for the caller's own window, so
    // ownWindow_ must be set before this is called; signOnLocked does that before it looks for a
    // running instance.
    port.setForeground(ownWindow_);
}

// Fills the caller's group with one entry for each row in use. The version, size and maximum count
// must match exactly, and on any failure the group is left as the caller passed it, because the
// work is done on a copy.
bool Bridge::feedback(FDBK& group) {
    if (group.VERSIONNO != FDBK::kVersion || group.GROUPSIZE != FDBK::kSize ||
        group.GROUPMAXCOUNT != FDBK::kMaxCount) {
        return false;
    }
    FDBK out = group;
    out.ACTUALCOUNT = 0;
    for (auto& r : out.FEEDBACK) {
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        r.EXEDIRECTORY.clear();
        r.EXENAME.clear();
    }
    NamedLock lock(kTableLockName);
    if (!readTableForQuery(lock)) {
        return false;
    }
    for (int n = 1; n <= SMS::kRows; ++n) {
        if (!table_.inUse(n)) {
            continue;
        }
        const PROGENTRY& r = table_.row(n);
        // Table rows count from 1 and entries from 0. The index uses the count before it is
        // raised, and the entry's first value uses it afterwards: with rows 3 and 7 in use, row 3
        // goes to FEEDBACK[0] numbered 1 and row 7 to FEEDBACK[1] numbered 2.
        FDBKROW& f = out.FEEDBACK[out.ACTUALCOUNT++];
        f = {out.ACTUALCOUNT,     r.APPLICATIONCODE,   r.EXEDIRECTORY,     r.EXENAME,
             r.BINARYINDICATORSA, r.BINARYINDICATORSB, r.MAINWINDOWHANDLE, r.MYBRIDGEHANDLE,
             r.SIGNONDATE,        r.SIGNONTIME};
    }
    lock.release();
    group = out;
    return true;
}

// True means that the table could be read, not that the program runs. The window tells that: it is
// 0 when no row was found, and also when the read failed.
bool Bridge::isRunning(const RowFinder& find, int32_t& window) {
    window = 0;
    NamedLock lock(kTableLockName);
    if (!readTableForQuery(lock)) {
        return false;
    }
    const int row = find(table_);
    window = row != 0 ? table_.row(row).MAINWINDOWHANDLE : 0;
    return true;
}

int32_t Bridge::signOn(const GBS& group, bool bringForwardFlag) {
    lastWinApiError_ = 0;
    // The group is checked before any lock or segment is touched, so a refusal here needs no
    // clearing up.
    if (const int32_t e = groupError(group); e != error::kNone) {
        lastError_ = e;
        return e;
    }
    // A sign-on that fails (a full /dev/shm, a damaged table) leaves none of the objects it
    // opened or made, as a sign-off would: the program may end without one.
    const bool wasOn = tableSegment_.mapped();
    NamedLock lock(kTableLockName);
    if (!lockTable(lock, kSignOnLockWait)) {
        if (!wasOn) {
            leaveSharedObjects();
        }
        return error::kLockNotObtained;
    }
    // Forgets the change count seen last, so that the next fetchOwnTexts looks into the mailbox
    // instead of taking it for unchanged.
    textsSeen_ = kTextsUnseen;
    StartFlags flags;
    // The result can be dropped because signOnLocked puts it in lastError_ on each of its returns.
    signOnLocked(group, bringForwardFlag, flags);
    lock.release();
    // Runs after the lock is released. When the sign-on failed, the server flags still have their
    // defaults, since signOnLocked hands over its decisions only at its very end.
    startInBackground(flags);
    // A process that was on the table before this call keeps its objects even if this sign-on
    // fails, and so does one refused because an instance is already running.
    if (!wasOn && lastError_ != error::kNone && lastError_ != error::kInstanceRunning) {
        leaveSharedObjects();
    }
    return lastError_;
}

// The callers here have released the table lock, or never got it, before they come to this point,
// so it can be among the idle locks dropped.
void Bridge::leaveSharedObjects() {
    tableSegment_.unmap();
    mailboxSegment_.unmap();
    scale_.unmap();
    dropIdleLocks();
    // Off the table, the process holds no table whose rebirth it must notice: a later sign-on
    // joins whichever table is there then.
    birth_ = {};
}

// Runs with the table lock held. It opens the shared objects, prepares workRow_, clears out dead
// rows, turns away a second instance, and only then takes a row and writes. A return before
// writeTable leaves the programs in the shared table as they were.
int32_t Bridge::signOnLocked(const GBS& g, bool bringForwardFlag, StartFlags& flags) {
    {
        // takeOwnTextsLocked adds to this queue under the same mutex. Texts left from an earlier
        // sign-on are dropped.
        std::lock_guard q(receivedMutex_);
        received_.clear();
    }
    if (int32_t e = openTable(); e != error::kNone) {
        return lastError_ = e;
    }
    if (int32_t e = openMailbox(); e != error::kNone) {
        return lastError_ = e;
    }
    // The outcome is not looked at: a sign-on does not depend on the scale area.
    scale_.mapOnce();

    const int32_t code = g.MYAPPLICATIONCODE;
    const int32_t bits = g.MYBINARYINDICATORSA;
    const auto [folder, file] = splitPath(g.MYCOMPLETEEXEPATH.view());
    clearRow(workRow_);
    workRow_.EXEDIRECTORY = folder;
    workRow_.EXENAME = file;
    workRow_.APPLICATIONCODE = code;
    workRow_.MAINWINDOWHANDLE = g.MYMAINWINDOWHANDLE;
    workRow_.BINARYINDICATORSA = bits;
    workRow_.BINARYINDICATORSB = g.MYBINARYINDICATORSB;
    ownCode_ = code;
    ownWindow_ = g.MYMAINWINDOWHANDLE;
    designatedEvent_ = g.MYDESIGNATEDEVENT;
    flags.code = code;
    flags.window = g.MYMAINWINDOWHANDLE;

    StartFlags decided{
        .scaleService = hasBit(bits, bit::kNeedsScaleService) && code != code::kScaleService,
        .printServer = hasBit(bits, bit::kNeedsPrintServer) && code != code::kPrintServer,
        .modelSpecServer =
            hasBit(bits, bit::kNeedsModelSpecServer) && code != code::kModelSpecServer,
    };

    // A program killed without signing off keeps its row (and its count of a server's users)
    // until a sign-on finds its window gone: the table would otherwise fill with the dead.
    table_.freeRowsOfEndedPrograms([this](int32_t window) { return windowAlive(window); });

    // Only the first bit that is set decides. With both kOneByCode and kOneByFileName set, the
    // search goes by code alone, and the file name is not tried even if that finds nothing. With
    // none of the three bits set, the program may run any number of times.
    const int instance = hasBit(bits, bit::kOneByCode)         ? table_.rowForSignal(code)
                         : hasBit(bits, bit::kOneByCodeSecond) ? table_.rowAllowing(code)
                         : hasBit(bits, bit::kOneByFileName)
                             ? table_.rowByFileName(workRow_.EXENAME.view())
                             : 0;
    if (instance != 0 && table_.inUse(instance)) {
        PROGENTRY& r = table_.row(instance);
        if (windowAlive(r.MAINWINDOWHANDLE)) {
            if (bringForwardFlag) {
                bringForward(r.MAINWINDOWHANDLE);
            }
            return lastError_ = error::kInstanceRunning;
        }
        // Its program ended without signing off.
        r.THISENTRYINDEX = 0;
        r.THISENTRYINDEXSENTINEL = 0;
        r.MAINWINDOWHANDLE = 0;
    }

    // The code is passed because some programs own a fixed row while the others share the client
    // rows.
    const int row = table_.freeRowFor(code);
    if (row == 0) {
        return lastError_ = error::kNoFreeRow;
    }
    SMS& sms = table_.group();
    // The number runs from 1 to 9999 and starts over: 9998 gives 9999, and 9999 gives 1. It lives
    // in the shared table, so the next program to sign on carries on from it.
    sms.SEQUENCENUMBER = sms.SEQUENCENUMBER + 1 > 9999 ? 1 : sms.SEQUENCENUMBER + 1;
    const uint32_t handle = sms.BRIDGEHANDLEBASE + sms.SEQUENCENUMBER;
    // The index, its sentinel and the handle identify the row as this program's; signOffLocked
    // compares all three before it clears anything.
    workRow_.THISENTRYINDEX = row;
    workRow_.THISENTRYINDEXSENTINEL = row;
    workRow_.MYBRIDGEHANDLE = handle;
    workRow_.SIGNONDATE = rt::today();
    workRow_.SIGNONTIME = rt::clock();
    // From here on writeTable puts workRow_ into this row.
    ownRow_ = row;
    ownHandle_ = handle;

    bridgeMessage();
    openInbox(g.MYMAINWINDOWHANDLE);

    // A server is wanted only while its fixed row is empty. This and the recount below look at
    // table_ before writeTable adds the own row, so firstHolder is decided by the programs that
    // were there already.
    decided.scaleService = decided.scaleService && !table_.inUse(ProgramTable::kScaleServiceRow);
    decided.printServer = decided.printServer && !table_.inUse(ProgramTable::kPrintServerRow);
    decided.modelSpecServer =
        decided.modelSpecServer && !table_.inUse(ProgramTable::kModelSpecServerRow);
    decided.firstHolder = !table_.recount();

    writeTable();
    mailboxSegment_.copyOut(&mailbox_.group(), sizeof(MSGQ));
    decided.code = code;
    decided.window = g.MYMAINWINDOWHANDLE;
    flags = decided;
    lastWinApiError_ = 0;
    return lastError_ = error::kNone;
}

int32_t Bridge::signOff() {
    // The servers the sign-on started hear of this sign-off, and the launcher's handshake is
    // not left half done.
    awaitStarts();
    NamedLock lock(kTableLockName);
    if (!lockTable(lock)) {
        return error::kLockNotObtained;  // still on the table, which stays as it is
    }
    std::vector<ServerNotice> notices;
    // Noted because signOffLocked also returns kNone when there was no row to give up, and then no
    // server must be told anything.
    const bool hadRow = tableSegment_.mapped() && ownRow_ != 0;
    const int32_t result = signOffLocked(notices);
    // Released before the notices go out, because sendText takes this lock itself.
    lock.release();
    if (result == error::kNone && hadRow) {
        for (const ServerNotice& n : notices) {
            // A window is present only for a server that has just lost its last user, and it is
            // told to close. Otherwise the server gets a text with the code of the leaving
            // program, such as "ApplicationSigningOff 7" for code 7.
            if (n.serverWindow != 0) {
                postSignal(n.serverWindow, signal::kCloseHiddenServer, ownHandle_);
                std::this_thread::yield();
            } else {
                sendText(byCode(n.serverCode), "ApplicationSigningOff " + std::to_string(ownCode_));
            }
        }
        // The own row is already gone, so this asks whether anyone else is left. Only the last
        // program that is not itself a server closes the shared helpers.
        if (!code::isServer(ownCode_) && !table_.recount()) {
            signalTo(byCode(code::kMessageHub), signal::kCloseHiddenServer);
            signalToBackgroundServer(signal::kCloseHiddenServer);
            std::this_thread::yield();
            signalTo(byCode(code::kModelGenerator), signal::kCloseHiddenServer);
            std::this_thread::yield();
        }
        clearLauncherWindow();
    }
    // Reached after a failed check of the own row too: once the lock was obtained, the process
    // leaves the bridge whatever the result.
    leaveSharedObjects();
    return result;
}

// Gives up the own row under the lock and collects the notices for signOff to send later. Each
// check comes before the first write, so a row that does not match what sign-on recorded stays
// untouched in the shared table.
int32_t Bridge::signOffLocked(std::vector<ServerNotice>& notices) {
    if (!tableSegment_.mapped()) {
        return error::kNoTableMapped;
    }
    if (ownRow_ == 0) {
        return error::kNone;
    }
    if (const int32_t e = refreshTable(); e != error::kNone) {
        return e;
    }
    const int row = ownRow_;
    const int32_t code = ownCode_;
    if (!code::ownsFixedRow(code) && row < ProgramTable::kFirstClientRow) {
        return error::kOwnRowBelowClients;
    }
    if (!code::ownsFixedRow(code) && row > ProgramTable::kLastClientRow) {
        return error::kOwnRowAboveClients;
    }
    // Reloaded from the fresh copy, so the checks below test what the shared table holds and not
    // what this process remembers.
    workRow_ = table_.row(row);
    if (workRow_.THISENTRYINDEX != row || workRow_.APPLICATIONCODE != code) {
        return error::kOwnRowIndex;
    }
    if (workRow_.THISENTRYINDEXSENTINEL != row) {
        return error::kOwnRowSentinel;
    }
    if (workRow_.MYBRIDGEHANDLE != ownHandle_) {
        return error::kOwnRowHandle;
    }
    // Done while the own row is still in the table; the loop below then takes this program off
    // each server it used.
    table_.recount();
    if (!code::isServer(code)) {
        for (const ServerUse& use : kServerUses) {
            if (!hasBit(workRow_.BINARYINDICATORSA, use.bit)) {
                continue;
            }
            uint8_t& count = table_.group().*use.count;
            // The count is an unsigned byte, so lowering 0 would wrap to 255; it stays 0 and
            // counts as the last user gone. A count of 2 becomes 1 and yields a notice with the
            // code, while 1 becomes 0 and yields one with the server's window.
            count = count > 0 ? count - 1 : 0;
            notices.push_back(
                count == 0 ? ServerNotice{use.server, table_.row(use.row).MAINWINDOWHANDLE, 0}
                           : ServerNotice{use.server, 0, code});
        }
    }
    // The emptied workRow_ is what frees the row, through writeTable, which still needs ownRow_ to
    // know where to put it.
    clearRow(workRow_);
    writeTable();
    return error::kNone;
}

}  // namespace qm::bridge
