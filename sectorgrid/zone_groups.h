#pragma once
// The groups that cross the boundary of libSectorGrid.so: the zone query, the set ids of a
// date, the library information and one row of a zone chart. Each is a packed little-endian
// layout read by offset by separately built programs, so every field, offset and size below is
// part of the binary interface and checked by the compiler. STRING(n) fields are space-padded
// qm::rt::FixedText<n> (never NUL-terminated). None of them carries a version or size field.

#include <cstddef>
#include <cstdint>

#include "platform/runtime/fixed_text.hpp"

#pragma pack(push, 1)

// TYPZCQUERY: one zone computation (482 bytes). The caller clears it and fills the inputs.
struct TYPZCQUERY {
    int32_t EFFECTIVEDATE;          // in: mailing date (day number)
    qm::rt::FixedText<5> FROMZIP5;  // in: origin ZIP Code as typed
    qm::rt::FixedText<5> TOZIP5;    // in: destination ZIP Code as typed
    uint8_t USPSEXCEPTIONFLAG;      // in: 1 mail type "01" exceptions, 0 NDC eligibility
    uint8_t ISSUCCESSFUL;           // out: 1 success, 0 failure
    qm::rt::FixedText<256> FAILUREMSG;
    int32_t PUBLICATIONDATE;  // out: start of the publication in force, 0 none
    uint8_t HAVELEGALFROMZIP;
    uint8_t HAVELEGALTOZIP;
    int16_t ZONE;                   // out, on success only
    uint8_t NDCDISCELIGIBLE;        // out, on success only
    uint8_t HASEXCEPTIONINDICATOR;  // out, on success only: matrix indicator 0 to 5
    qm::rt::FixedText<100> FROMSCFNAME;
    qm::rt::FixedText<100> TOSCFNAME;
};

// TYPSETID: the publication in force on a date (20 bytes).
struct TYPSETID {
    int32_t EFFECTIVEDATE;  // in
    int32_t PUBLICATIONDATE;
    int32_t LZCID;   // matrix set
    int32_t LEXID;   // exception set
    int32_t LSCFID;  // name set
};

// ZCINFOTYP: what the library holds (94 bytes).
struct ZCINFOTYP {
    int32_t PUBLICATIONDATEHIGH;
    int32_t PUBLICATIONDATELOW;
    int32_t EXCEPTIONS;
    qm::rt::FixedText<20> ZCDLLVERSION;
    qm::rt::FixedText<12> ZCCOMPILEDATE;
    qm::rt::FixedText<50> ERRORDIAGSTRING;
};

// One row of a zone chart queue (168 bytes): four columns of a cell text and a zone text.
struct ZCCHARTROW {
    qm::rt::FixedText<40> ZIP1;
    qm::rt::FixedText<2> ZONE1;
    qm::rt::FixedText<40> ZIP2;
    qm::rt::FixedText<2> ZONE2;
    qm::rt::FixedText<40> ZIP3;
    qm::rt::FixedText<2> ZONE3;
    qm::rt::FixedText<40> ZIP4;
    qm::rt::FixedText<2> ZONE4;
};

#pragma pack(pop)

static_assert(sizeof(TYPZCQUERY) == 482);
static_assert(offsetof(TYPZCQUERY, FROMZIP5) == 4);
static_assert(offsetof(TYPZCQUERY, ISSUCCESSFUL) == 15);
static_assert(offsetof(TYPZCQUERY, FAILUREMSG) == 16);
static_assert(offsetof(TYPZCQUERY, PUBLICATIONDATE) == 272);
static_assert(offsetof(TYPZCQUERY, ZONE) == 278);
static_assert(offsetof(TYPZCQUERY, HASEXCEPTIONINDICATOR) == 281);
static_assert(offsetof(TYPZCQUERY, FROMSCFNAME) == 282);
static_assert(offsetof(TYPZCQUERY, TOSCFNAME) == 382);

static_assert(sizeof(TYPSETID) == 20);
static_assert(offsetof(TYPSETID, LSCFID) == 16);

static_assert(sizeof(ZCINFOTYP) == 94);
static_assert(offsetof(ZCINFOTYP, ZCDLLVERSION) == 12);
static_assert(offsetof(ZCINFOTYP, ZCCOMPILEDATE) == 32);
static_assert(offsetof(ZCINFOTYP, ERRORDIAGSTRING) == 44);

static_assert(sizeof(ZCCHARTROW) == 168);
static_assert(offsetof(ZCCHARTROW, ZIP2) == 42);
static_assert(offsetof(ZCCHARTROW, ZONE4) == 166);
