#pragma once
// The groups that cross the boundary of libSectorGrid.so: the zone query, the set ids of a
// date, the library information and one row of a zone chart. Each is a packed little-endian
// layout read by offset by separately built programs, so every field, offset and size below is
// part of the binary interface and checked by the compiler. STRING(n) fields are space-padded
// qm::rt::FixedText<n> (never NUL-terminated). None of them carries a version or size field.

#include <cstddef>
#include <cstdint>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/packed_group.hpp"

QM_PACKED_BEGIN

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

QM_PACKED_END

QM_GROUP_SIZE(TYPZCQUERY, 482);
QM_GROUP_AT(TYPZCQUERY, EFFECTIVEDATE, 0, 4);
QM_GROUP_AT(TYPZCQUERY, FROMZIP5, 4, 5);
QM_GROUP_AT(TYPZCQUERY, TOZIP5, 9, 5);
QM_GROUP_AT(TYPZCQUERY, USPSEXCEPTIONFLAG, 14, 1);
QM_GROUP_AT(TYPZCQUERY, ISSUCCESSFUL, 15, 1);
QM_GROUP_AT(TYPZCQUERY, FAILUREMSG, 16, 256);
QM_GROUP_AT(TYPZCQUERY, PUBLICATIONDATE, 272, 4);
QM_GROUP_AT(TYPZCQUERY, HAVELEGALFROMZIP, 276, 1);
QM_GROUP_AT(TYPZCQUERY, HAVELEGALTOZIP, 277, 1);
QM_GROUP_AT(TYPZCQUERY, ZONE, 278, 2);
QM_GROUP_AT(TYPZCQUERY, NDCDISCELIGIBLE, 280, 1);
QM_GROUP_AT(TYPZCQUERY, HASEXCEPTIONINDICATOR, 281, 1);
QM_GROUP_AT(TYPZCQUERY, FROMSCFNAME, 282, 100);
QM_GROUP_AT(TYPZCQUERY, TOSCFNAME, 382, 100);

QM_GROUP_SIZE(TYPSETID, 20);
QM_GROUP_AT(TYPSETID, EFFECTIVEDATE, 0, 4);
QM_GROUP_AT(TYPSETID, PUBLICATIONDATE, 4, 4);
QM_GROUP_AT(TYPSETID, LZCID, 8, 4);
QM_GROUP_AT(TYPSETID, LEXID, 12, 4);
QM_GROUP_AT(TYPSETID, LSCFID, 16, 4);

QM_GROUP_SIZE(ZCINFOTYP, 94);
QM_GROUP_AT(ZCINFOTYP, PUBLICATIONDATEHIGH, 0, 4);
QM_GROUP_AT(ZCINFOTYP, PUBLICATIONDATELOW, 4, 4);
QM_GROUP_AT(ZCINFOTYP, EXCEPTIONS, 8, 4);
QM_GROUP_AT(ZCINFOTYP, ZCDLLVERSION, 12, 20);
QM_GROUP_AT(ZCINFOTYP, ZCCOMPILEDATE, 32, 12);
QM_GROUP_AT(ZCINFOTYP, ERRORDIAGSTRING, 44, 50);

QM_GROUP_SIZE(ZCCHARTROW, 168);
QM_GROUP_AT(ZCCHARTROW, ZIP1, 0, 40);
QM_GROUP_AT(ZCCHARTROW, ZONE1, 40, 2);
QM_GROUP_AT(ZCCHARTROW, ZIP2, 42, 40);
QM_GROUP_AT(ZCCHARTROW, ZONE2, 82, 2);
QM_GROUP_AT(ZCCHARTROW, ZIP3, 84, 40);
QM_GROUP_AT(ZCCHARTROW, ZONE3, 124, 2);
QM_GROUP_AT(ZCCHARTROW, ZIP4, 126, 40);
QM_GROUP_AT(ZCCHARTROW, ZONE4, 166, 2);
