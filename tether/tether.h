/* libTether.so: the identity library. A host program (the shells and their launchers) hands
 * it its name, version, build number, build date and product number once at start-up; from
 * then on the library answers those questions, keeps the installation's customer information
 * file with its window, shows the About box and the new-version notice.
 *
 * Every export is a C function named after its exported name with ':' written as '_'
 * (APPINFO:INITIALIZE is APPINFO_INITIALIZE). A call whose result is a STRING(n) takes a
 * leading `char* out` of n bytes and fills it space-padded. Groups are packed, owned by the
 * caller and passed by address; where the library must know how many bytes the caller's group
 * holds, the length follows the group.
 *
 * Order of calls: TETHER_INIT after the host made its error and settings objects (either may
 * be null); APPINFO_INITIALIZE before the main window opens; getters, windows and checks
 * afterwards; TETHER_KILL after the main window closed. All calls belong to the host's main
 * (GUI) thread; the library state is not locked.
 *
 *   PIG pig{};                     // name, version, build number and date
 *   ASG asg{};
 *   asg.VERSIONNO = 4; asg.GROUPSIZE = 384; asg.PROGRAMCLASSNUMBER = 5;
 *   asg.PROGGRPREF = qm::rt::registerQueue(&pig);  // released by the host at its end
 *   asg.PROGGRPSIZE = sizeof(PIG);
 *   uint8_t fatal = 0;
 *   if (APPINFO_INITIALIZE(&asg, sizeof asg, &fatal) == 0 && fatal) { ...cannot go on... }
 */
#ifndef TETHER_TETHER_H
#define TETHER_TETHER_H

#include <stdint.h>

#include "platform/runtime/export.hpp"

#ifdef __cplusplus
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/packed_group.hpp"

QM_PACKED_BEGIN

/* PIG: the host's program information (126 bytes), copied at APPINFO_INITIALIZE. */
struct PIG {
    static constexpr int32_t kSize = 126;
    qm::rt::FixedText<100> PROGNAME;
    qm::rt::FixedText<20> PROGVERSION; /* major, minor and release: 3.02.05 */
    int16_t PROGBUILDNO;
    int32_t PROGBUILDDATE; /* day number */
};

/* ASG: the start-up group, version 4 (384 bytes) or the older version 3 (376 bytes, without
 * the two callbacks). A reference field holds a handle of the runtime's process-wide registry
 * (platform/runtime/queue.hpp), never an address: PROGGRPREF names the host's PIG, registered
 * as a PIG; CALLBACKMOREABOUTBOX names an APPINFOMOREABOUT, CALLBACKLICENSEPDFPATH an
 * APPINFOLICENSEPATH; 0 names none. */
struct ASG {
    static constexpr uint8_t kVersion = 4;
    static constexpr int32_t kSize = 384;
    static constexpr uint8_t kOldVersion = 3;
    static constexpr int32_t kOldSize = 376;
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    qm::rt::FixedText<40> PROGIDTOKEN; /* not read; hosts leave it blank */
    int16_t PROGRAMCLASSNUMBER;        /* the product number: only its low byte counts */
    char RESERVED1[50];
    int32_t PROGGRPREF;  /* the PIG's registry handle */
    int32_t PROGGRPTYPE; /* not read */
    int32_t PROGGRPSIZE; /* bytes of the host's PIG (126) */
    int32_t RESERVED2;   /* 0 */
    int32_t RESERVED3;   /* 0 */
    int32_t RESERVED4;
    char RESERVED5[255];
    int32_t CALLBACKMOREABOUTBOX;   /* version 4 only */
    int32_t CALLBACKLICENSEPDFPATH; /* version 4 only */
};

/* GCI: the customer details (569 bytes), filled by APPINFO_GETCUSTOMERINFODETAILS. */
struct GCI {
    static constexpr int32_t kSize = 569;
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    qm::rt::FixedText<40> COMPANY;
    qm::rt::FixedText<40> ADD1;
    qm::rt::FixedText<40> ADD2;
    qm::rt::FixedText<30> CITY;
    qm::rt::FixedText<20> STATE;
    qm::rt::FixedText<14> ZIP;
    uint8_t ISFOREIGNCOUNTRY;
    qm::rt::FixedText<20> FOREIGNCOUNTRY;
    uint8_t USPSFACILITY;
    uint8_t HAVENODUNSNO;
    qm::rt::FixedText<9> DANDBNO;
    int32_t BINARYFLAGS;
    qm::rt::FixedText<40> CONTACT;
    qm::rt::FixedText<20> PHONE;
    qm::rt::FixedText<10> EXTENSION;
    qm::rt::FixedText<20> FAX;
    qm::rt::FixedText<50> EMAILADDRESS;
    qm::rt::FixedText<40> PURCHASECONTACT;
    qm::rt::FixedText<20> PURCHASEPHONE;
    qm::rt::FixedText<10> PURCHASEEXTENSION;
    qm::rt::FixedText<20> PURCHASEFAX;
    qm::rt::FixedText<50> PURCHASEEMAILADDRESS;
    qm::rt::FixedText<40> POSTMASTERCONTACT;
    qm::rt::FixedText<14> POSTMASTERPHONE;
    qm::rt::FixedText<10> POSTMASTEREXTENSION;
};

/* GRPDOWNLOADEDVERSIONTYPE: the newest version of the host's product (version 1, 162
 * bytes), filled by APPINFO_DOWNLOADEDVERSIONINFO. */
struct GRPDOWNLOADEDVERSIONTYPE {
    static constexpr uint8_t kVersion = 1;
    static constexpr int32_t kSize = 162;
    uint8_t VERSIONNO;
    int32_t GROUPSIZE;
    qm::rt::FixedText<14> LATESTVERSION;
    int32_t VERSIONEFFECTIVEDATE;
    qm::rt::FixedText<120> PRODUCTWEBPAGEURL;
    int32_t DATETHISWASDOWNLOADED;
    qm::rt::FixedText<14> THISVERSION;
    uint8_t ISSUPERSEDED; /* 0 not newer; 1 build, 2 release, 3 minor, 4 major */
};

QM_PACKED_END

/* The About box's host callbacks, registered by the host and named in ASG by handle. The
 * licence path is written space-padded into 255 bytes. */
struct APPINFOMOREABOUT {
    void (*call)(int32_t action);
};
struct APPINFOLICENSEPATH {
    void (*call)(char* out255);
};

QM_GROUP_SIZE(PIG, PIG::kSize);
QM_GROUP_AT(PIG, PROGNAME, 0, 100);
QM_GROUP_AT(PIG, PROGVERSION, 100, 20);
QM_GROUP_AT(PIG, PROGBUILDNO, 120, 2);
QM_GROUP_AT(PIG, PROGBUILDDATE, 122, 4);

QM_GROUP_SIZE(ASG, ASG::kSize);
QM_GROUP_AT(ASG, VERSIONNO, 0, 1);
QM_GROUP_AT(ASG, GROUPSIZE, 1, 4);
QM_GROUP_AT(ASG, PROGIDTOKEN, 5, 40);
QM_GROUP_AT(ASG, PROGRAMCLASSNUMBER, 45, 2);
QM_GROUP_AT(ASG, PROGGRPREF, 97, 4);
QM_GROUP_AT(ASG, PROGGRPTYPE, 101, 4);
QM_GROUP_AT(ASG, PROGGRPSIZE, 105, 4);
QM_GROUP_AT(ASG, RESERVED5, 121, 255);
QM_GROUP_AT(ASG, CALLBACKMOREABOUTBOX, 376, 4);
QM_GROUP_AT(ASG, CALLBACKLICENSEPDFPATH, 380, 4);

QM_GROUP_SIZE(GCI, GCI::kSize);
QM_GROUP_AT(GCI, VERSIONNO, 0, 1);
QM_GROUP_AT(GCI, GROUPSIZE, 1, 4);
QM_GROUP_AT(GCI, COMPANY, 5, 40);
QM_GROUP_AT(GCI, STATE, 155, 20);
QM_GROUP_AT(GCI, ZIP, 175, 14);
QM_GROUP_AT(GCI, ISFOREIGNCOUNTRY, 189, 1);
QM_GROUP_AT(GCI, FOREIGNCOUNTRY, 190, 20);
QM_GROUP_AT(GCI, USPSFACILITY, 210, 1);
QM_GROUP_AT(GCI, DANDBNO, 212, 9);
QM_GROUP_AT(GCI, BINARYFLAGS, 221, 4);
QM_GROUP_AT(GCI, CONTACT, 225, 40);
QM_GROUP_AT(GCI, EMAILADDRESS, 315, 50);
QM_GROUP_AT(GCI, PURCHASECONTACT, 365, 40);
QM_GROUP_AT(GCI, PURCHASEEMAILADDRESS, 455, 50);
QM_GROUP_AT(GCI, POSTMASTERCONTACT, 505, 40);
QM_GROUP_AT(GCI, POSTMASTERPHONE, 545, 14);
QM_GROUP_AT(GCI, POSTMASTEREXTENSION, 559, 10);

QM_GROUP_SIZE(GRPDOWNLOADEDVERSIONTYPE, GRPDOWNLOADEDVERSIONTYPE::kSize);
QM_GROUP_AT(GRPDOWNLOADEDVERSIONTYPE, VERSIONNO, 0, 1);
QM_GROUP_AT(GRPDOWNLOADEDVERSIONTYPE, GROUPSIZE, 1, 4);
QM_GROUP_AT(GRPDOWNLOADEDVERSIONTYPE, LATESTVERSION, 5, 14);
QM_GROUP_AT(GRPDOWNLOADEDVERSIONTYPE, VERSIONEFFECTIVEDATE, 19, 4);
QM_GROUP_AT(GRPDOWNLOADEDVERSIONTYPE, PRODUCTWEBPAGEURL, 23, 120);
QM_GROUP_AT(GRPDOWNLOADEDVERSIONTYPE, DATETHISWASDOWNLOADED, 143, 4);
QM_GROUP_AT(GRPDOWNLOADEDVERSIONTYPE, THISVERSION, 147, 14);
QM_GROUP_AT(GRPDOWNLOADEDVERSIONTYPE, ISSUPERSEDED, 161, 1);
#endif

QM_EXTERN_C_BEGIN

#ifdef __cplusplus
typedef struct PIG PIG;
typedef struct ASG ASG;
typedef struct GCI GCI;
typedef struct GRPDOWNLOADEDVERSIONTYPE GRPDOWNLOADEDVERSIONTYPE;
#endif

/* ---- Start and stop, identity ------------------------------------------------------------ */

/* First call only: keeps the non-null objects, then starts the bridge and the XML library with
 * them. Later calls (also after TETHER_KILL) do nothing. */
QM_EXPORT void TETHER_INIT(void* errorObject, void* settingsObject);
/* First call only: stops the bridge and the XML library. */
QM_EXPORT void TETHER_KILL(void);

/* Takes the host's identity from the start-up group (length: the bytes the caller's group
 * holds) and opens the customer information file. *fatal := 1 and 0 when there is no shelf
 * folder or the group is neither version 4 of 384 bytes nor version 3 of 376 bytes (the
 * identity is then left as it was); otherwise *fatal := 0 and the result is that of
 * APPINFO_OPENCUSTOMERINFO. It also reads the version control file and shows the new-version
 * notice when that is due. */
QM_EXPORT uint8_t APPINFO_INITIALIZE(const void* asg, int32_t length, uint8_t* fatal);

/* Blanks and zeros before APPINFO_INITIALIZE. */
QM_EXPORT void APPINFO_GETAPPLICATIONNAME(char* out100);
QM_EXPORT void APPINFO_GETAPPLICATIONVERSION(char* out20);
/* The build number in two digits with a leading zero ("09"); more digits when it has more. */
QM_EXPORT void APPINFO_GETAPPLICATIONBUILDNO(char* out6);
QM_EXPORT int32_t APPINFO_GETAPPLICATIONBUILDDATE(void);
QM_EXPORT void APPINFO_GETAPPLICATIONDISPLAYNAME(char* out200);
QM_EXPORT void APPINFO_SETAPPLICATIONDISPLAYNAME(const char* name);
QM_EXPORT uint8_t APPINFO_ISWINDOWSNT(void);
/* "3.02.05.09", with flag 0 followed by " Compiled 6/23/22" (the build date). */
QM_EXPORT void APPINFO_MYFORMATTEDVERSION(char* out100, uint8_t withoutDate);
/* Always 0; the group is not touched. */
QM_EXPORT uint8_t APPINFO_CHECKFORLATERVERSION(void* group);
/* Called from a handler of the host's main window: when the desktop session ends (or the
 * program is asked to terminate), that window gets the close-down event ahead of its other
 * events, so that it closes in its orderly way (settings saved, bridge signed off). A second
 * call replaces the first. */
QM_EXPORT void APPINFO_AUTOCLOSEPROGRAM(void);

/* ---- Customer information ----------------------------------------------------------------- */

/* Opens, creates or converts CustInfo.Tps in the shelf folder: 1 when it holds a customer
 * record with a ZIP Code; 0 otherwise (also after a conversion, and when the file belongs to a
 * newer library). Failures are shown in message boxes. */
QM_EXPORT uint8_t APPINFO_OPENCUSTOMERINFO(void);
/* 1 when the file is open and its record has every required field. */
QM_EXPORT uint8_t APPINFO_VALIDATECUSTOMERINFO(void);
/* 1 when the file, or the shelf folder it lies in, cannot serve (a link, another user's file,
 * an unreadable file, a folder every user may write, ...) and the library has told the user so
 * in its one box, which names the file, the folder and the setting that names the folder: a
 * host then shows no box of its own about the missing customer information. */
QM_EXPORT uint8_t APPINFO_CUSTOMERINFOREFUSED(void);
/* The record in memory as GCI, cut to length bytes (or padded with blanks). */
QM_EXPORT void APPINFO_GETCUSTOMERINFODETAILS(GCI* group, int32_t length);
QM_EXPORT uint8_t APPINFO_ISFOREIGNCUSTOMER(void);
QM_EXPORT uint8_t APPINFO_ISUSPSFACILITY(void);
/* The customer window (mode 0): 1 when the record was saved, or when the file belongs to a
 * newer library and its saved copy serves. */
QM_EXPORT uint8_t APPINFO_CUSTOMERINFOWINDOW(uint8_t mode);

/* ---- About box and new-version notice ------------------------------------------------------ */

QM_EXPORT void APPINFO_ABOUTBOX(void);
/* 1 and the group filled when a newest version of the host's product is known; a group of
 * another version or size is refused with 0 and left alone. */
QM_EXPORT uint8_t APPINFO_DOWNLOADEDVERSIONINFO(GRPDOWNLOADEDVERSIONTYPE* group);

QM_EXTERN_C_END

#endif
