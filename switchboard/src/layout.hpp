/*
 * Fixes the byte layout of the groups that separate processes exchange, plus the codes and bits
 * stored in them. ProgramTable holds a process's copy of SMS and Mailbox its copy of MSGQ, and
 * each class has a check to run on a copy before its contents are used. Rows and items are
 * numbered from 1, and mail items link by number because a pointer from one process means nothing
 * in another. WLM is not shared memory but the record ModuleList keeps in a file. The static
 * constants take no space in a group; only the fields and their order do.
 */
#pragma once
// The bridge's shared objects: their names, the program table and mailbox groups that live in
// them, and the codes the bridge gives them. Processes built separately share these bytes, so
// every offset is checked.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "switchboard/switchboard.h"

namespace qm::bridge {

// Separate processes find the same object by using the same name, so a changed character would
// part a new build from programs that still use the old one.
inline constexpr std::string_view kTableSegmentName = "__Switchboard201$_SharedMemorySegment";
inline constexpr std::string_view kMailboxSegmentName = "__Switchboard201$_SharedMailboxSegment";
inline constexpr std::string_view kScaleSegmentName = "__Switchboard201$_ScaleCommAreaSegment";
inline constexpr std::string_view kTableLockName = "__Switchboard201$_SMS_Main_Mutex";
inline constexpr std::string_view kScaleLockName = "__Switchboard201$_Scale_Comm_Mutex";
inline constexpr std::string_view kBridgeMessageName = "__Switchboard201$_QMK_Message_Number";
inline constexpr std::string_view kBackgroundServerMutex =
    "__qmBGS_RunOneMutex_$$$_c#_&_Relay_Basic_Comm_Value!!!__";

// Slack behind each group that nothing reads or writes.
inline constexpr size_t kSegmentSlack = 256;

// Without packing, the compiler would align the integers: GROUPSIZE would move from offset 1 to 4
// and every later offset in SMS would shift.
QM_PACKED_BEGIN

struct PROGENTRY {
    int32_t THISENTRYINDEX;  // 0: a free row
    rt::FixedText<200> EXEDIRECTORY;
    rt::FixedText<60> EXENAME;
    int32_t APPLICATIONCODE;
    // Holds the sum of the values in namespace bit; the table's lookups and user counts test this
    // field, not BINARYINDICATORSB.
    int32_t BINARYINDICATORSA;
    int32_t BINARYINDICATORSB;
    uint32_t MYBRIDGEHANDLE;
    // Also the sign of life of the row's program: freeRowsOfEndedPrograms frees the row when this
    // window is gone.
    int32_t MAINWINDOWHANDLE;
    int32_t SIGNONDATE;
    int32_t SIGNONTIME;
    int32_t PROGENTRYRESERVE3;
    int32_t PROGENTRYRESERVE4;
    // Second mark of the row at its far end; freeing a row zeroes it together with THISENTRYINDEX.
    int32_t THISENTRYINDEXSENTINEL;
};

// The size adds up as 64 bytes of header, 39 rows of 304 (11856), a sentinel, 100 bytes of
// trailing text and a last sentinel: 12022.
struct SMS {
    static constexpr uint8_t kVersion = 1;
    static constexpr int32_t kSize = 12022;
    // Rows 1 to 3 belong to fixed servers and 10 to 39 to clients; the table's searches pass over
    // 4 to 9.
    static constexpr int kRows = 39;
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    // Zero here or in TIMECREATED means the table was never initialised. Together the two tell a
    // recreated table from the one a process first saw.
    int32_t DATECREATED;
    int32_t TIMECREATED;
    uint32_t SEQUENCENUMBER;
    uint32_t BRIDGEHANDLEBASE;
    // Derived from the client rows by recount(), which overwrites this and the two counts after
    // it.
    uint8_t SCALEDRIVERUSERCOUNT;
    uint8_t FOLIOPRESSUSERCOUNT;
    uint8_t MODELSPECSERVERUSERCOUNT;
    uint8_t RESERVEDSERVERUSERCOUNTS[7];
    int32_t GENERALRESERVE[8];
    uint8_t VALIDATIONSENTINEL1;
    PROGENTRY ROWS[kRows];  // row n is ROWS[n - 1]
    uint8_t VALIDATIONSENTINEL2;
    rt::FixedText<100> TRAILINGBUFFERAREA;
    uint8_t VALIDATIONSENTINEL3;
};

// One list node of 119 bytes. Taking a message moves the node within the list by changing its
// links, while its place in the array stays the same.
struct MSGQITEM {
    int16_t BACKWARDSINX;
    int16_t FORWARDSINX;
    // The item's own number, or 0 in the two anchors, so a damaged link that leads to an anchor or
    // a wrong slot can be noticed.
    int16_t MYENTRYINDEX;
    uint8_t ITEMINUSE;
    int32_t TARGETHWND;
    // Keeps only the low 16 bits of a code, so new signal codes must stay below 65536.
    int16_t SIGNALCODE;
    uint32_t SENDERBRIDGEHANDLE;
    rt::FixedText<102> TEXTMESSAGE;
};

struct MSGQ {
    static constexpr int32_t kSize = 12258;
    static constexpr int kItems = 102;  // 1 and 102 anchor the list; 2 to 101 carry messages
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    int32_t DATECREATED;
    int32_t TIMECREATED;
    int16_t COUNTOFMESSAGES;
    // The number of the last item in use, or 1 (the head anchor) when there are no messages.
    int16_t LASTUSEDITEM;
    uint8_t VALIDATIONSENTINEL1;
    MSGQITEM THEMSGQ[kItems];  // item n is THEMSGQ[n - 1]
    uint8_t VALIDATIONSENTINEL2;
    rt::FixedText<100> TRAILINGBUFFERAREA;
    uint8_t VALIDATIONSENTINEL3;
};

// A record of the module list file.
struct WLM {
    static constexpr int32_t kSize = 454;
    MIG MODULE;
    int32_t DATESTAMP;
    int32_t TIMESTAMP;
};

QM_PACKED_END

QM_GROUP_SIZE(PROGENTRY, 304);
// The numbers are offset and length. Fields without a line are held by their neighbours: from
// MAINWINDOWHANDLE's end at 284 to the sentinel at 300 there are just 16 bytes for four integers.
QM_GROUP_AT(PROGENTRY, EXEDIRECTORY, 4, 200);
QM_GROUP_AT(PROGENTRY, EXENAME, 204, 60);
QM_GROUP_AT(PROGENTRY, APPLICATIONCODE, 264, 4);
QM_GROUP_AT(PROGENTRY, MYBRIDGEHANDLE, 276, 4);
QM_GROUP_AT(PROGENTRY, MAINWINDOWHANDLE, 280, 4);
QM_GROUP_AT(PROGENTRY, THISENTRYINDEXSENTINEL, 300, 4);

QM_GROUP_SIZE(SMS, SMS::kSize);
QM_GROUP_AT(SMS, VERSIONNO, 0, 1);
QM_GROUP_AT(SMS, GROUPSIZE, 1, 4);
QM_GROUP_AT(SMS, DATECREATED, 5, 4);
QM_GROUP_AT(SMS, SEQUENCENUMBER, 13, 4);
QM_GROUP_AT(SMS, BRIDGEHANDLEBASE, 17, 4);
QM_GROUP_AT(SMS, SCALEDRIVERUSERCOUNT, 21, 1);
QM_GROUP_AT(SMS, GENERALRESERVE, 31, 32);
QM_GROUP_AT(SMS, VALIDATIONSENTINEL1, 63, 1);
QM_GROUP_AT(SMS, ROWS, 64, 39 * 304);
QM_GROUP_AT(SMS, VALIDATIONSENTINEL2, 11920, 1);
QM_GROUP_AT(SMS, TRAILINGBUFFERAREA, 11921, 100);
QM_GROUP_AT(SMS, VALIDATIONSENTINEL3, 12021, 1);

QM_GROUP_SIZE(MSGQITEM, 119);
QM_GROUP_AT(MSGQITEM, ITEMINUSE, 6, 1);
QM_GROUP_AT(MSGQITEM, TARGETHWND, 7, 4);
QM_GROUP_AT(MSGQITEM, SIGNALCODE, 11, 2);
QM_GROUP_AT(MSGQITEM, SENDERBRIDGEHANDLE, 13, 4);
QM_GROUP_AT(MSGQITEM, TEXTMESSAGE, 17, 102);

QM_GROUP_SIZE(MSGQ, MSGQ::kSize);
QM_GROUP_AT(MSGQ, COUNTOFMESSAGES, 13, 2);
QM_GROUP_AT(MSGQ, LASTUSEDITEM, 15, 2);
QM_GROUP_AT(MSGQ, VALIDATIONSENTINEL1, 17, 1);
QM_GROUP_AT(MSGQ, THEMSGQ, 18, 102 * 119);
QM_GROUP_AT(MSGQ, VALIDATIONSENTINEL2, 12156, 1);
QM_GROUP_AT(MSGQ, VALIDATIONSENTINEL3, 12257, 1);

QM_GROUP_SIZE(WLM, WLM::kSize);
QM_GROUP_AT(WLM, DATESTAMP, 446, 4);
QM_GROUP_AT(WLM, TIMESTAMP, 450, 4);

// The error codes kept in LASTERROR.
namespace error {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kInstanceRunning = 1;
inline constexpr int32_t kGroupMissing = 2;
inline constexpr int32_t kGroupSize = 3;
inline constexpr int32_t kGroupVersion = 4;
inline constexpr int32_t kTableNotInitialised = 6;
inline constexpr int32_t kTableFromLaterDay = 7;
inline constexpr int32_t kTableVersionOrSize = 8;
inline constexpr int32_t kTableRecreatedDate = 9;
inline constexpr int32_t kTableRecreatedTime = 10;
inline constexpr int32_t kNoFreeRow = 11;
inline constexpr int32_t kNoTableMapped = 12;
inline constexpr int32_t kOwnRowBelowClients = 101;
inline constexpr int32_t kOwnRowAboveClients = 102;
inline constexpr int32_t kOwnRowIndex = 103;
inline constexpr int32_t kOwnRowSentinel = 104;
inline constexpr int32_t kOwnRowHandle = 105;
inline constexpr int32_t kTableSentinels = 106;
inline constexpr int32_t kMailboxDamaged = 107;
inline constexpr int32_t kLockNotObtained = 492;
inline constexpr int32_t kSegmentNotCreated = 493;
inline constexpr int32_t kSegmentNotMapped = 494;
}  // namespace error

// Program codes the bridge treats apart.
namespace code {
inline constexpr int32_t kScaleService = 20;
inline constexpr int32_t kPrintServer = 24;
inline constexpr int32_t kMessageHub = 25;
inline constexpr int32_t kModelGenerator = 34;
inline constexpr int32_t kModelSpecServer = 35;
inline constexpr int32_t kFirstServer = 24;  // servers besides 20: 24 to 35
inline constexpr int32_t kLastServer = 35;
constexpr bool isServer(int32_t c) {
    // Codes 21 to 23 are not servers, while every code from 24 to 35 is, named above or not.
    return c == kScaleService || (c >= kFirstServer && c <= kLastServer);
}
// The codes that own rows 1 to 3.
constexpr bool ownsFixedRow(int32_t c) {
    // Narrower than isServer: code 25 is a server but takes a client row. rowForSignal and
    // freeRowFor spell out the same three codes, so a change here must be made there too.
    return c == kScaleService || c == kPrintServer || c == kModelSpecServer;
}
}  // namespace code

// Indicator bits of a sign-on.
namespace bit {
// Each value is a single bit, so they combine by addition: 32 + 128 = 160 asks for both the scale
// service and the print server.
inline constexpr int32_t kOneByCode = 1;
inline constexpr int32_t kOneByCodeSecond = 2;
inline constexpr int32_t kOneByFileName = 4;
inline constexpr int32_t kNeedsScaleService = 32;
inline constexpr int32_t kNoScaleSignal = 64;
inline constexpr int32_t kNeedsPrintServer = 128;
inline constexpr int32_t kHoldsNoHiddenServers = 256;
inline constexpr int32_t kNeedsModelSpecServer = 4096;
}  // namespace bit

// Signal codes.
namespace signal {
// Carried in MSGQITEM::SIGNALCODE.
inline constexpr int32_t kClose = 101;
inline constexpr int32_t kCloseHiddenServer = 102;
inline constexpr int32_t kShow = 201;
inline constexpr int32_t kMinimise = 202;
inline constexpr int32_t kHide = 203;
inline constexpr int32_t kShowInFront = 204;
inline constexpr int32_t kShowCentred = 205;
inline constexpr int32_t kShowBottomRight = 209;
inline constexpr int32_t kPing = 301;
inline constexpr int32_t kPingYes = 302;
inline constexpr int32_t kPingNo = 303;
inline constexpr int32_t kNewScaleReading = 401;
inline constexpr int32_t kTextWaiting = 901;
}  // namespace signal

}  // namespace qm::bridge
