#pragma once
// libTariffCore.so: the rate engine's public interface for host programs.
//
// Every export is a C function named after its exported name with ':' written as '_'
// (TARIFF:COMPUTERATE is TARIFF_COMPUTERATE). Argument types: LONG int32_t, SHORT int16_t,
// BYTE uint8_t, REAL double; groups by pointer; texts as NUL-terminated const char*; a call
// returning a STRING(n) takes a leading char* of n bytes that it fills blank-padded.
// Add new declarations to the section they belong to.

#include <stdint.h>

#include "platform/runtime/export.hpp"

#ifdef __cplusplus
#include "tariffcore/rate_groups.h"
#else
typedef struct TYPRTQUERYDATA TYPRTQUERYDATA;
typedef struct TYPPERIODQUERYDATA TYPPERIODQUERYDATA;
typedef struct RATECASECHECK RATECASECHECK;
typedef struct SPECSVCRATETYP SPECSVCRATETYP;
typedef struct TYPSIMPSAMPQUERY TYPSIMPSAMPQUERY;
typedef struct TYPSIMPSAMPRESULT TYPSIMPSAMPRESULT;
#endif

QM_EXTERN_C_BEGIN

/* ---- Library start-up and shut-down ---------------------------------------------------- */

/* The engine starts when the library is loaded: it opens the tables of Schedula.Tps in the
   folder of the host program and can rate at once. A host calls TARIFFCORE_INIT once before
   its main window opens (with its error and settings objects; either may be null, which keeps
   the engine's own) and TARIFFCORE_KILL once after it closes; later calls of either do
   nothing. The error object, when given, is a qm::win::ErrorClass* (the rate table window
   enters and leaves its procedure name on it) and the settings object a
   qm::win::WindowSettings* (where the window keeps its place); the engine's own are an
   ErrorClass and TariffCore.ini in the settings folder. */
QM_EXPORT void TARIFFCORE_INIT(void* errorObject, void* settingsObject);
QM_EXPORT void TARIFFCORE_KILL(void);
/* Closes the rate tables and opens them again / closes them. */
QM_EXPORT void TARIFF_INITIALIZE(void);
QM_EXPORT void TARIFF_EPILOGUE(void);

/* ---- Rate cases: registry, selection by date, checks ------------------------------------ */

/* Selects the rate case in force on the date (a day number) as the calling thread's current
   rate case: 1, or 0 (and nothing changed) outside 26 January 2014 to 22 November 2023. */
QM_EXPORT uint8_t SETCURRRATECASE(int32_t date);
/* The calling thread's current rate case into out[7] ("RATE028"; seven blanks before its first
   selection). */
QM_EXPORT void GETCURRRATECASE(char* out);
/* Tries to select the date, then writes the current rate case into out[7]. */
QM_EXPORT void TARIFF_RATECASEFORDATE(char* out, int32_t date);
/* The effective date of a rate case identifier; an unknown one stops with "Unknown rate case
   ID = [...]" and gives 0. */
QM_EXPORT int32_t TARIFF_EFFECTIVEDATEOFRATECASE(const char* id);
/* The effective date of the newest rate case (10 July 2022). */
QM_EXPORT int32_t TARIFF_LATESTSUPPORTEDRATECASEDATE(void);
/* Compares the engine's newest rate case with the newest rows of the rate data file and fills
   the group; 1 when they agree. */
QM_EXPORT uint8_t TARIFF_CHECKRATECASE(RATECASECHECK* check);

/* ---- Rating ----------------------------------------------------------------------------- */

/* Rates one domestic piece. The caller clears the group, sets H_GROUPVERSIONCODE 6 and
   H_GROUPSIZE 1557 and fills the inputs; the result is 1 when it was rated and 0 when not, with
   the detail in H_COMPLETIONCODE (1 or a negative code) and H_ERRORDIAGNOSTIC. computeExtras 1
   prices the requested extra services even when the rating fails. */
QM_EXPORT uint8_t TARIFF_COMPUTERATE(TYPRTQUERYDATA* query, uint8_t computeExtras);

/* ---- Special services ------------------------------------------------------------------ */

/* TARIFF:SPECSVCRATE: the fee of one special service by its code or alias ("S05", "s5", "E")
   for a mailing date of RATE022 or a later rate case (I_MAILINGDATE 0 means today, written back). The
   caller clears the group (blank texts, zero numbers) and fills the inputs; the call fills
   O_FEE, O_SERVICENAME, O_RESULT and, where there is something to say, O_MESSAGE, writes the
   normalised code back and returns O_RESULT: 1 when a fee was given (a fee of 0 counts only for
   hazardous material, perishables and USPS Tracking), 0 when not. A date that selects no rate
   case of these gives "Unsupported rate case". Any thread may call; the rate case of the date
   becomes the calling thread's current one. Insurance of 75.00 on 03-01-2023 ("S05", I_VALUE
   "75") gives 3.35 "Insurance". */
QM_EXPORT uint8_t TARIFF_SPECSVCRATE(SPECSVCRATETYP* service);

/* ---- Simple Samples ----------------------------------------------------------------------- */

/* Prices one Simple Samples mailing under the rate case of its date, which becomes the calling
   thread's current rate case. The query is read as querySize bytes (a shorter group counts as
   blank-filled to 16 bytes); the 282-byte result is written into resultSize bytes, cut or
   blank-filled. 1 when priced (NSTATUSCODE 0); else 0 with NSTATUSCODE 1 (volume), 2 (rate
   type), 4 (piece size), 8 (preparation), 16 (entry), 10 (no rate case for the date, with
   "Not supported in selected rate") or the file error of the postage read. Null groups: 0,
   nothing written. */
QM_EXPORT uint8_t TARIFF_COMPUTESIMPLESAMPLES(const TYPSIMPSAMPQUERY* query, int32_t querySize,
                                              TYPSIMPSAMPRESULT* result, int32_t resultSize);
/* The Simple Samples postage of a volume band and the handling fee of an entry key (100 to 107)
   for a date: kind "T" Targeted or "E" EveryDoor, category "C" Commercial or "N" NonProfit
   (either case), piece size 1 Small or 2 Large, preparation 11 to 14. 0 with both amounts
   written (a code without a column gives 0.0; an entry key without a row a fee of 0.0); else
   10 for a date outside every rate case or the file error of a read, and neither amount
   written. */
QM_EXPORT int32_t GET01SIMPSAMPPOSTAGE(int32_t date, const char* kind, const char* category,
                                       int16_t pieceSize, int16_t entryKey, int16_t preparation,
                                       int32_t band, double* handlingFee, double* postage);

/* ---- Rate tables: building, showing, printing ------------------------------------------- */

/* The rows of a rate table travel in the caller's queue: a qm::rt::Queue<RTTBL_QUEUE> that the
   caller creates and registers with the runtime's queue registry (qm::rt::RegisteredQueue),
   and whose handle it passes, in O_RATETBLQUEUEREF and as queueRef below. The caller owns and
   disposes of the queue; these calls only fill and read it. They run on the calling thread.
   The registry is the platform library's (libqm_platform.so), one per process, which the
   host links as the engine does.

     qm::rt::RegisteredQueue<RTTBL_QUEUE> rows;
     TARIFF_COMPUTERATE(&q, 0);
     q.O_RATETBLQUEUEREF = rows.handle();  q.O_RATETBLQUEUETYPE = 380;
     if (TARIFF_MAKERTTBLQUEUE(&q))
         TARIFF_SHOWRATETABLE(rows.handle(), q.O_RATETBLQUEUETYPE, title-of(q.O_RATETBLDISPLAYNAME));
*/

/* Fills the queue of O_RATETBLQUEUEREF with the rows of the rate table that priced the query's
   last rating (TARIFF_COMPUTERATE on the same group), read for the rate case in force on
   H_EFFECTIVEDATE; sets O_RATETBLQUEUETYPE (the table kind, 380 .. 417) and
   O_RATETBLDISPLAYNAME (the title). The queue is emptied first, so a second call leaves only
   its own rows. 1 with H_COMPLETIONCODE 1 when the queue was filled (it may be empty: kind 380
   and the title "Rate Table Display" for a designator and preparation that have no table);
   else 0 with H_COMPLETIONCODE -1 (version or size), -2 (no rate case on the date), -17 (a
   designator without a table: the "Unsupported Rate" box names O_DESCRIPTION; a designator of
   0 or a multiple of 100 leaves the queue untouched) or 0 (a row could not be added: the box
   says so and the rows added before stay). A reference that names no queue is reported in a
   box and gives 0 with H_COMPLETIONCODE unchanged. A null group gives 0. */
QM_EXPORT uint8_t TARIFF_MAKERTTBLQUEUE(TYPRTQUERYDATA* query);

/* The rate table window (caption "Rate Table"): the title without trailing blanks above the
   queue's rows in the layout of the kind, with a button that prints the table
   (TARIFF_PRINTRATETABLE). Modal: returns when the user has closed the window; always 0. The
   rows are read in place and never changed. The window's place is kept in TariffCore.ini
   under [Tariff:ShowRateTable]. A kind outside 380 .. 417 shows the rows without a column
   layout. A reference that names no queue is reported in a box and opens no window. */
QM_EXPORT uint8_t TARIFF_SHOWRATETABLE(uint32_t queueRef, int32_t kind, const char* title);

/* Prints the table in one job: portrait (50 lines a page) or landscape (39) by kind, the title
   and the headings of the kind on every page, "Printed on <weekday>, <month> <day>, <year>, at
   <time> from TariffDesk" at the foot. The job goes to the process's printer: the host's
   (qm::report::setPrinter; a Qt program installs qm::report::QtPrinter, which writes a PDF
   file into the user's documents folder and says where when no printer is set up), else a
   recording printer that traces. 1, also for a kind outside 380 .. 417, which prints nothing;
   0 only for a reference that names no queue (reported in a box). */
QM_EXPORT uint8_t TARIFF_PRINTRATETABLE(uint32_t queueRef, int32_t kind, const char* title);

/* ---- Periodicals ------------------------------------------------------------------------ */

/* Rates one line of a Periodicals mailing (mail class 217 outside-county pieces and pounds, 218
   in-county pieces, 219 bundles, 220 containers) for mailing dates from 10 April 2016 on. The
   caller clears the group, sets H_GROUPVERSIONCODE 1 and H_GROUPSIZE 1033, fills the inputs and
   passes the group's size (1033). The result is 1 when the line was priced: O_PERPIECERATE,
   O_PERPOUNDRATE and the rate case's constants are filled (bit 1 or 2 of O_STATUSINDICATORSA:
   no piece or pound price), and H_COMPLETIONCODE keeps the caller's value (a negative one is
   cleared to 0). 0 when not, with H_COMPLETIONCODE -1 (group), -2 (date), -4 (price type), -6,
   -8, -10, -12, -14, -16 (class, piece, preparation, sort, entry, zone) or -18 (rate table, the
   reason in H_ERRORDIAGNOSTIC). */
QM_EXPORT uint8_t TARIFF_COMPUTEPERIODICALS(TYPPERIODQUERYDATA* query, int32_t size);

/* ---- Table handlers exported for hosts -------------------------------------------------- */

/* HANDLER::PARCELSELECT:CUBIC: the Parcel Select Ground cubic price (designator 518) of a rate
   query whose O_RATECASEUSED, W_TABLELOOKUPVALUE (the cubic tier, rounded half up at two
   decimals for the key) and I_ZONE are set: 1 with the price in O_PERPIECERATE (0.0 sets bit 1
   of O_STATUSINDICATORSA), or 0 with H_COMPLETIONCODE -17 (another designator), -16 (a zone
   outside 0 to 9) or -18 (no row; H_ERRORDIAGNOSTIC tells why). */
QM_EXPORT uint8_t HANDLER__PARCELSELECT_CUBIC(TYPRTQUERYDATA* query);

/* ---- Number helpers --------------------------------------------------------------------- */

/* Ounces to pounds, rounded half up at 4 decimals. A value too large for decimal rounding
   (1.6e11 ounces and above) comes back as ounces / 16 unrounded. */
QM_EXPORT double TARIFF_CONVERTOUNCESTOPOUNDS(double ounces);

/* Pounds to ounces, rounded half up at `precision` decimals (2 or 3; other values mean 3).
   With fixedValues not 0, the pound values of 0.5, 1.5, 2.5, 3.3, 3.5 and 4.5 ounces as
   TARIFF_CONVERTOUNCESTOPOUNDS gives them turn back into exactly those ounces. A value too
   large for decimal rounding comes back as pounds * 16 unrounded. */
QM_EXPORT double TARIFF_CONVERTPOUNDSTOOUNCES(double pounds, int32_t precision,
                                              uint8_t fixedValues);

QM_EXTERN_C_END
