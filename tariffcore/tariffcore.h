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

QM_EXTERN_C_BEGIN

/* ---- Library start-up and shut-down ---------------------------------------------------- */

/* ---- Rate cases: registry, selection by date, checks ------------------------------------ */

/* ---- Rating ----------------------------------------------------------------------------- */

/* ---- Rate tables: building, showing, printing ------------------------------------------- */

/* ---- Periodicals ------------------------------------------------------------------------ */

/* ---- Table handlers exported for hosts -------------------------------------------------- */

/* ---- Number helpers --------------------------------------------------------------------- */

/* Ounces to pounds, rounded half up at 4 decimals. A value too large for decimal rounding
   (about 1.4e11 ounces and above) comes back as ounces / 16 unrounded. */
QM_EXPORT double TARIFF_CONVERTOUNCESTOPOUNDS(double ounces);

/* Pounds to ounces, rounded half up at `precision` decimals (2 or 3; other values mean 3).
   With fixedValues not 0, the pound values of 0.5, 1.5, 2.5, 3.3, 3.5 and 4.5 ounces as
   TARIFF_CONVERTOUNCESTOPOUNDS gives them turn back into exactly those ounces. A value too
   large for decimal rounding comes back as pounds * 16 unrounded. */
QM_EXPORT double TARIFF_CONVERTPOUNDSTOOUNCES(double pounds, int32_t precision,
                                              uint8_t fixedValues);

QM_EXTERN_C_END
