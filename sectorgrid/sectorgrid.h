#pragma once
/* libSectorGrid.so: the zone chart library's public interface for host programs.

   Every export is a C function named after its exported name with ':' written as '_'
   (ZC:COMPUTEZONE is ZC_COMPUTEZONE). Argument types: LONG int32_t, BYTE uint8_t; groups by
   pointer; texts as NUL-terminated const char*. A null group pointer gives the call's failure
   result and is never dereferenced.

   The library opens ZoneChart.tps (beside the host program, else in the program folder of
   product 3 of the install settings) and loads ZcExceptions.txt from the same folder when it
   is loaded, so every call works at once; its trace lines go to the debugger output stream.

     TYPZCQUERY q;                      // cleared: numbers 0, texts blank
     q.EFFECTIVEDATE = date; q.FROMZIP5 = "60601"; q.TOZIP5 = "90210";
     if (ZC_COMPUTEZONE(&q)) { use(q.ZONE); } else { show(q.FAILUREMSG); } */

#include <stdint.h>

#include "platform/runtime/export.hpp"

#ifdef __cplusplus
#include "sectorgrid/zone_groups.h"
#else
typedef struct TYPZCQUERY TYPZCQUERY;
typedef struct TYPSETID TYPSETID;
typedef struct ZCINFOTYP ZCINFOTYP;
#endif

QM_EXTERN_C_BEGIN

/* ---- Library start-up and shut-down ---------------------------------------------------- */

/* The first call adopts the host's error object (qm::win::ErrorClass) and settings object
   (qm::win::WindowSettings), each when not null, for the zone chart window; later calls do
   nothing. SECTORGRID_KILL only records the call: the tables stay open until unload. */
QM_EXPORT void SECTORGRID_INIT(void* errorObject, void* settingsObject);
QM_EXPORT void SECTORGRID_KILL(void);
/* Kept for the callers that make them; they do nothing. */
QM_EXPORT void ZC_INITIALIZE(void);
QM_EXPORT void ZC_EPILOGUE(void);
QM_EXPORT void ZC_LOADQUEUESFROMTPS(void);
/* Reads the exceptions file again, replacing every loaded exception: 0 on success, 1 when the
   file cannot be read or has no lines (nothing is loaded then). */
QM_EXPORT uint8_t ZC_LOADQUEUEFROMTEXT(void);
/* Closes the zone tables and forgets the exceptions; computations fail with status -3 from
   then on. */
QM_EXPORT void ZC_CLOSEZCFILES(void);

/* ---- Zone computation ------------------------------------------------------------------ */

/* The zone between FROMZIP5 and TOZIP5 on EFFECTIVEDATE: 1 with ZONE, NDCDISCELIGIBLE and
   HASEXCEPTIONINDICATOR filled, or 0 with FAILUREMSG "ZC Err #n: ..." (those three fields are
   then left as the caller set them). Names, legal flags and the publication date are filled
   either way. Mailing dates before 1 August 2019 fail with status -9. */
QM_EXPORT uint8_t ZC_COMPUTEZONE(TYPZCQUERY* query);

/* ---- Publications and library information ---------------------------------------------- */

/* The set ids and start of the publication in force on EFFECTIVEDATE: 1, or 0 with the
   outputs untouched when none is in force. */
QM_EXPORT uint8_t ZC_GETSETID(TYPSETID* setId);
/* The start of the publication in force on the date, or 0. */
QM_EXPORT int32_t ZC_PUBLICATIONDATE(int32_t date);
/* Version, build date, publication range and exception count: 1 when the matrix table is
   usable and at least one exception is loaded, else 0 with the reason in ERRORDIAGSTRING. */
QM_EXPORT uint8_t ZC_GETZONECHARTINFO(ZCINFOTYP* info);

/* ---- Zone charts ----------------------------------------------------------------------- */

/* Builds the chart of the origin ZIP Code (a number: 5401 is 05401) on the date into the
   queue whose handle is chartQueue (a qm::rt::Queue<ZCCHARTROW> registered with
   qm::rt::registerQueue; emptied first) and writes "054 -- <area name>" into header[headerSize]
   (blank-padded): 1, or 0 with an empty queue and a blank header when the ZIP Code is not a
   legal origin or the handle names no chart queue. */
QM_EXPORT uint8_t ZC_MAKECHART(int32_t date, int32_t zipCode, char* header, int32_t headerSize,
                               int32_t chartQueue);
/* Opens the zone chart window of the origin ZIP Code on the date and returns when the user
   has closed it; callerName is printed in the footer of the printed chart. */
QM_EXPORT void ZC_SHOWZONECHART(int32_t date, const char* callerName, int32_t zipCode);

QM_EXTERN_C_END
