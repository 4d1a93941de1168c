#pragma once
// libSwitchboard.so: the inter-program bridge. Programs sign on with their program code and
// main window, signal each other and exchange short texts, share the scale service's readings
// and record the suite's modules. All shared state lives in three named shared-memory
// segments of the user (program table, mailbox, scale area) guarded by two named locks; each
// process works on its own copy, copied in and out under the lock.
//
// Every export is a C function named after its exported name with ':' written as '_'
// (BRIDGE:SIGNON is BRIDGE_SIGNON). Argument types: LONG int32_t, ULONG uint32_t, SHORT
// int16_t, BYTE uint8_t, REAL double; groups by pointer (a null group is refused with the
// call's failure value); texts as NUL-terminated const char* (trailing blanks do not count);
// a call returning a STRING(n) takes a leading char* of n bytes that it fills blank-padded.
//
// No call shows a message or blocks its host: failures are results plus BRIDGE_LASTERROR,
// and the only waits are the locks' tries (10 clock ticks for the table, 3 for the scale
// area).
//
// Windows. A program's main window is a handle of the window port (platform/os). Sign-on
// opens an inbox for it (platform/os/window_inbox.hpp), through which other processes'
// signals arrive; the bridge then posts to the window, through the window port, the
// message whose number is the window event to raise: the designated event of the sign-on,
// or the window model's CloseWindow. A program links its window-model window to the handle
// (HeadlessWindows::setPostedReceiver posting each message number as the window's event),
// so signals reach it as ordinary events on its GUI thread, never inside a nested loop. The
// library and the program share one window port: the platform library's
// (libqm_platform.so), which both link.
//
//   GBS gbs{};                                 // cleared by the caller
//   gbs.VERSIONNO = 1; gbs.GROUPSIZE = 275; gbs.MYAPPLICATIONCODE = 1005;
//   gbs.MYCOMPLETEEXEPATH = programPath; gbs.MYMAINWINDOWHANDLE = mainWindow;
//   gbs.MYDESIGNATEDEVENT = 1024; gbs.MYBINARYINDICATORSA = 1 | 32 | 64;
//   if (BRIDGE_SIGNON(&gbs, 1) != 0) { /* 1: another instance runs */ }
//   ... on event 1024: MSG1 m; while (int32_t code = BRIDGE_GETNEXTSIGNAL(&m)) { ... }
//   BRIDGE_SIGNOFF();

#include <stddef.h>
#include <stdint.h>

#include "platform/runtime/export.hpp"

#ifdef __cplusplus
#include "common/scale_reading.h"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/packed_group.hpp"

static_assert(sizeof(double) == 8 && alignof(qm::rt::FixedText<5>) == 1);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the groups are little-endian");

QM_PACKED_BEGIN

// GBS: the sign-on group (version 1, 275 bytes).
struct GBS {
    static constexpr uint8_t kVersion = 1;
    static constexpr int32_t kSize = 275;
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    qm::rt::FixedText<250> MYCOMPLETEEXEPATH;
    int32_t MYAPPLICATIONCODE;
    int32_t MYMAINWINDOWHANDLE;
    int32_t MYDESIGNATEDEVENT;
    int32_t MYBINARYINDICATORSA;
    int32_t MYBINARYINDICATORSB;
};

// MSG1: a signal handed back by BRIDGE_GETNEXTSIGNAL (110 bytes).
struct MSG1 {
    static constexpr int32_t kSize = 110;
    int32_t SIGNALCODE;
    uint32_t SENDERBRIDGEHANDLE;
    qm::rt::FixedText<102> TEXTMESSAGE;
};

// MIG: a module record (version 1, 446 bytes).
struct MIG {
    static constexpr uint8_t kVersion = 1;
    static constexpr int32_t kSize = 446;
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    qm::rt::FixedText<60> MODULEFILENAME;
    qm::rt::FixedText<100> MODULEDESCRIPTION;
    qm::rt::FixedText<20> MODULEVERSION;
    int16_t MODULEBUILDNO;
    int32_t MODULEBUILDDATE;
    qm::rt::FixedText<255> MODULEFILEPATH;
};

// SCA: the shared scale area (1713 bytes), four readings for slots 1 to 4.
struct SCA {
    static constexpr int32_t kSize = 1713;
    int32_t DATESTAMP;
    int32_t TIMESTAMP;
    uint32_t SEQUENCENUMBER;
    int32_t STEELYARDSHWND;  // 0: no scale service publishes
    uint8_t NUMBEROFCONNECTEDSCALES;
    SCALEREADING SCALEREADINGS[4];
    int32_t GSRM_SPARE1;
    int32_t GSRM_SPARE2;
    int32_t GSRM_SPARE3;
    int32_t GSRM_SPARE4;
    int32_t GSRM_SPARE5;
    qm::rt::FixedText<200> GSRM_SPARE6;
};

// One row of the feedback snapshot (292 bytes).
struct FDBKROW {
    static constexpr int32_t kSize = 292;
    int32_t THISENTRYSINDEX;
    int32_t APPLICATIONCODE;
    qm::rt::FixedText<200> EXEDIRECTORY;
    qm::rt::FixedText<60> EXENAME;
    int32_t BINARYINDICATORSA;
    int32_t BINARYINDICATORSB;
    int32_t MAINWINDOWHANDLE;
    uint32_t BRIDGEHANDLE;
    int32_t SIGNONDATE;
    int32_t SIGNONTIME;
};

// FDBK: a snapshot of the program table (version 2, 11693 bytes, 40 rows).
struct FDBK {
    static constexpr uint8_t kVersion = 2;
    static constexpr int32_t kSize = 11693;
    static constexpr int32_t kMaxCount = 40;
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    int32_t GROUPMAXCOUNT;
    int32_t ACTUALCOUNT;
    FDBKROW FEEDBACK[40];
};

QM_PACKED_END

QM_GROUP_SIZE(GBS, GBS::kSize);
QM_GROUP_AT(GBS, VERSIONNO, 0, 1);
QM_GROUP_AT(GBS, GROUPSIZE, 1, 4);
QM_GROUP_AT(GBS, MYCOMPLETEEXEPATH, 5, 250);
QM_GROUP_AT(GBS, MYAPPLICATIONCODE, 255, 4);
QM_GROUP_AT(GBS, MYMAINWINDOWHANDLE, 259, 4);
QM_GROUP_AT(GBS, MYDESIGNATEDEVENT, 263, 4);
QM_GROUP_AT(GBS, MYBINARYINDICATORSA, 267, 4);
QM_GROUP_AT(GBS, MYBINARYINDICATORSB, 271, 4);

QM_GROUP_SIZE(MSG1, MSG1::kSize);
QM_GROUP_AT(MSG1, SIGNALCODE, 0, 4);
QM_GROUP_AT(MSG1, SENDERBRIDGEHANDLE, 4, 4);
QM_GROUP_AT(MSG1, TEXTMESSAGE, 8, 102);

QM_GROUP_SIZE(MIG, MIG::kSize);
QM_GROUP_AT(MIG, VERSIONNO, 0, 1);
QM_GROUP_AT(MIG, GROUPSIZE, 1, 4);
QM_GROUP_AT(MIG, MODULEFILENAME, 5, 60);
QM_GROUP_AT(MIG, MODULEDESCRIPTION, 65, 100);
QM_GROUP_AT(MIG, MODULEVERSION, 165, 20);
QM_GROUP_AT(MIG, MODULEBUILDNO, 185, 2);
QM_GROUP_AT(MIG, MODULEBUILDDATE, 187, 4);
QM_GROUP_AT(MIG, MODULEFILEPATH, 191, 255);

QM_GROUP_SIZE(SCA, SCA::kSize);
QM_GROUP_AT(SCA, DATESTAMP, 0, 4);
QM_GROUP_AT(SCA, TIMESTAMP, 4, 4);
QM_GROUP_AT(SCA, SEQUENCENUMBER, 8, 4);
QM_GROUP_AT(SCA, STEELYARDSHWND, 12, 4);
QM_GROUP_AT(SCA, NUMBEROFCONNECTEDSCALES, 16, 1);
QM_GROUP_AT(SCA, SCALEREADINGS, 17, 4 * 369);
QM_GROUP_AT(SCA, GSRM_SPARE1, 1493, 4);
QM_GROUP_AT(SCA, GSRM_SPARE6, 1513, 200);

QM_GROUP_SIZE(FDBKROW, FDBKROW::kSize);
QM_GROUP_AT(FDBKROW, EXEDIRECTORY, 8, 200);
QM_GROUP_AT(FDBKROW, EXENAME, 208, 60);
QM_GROUP_AT(FDBKROW, MAINWINDOWHANDLE, 276, 4);
QM_GROUP_AT(FDBKROW, SIGNONTIME, 288, 4);
QM_GROUP_SIZE(FDBK, FDBK::kSize);
QM_GROUP_AT(FDBK, GROUPMAXCOUNT, 5, 4);
QM_GROUP_AT(FDBK, ACTUALCOUNT, 9, 4);
QM_GROUP_AT(FDBK, FEEDBACK, 13, 40 * 292);

#else
typedef struct GBS GBS;
typedef struct MSG1 MSG1;
typedef struct MIG MIG;
typedef struct SCALEREADING SCALEREADING;
typedef struct SCA SCA;
typedef struct FDBK FDBK;
#endif

QM_EXTERN_C_BEGIN

/* ---- Library start-up and shut-down (12.101) ------------------------------------------- */

/* The bridge sets itself up when the library is loaded (its own module record included).
   A host calls SWITCHBOARD_INIT once before its main window opens (error and settings objects
   may be null) and SWITCHBOARD_KILL once after it closes; later calls do nothing, and neither
   changes anything a caller can see: the program's sign-on does the real work. */
QM_EXPORT void SWITCHBOARD_INIT(void* errorObject, void* settingsObject);
QM_EXPORT void SWITCHBOARD_KILL(void);

/* ---- Errors and the table snapshot (12.101) -------------------------------------------- */

/* The last error: 0 after success; 1 another instance, 2 to 4 a malformed sign-on group, 6 to
   10 a program table not initialised, from a later day, of a wrong version or size, or
   re-created since this process first saw it, 11 no free row, 106 table damaged, 107 mailbox
   damaged, 492 table lock not obtained, 493 a segment not created, 494 not mapped. */
QM_EXPORT int32_t BRIDGE_LASTERROR(void);
/* The system error taken right after the failing call on the 492 to 494 paths; 0 after a
   successful sign-on. */
QM_EXPORT int32_t BRIDGE_LASTWINAPIERROR(void);
/* The text of BRIDGE_LASTWINAPIERROR into out[1023], blank when it is 0. */
QM_EXPORT void BRIDGE_LASTWINAPIERRORMSG(char* out);
/* Fills the caller's snapshot (VERSIONNO 2, GROUPSIZE 11693, GROUPMAXCOUNT 40 set by the
   caller, else 0 and nothing touched) with the signed-on programs in row order: 1, or 0 when
   the table could not be read (BRIDGE_LASTERROR tells why). */
QM_EXPORT uint8_t BRIDGE_FEEDBACK(FDBK* feedback);

/* ---- Sign-on and sign-off (12.102) ----------------------------------------------------- */

/* Signs the program on from its main window's thread, once that window exists; returns
   BRIDGE_LASTERROR (0 on success). With bit 1, 2 or 4 of MYBINARYINDICATORSA a second
   instance (by code, or by program file name) whose window still lives is refused with 1;
   bringForward 1 first raises that instance's window. A row whose program has ended is freed
   and reused. After the sign-on the scale service (bit 32) and the maker's servers the
   program needs are started when their path is known, and a waiting launcher is told. */
QM_EXPORT int32_t BRIDGE_SIGNON(GBS* group, uint8_t bringForward);
/* Frees the program's row: 0, 492 (lock), 12 (never signed on to a table), 101 to 105 (own
   row damaged: nothing written, nobody told) or a refresh failure (6 to 10, 106). The scale
   service hears "ApplicationSigningOff <code>" or, from its last user, signal 102; the last
   program holding the hidden servers closes them with 102. */
QM_EXPORT int32_t BRIDGE_SIGNOFF(void);
/* The bridge handle of the last sign-on; 0 before the first. */
QM_EXPORT uint32_t BRIDGE_MYBRIDGEHANDLE(void);
/* 1 when the table could be read; *window (may be null) gets the main window of the program
   signed on with that code (bit 1, else bit 2), or 0 when none is. */
QM_EXPORT uint8_t BRIDGE_ISAPPLICATIONRUNNING(int32_t programCode, int32_t* window);
/* The same by program file name ("PIECETALLY", case ignored). */
QM_EXPORT uint8_t BRIDGE_ISCOMPONENTPROGRAMRUNNING(const char* programFileName, int32_t* window);

/* ---- Signals (12.103) ------------------------------------------------------------------ */

/* Called on the designated event: carries out window signals (201 to 209) itself, acts on a
   close request (101, 102: posts CloseWindow, sets the close flag, returns 0) and returns 401
   or 901 with *signal filled (901 with the text), or 0 when nothing is left. While signals
   remain after a 401 or 901 the designated event is posted again. */
QM_EXPORT int32_t BRIDGE_GETNEXTSIGNAL(MSG1* signal);
/* Posts a signal to the program signed on with that code: 1 when posted. Only 101, 102, 201 to
   209, 301 and 401 are sent; 101, 102, 203 and 401 never to the caller's own window. */
QM_EXPORT uint8_t BRIDGE_SIGNALTOAPPLICATION(int32_t programCode, int32_t signal);
/* The same, target found by program file name. */
QM_EXPORT uint8_t BRIDGE_SIGNALTOCOMPONENTPROGRAM(const char* programFileName, int32_t signal);
/* Whether BRIDGE_GETNEXTSIGNAL has taken a 101 / a 102 in this process; stays set. */
QM_EXPORT uint8_t BRIDGE_WASCLOSESIGNAL(void);
QM_EXPORT uint8_t BRIDGE_WASCLOSEHIDDENSERVERSIGNAL(void);
/* Shows the program signed on with that code (signal 201), else starts it from its installed
   path with the tail and " BridgeStartup=<own code>": 1 when signalled or started. */
QM_EXPORT uint8_t BRIDGE_RUNAPPLICATION(int32_t programCode, const char* commandTail);
/* The maker's background server: running when its mutex exists and it has published its
   window; *window (may be null) gets that window or 0. */
QM_EXPORT uint8_t BRIDGE_ISBGSRUNNING(int32_t* window);
/* Sends the server a ping (301): 1 when posted. Its answer (302 yes, 303 no) is taken by the
   window hook; answers are kept per process, as the hook runs on the inbox's own thread. */
QM_EXPORT uint8_t BRIDGE_PINGBGS(void);
/* 2 server not running, 3 no answer to the last ping yet, 1 answered (*answer, may be null,
   gets the answer). */
QM_EXPORT uint8_t BRIDGE_BGSPINGACKNOWLEDGED(uint8_t* answer);
/* Posts a signal other than 301 to the running server: 1 when posted. */
QM_EXPORT uint8_t BRIDGE_SIGNALTOBGS(int32_t signal);
/* Kept for callers; does nothing. */
QM_EXPORT void BRIDGE_RELAUNCHBGS(void);

/* ---- Scale area (12.104) --------------------------------------------------------------- */

/* The scale service publishes the whole area (a copy of the caller's group) under the scale
   lock; when the lock is not obtained the previous publication stays. Posts no signal. */
QM_EXPORT void BRIDGE_SERVER_UPLOADNEWSCALEINFO(const SCA* area);
/* Posts 401 to every signed-on client with bit 32 and without bit 64, from the process's copy
   of the table as last read. */
QM_EXPORT void SIGNALNEWSCALEREADING(void);
/* Copies the shared area into the process's copy; *present (may be null) gets 1 when a scale
   service publishes (STEELYARDSHWND not 0). out[100] is always blank. Lock not obtained:
   present 0, the copy kept. */
QM_EXPORT void BRIDGE_USER_DOWNLOADSCALEREADING(char* out, uint8_t* present);
/* From the process's copy: 1 and the slot's reading when slot n (1 to 4) holds a scale;
   otherwise 0 and the group cleared (numbers 0, texts blank). */
QM_EXPORT uint8_t BRIDGE_USER_GETSPECIFICSCALEREADING(uint8_t scaleNumber, SCALEREADING* reading);
/* The first slot holding a scale (0 when none) with its description, at most 40 characters
   ("#2: KN R358 -- Front desk", blank when none) blank-padded into description[length], and
   its maximum load (0.0 when none) into *maximum. Restarts the process's scan. */
QM_EXPORT uint8_t BRIDGE_USER_GETFIRSTAVAILABLESCALE(char* description, int32_t length,
                                                     double* maximum);
/* The next slot holding a scale after the last one found (0 for ever after the last, until
   the first-scale call), described as above but not cut at 40. */
QM_EXPORT uint8_t BRIDGE_USER_GETNEXTAVAILABLESCALE(char* description, int32_t length,
                                                    double* maximum);

/* ---- Module records (12.105) ----------------------------------------------------------- */

/* Every call takes a group with VERSIONNO 1 and GROUPSIZE 446; any other is refused with 0 and
   not filled. The list is QmkModules.Tps in the local shelf folder, one record per module
   file name (case counts); the bridge records itself whenever it is loaded. */
/* Records the module with the path from which this process loaded it (blank when it did
   not; the caller's MODULEFILEPATH is ignored): 1 for a valid group, also when the list
   cannot be written. */
QM_EXPORT uint8_t BRIDGE_SETEXTERNALMODULEINFO(MIG* module);
/* 1 and the stored record of the caller's MODULEFILENAME. */
QM_EXPORT uint8_t BRIDGE_GETEXTERNALMODULEINFO(MIG* module);
/* Walk the list in stored order, one record per call: 1 with the record, 0 after the last
   (and on every further call until the first call again). */
QM_EXPORT uint8_t BRIDGE_GETFIRSTEXTERNALMODULEINFO(MIG* module);
QM_EXPORT uint8_t BRIDGE_GETNEXTEXTERNALMODULEINFO(MIG* module);
/* The bridge's own record ("Switchboard202.Dll"). */
QM_EXPORT uint8_t BRIDGE_GETBRIDGEMODULEINFO(MIG* module);

/* ---- Texts (12.106) -------------------------------------------------------------------- */

/* Puts the text (cut to 102 characters) into the mailbox for the program signed on with that
   code and posts 901 to it: 1 when delivered. A full mailbox is tried 10 times, fetching the
   caller's own texts in between, then the text is lost (0). */
QM_EXPORT uint8_t BRIDGE_SENDTEXTTOAPPLICATION(int32_t programCode, const char* text);
/* The same, receiver found by program file name. */
QM_EXPORT uint8_t BRIDGE_SENDTEXTTOCOMPONENTPROGRAM(const char* programFileName, const char* text);

QM_EXTERN_C_END
