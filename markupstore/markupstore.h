/* libMarkupStore.so: the XML document library. Documents are held in numbered slots and
 * loaded, searched, edited, wrapped and written as XML text, INI files and the compressed QMZ
 * form; the QMXFORM calls convert any bytes to and from the separate QMX form.
 *
 * String objects (CGString) are the suite's string class, passed by address; the caller
 * constructs and disposes them. Results: BYTE 1 success, 0 failure. */
#ifndef MARKUPSTORE_MARKUPSTORE_H
#define MARKUPSTORE_MARKUPSTORE_H

#include <stdint.h>

#include "platform/runtime/export.hpp"

#ifdef __cplusplus
#include <cstring>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/packed_group.hpp"

/* The groups and queue rows that cross the library boundary; the caller owns them. */
QM_PACKED_BEGIN
/* XEI: start-up group (MARKUP:INITIALIZE). */
struct XEI {
    int32_t VERSIONNO; /* 1 */
    int32_t GROUPSIZE; /* 8 */
};
/* XPE: element properties, in and out (navigation and search calls). */
struct XPE {
    int32_t VERSIONNO; /* 1 */
    int32_t GROUPSIZE; /* 219 */
    int32_t TOOLNO;
    int32_t ADDRESSEDELEMENTHANDLE; /* 0: the root element */
    int32_t ERRCODE;
    int32_t SUBJECTELEMENTHANDLE;
    int32_t PARENTELEMENTHANDLE;
    uint8_t TYPECODE; /* 1 empty, 2 wrapper, 3 data */
    qm::rt::FixedText<60> NAME;
    qm::rt::FixedText<128> VALUE;
    uint8_t HASCHILDREN;
    uint8_t ISPROTECTED;
};
/* GAE: one element to add. */
struct GAE {
    int32_t VERSIONNO; /* 1 */
    int32_t GROUPSIZE; /* 2252 */
    int32_t TOOLNO;
    int32_t TARGETELEMENTHANDLE; /* 0: the root element */
    qm::rt::FixedText<60> NAME;
    qm::rt::FixedText<2048> ATTRIBUTES;
    qm::rt::FixedText<128> VALUE;
};
/* MARKUPADDELEMENTQTYP: a row of elements to add. */
struct MARKUPADDELEMENTQTYP {
    qm::rt::FixedText<60> NAME;
    qm::rt::FixedText<2048> ATTRIBUTES;
    qm::rt::FixedText<128> VALUE;
};
/* XMLTAGATTRIBQTYP: one attribute of an element, its value with its quotes. */
struct XMLTAGATTRIBQTYP {
    qm::rt::FixedText<60> NAME;
    qm::rt::FixedText<255> VALUE;
};
/* XMLTREEQTYP: one element of a document's listing. */
struct XMLTREEQTYP {
    qm::rt::FixedText<60> NAME;
    int32_t LEVEL; /* negated unless the caller asked for signed levels; 0 for the root */
    qm::rt::FixedText<128> VALUE;
    uint8_t TYPECODE;
    int32_t ELEMENTHANDLE;
    uint8_t HASATTRIBUTES;
};
QM_PACKED_END

QM_GROUP_SIZE(XEI, 8);
QM_GROUP_AT(XEI, VERSIONNO, 0, 4);
QM_GROUP_AT(XEI, GROUPSIZE, 4, 4);
QM_GROUP_SIZE(XPE, 219);
QM_GROUP_AT(XPE, VERSIONNO, 0, 4);
QM_GROUP_AT(XPE, GROUPSIZE, 4, 4);
QM_GROUP_AT(XPE, TOOLNO, 8, 4);
QM_GROUP_AT(XPE, ADDRESSEDELEMENTHANDLE, 12, 4);
QM_GROUP_AT(XPE, ERRCODE, 16, 4);
QM_GROUP_AT(XPE, SUBJECTELEMENTHANDLE, 20, 4);
QM_GROUP_AT(XPE, PARENTELEMENTHANDLE, 24, 4);
QM_GROUP_AT(XPE, TYPECODE, 28, 1);
QM_GROUP_AT(XPE, NAME, 29, 60);
QM_GROUP_AT(XPE, VALUE, 89, 128);
QM_GROUP_AT(XPE, HASCHILDREN, 217, 1);
QM_GROUP_AT(XPE, ISPROTECTED, 218, 1);
QM_GROUP_SIZE(GAE, 2252);
QM_GROUP_AT(GAE, VERSIONNO, 0, 4);
QM_GROUP_AT(GAE, GROUPSIZE, 4, 4);
QM_GROUP_AT(GAE, TOOLNO, 8, 4);
QM_GROUP_AT(GAE, TARGETELEMENTHANDLE, 12, 4);
QM_GROUP_AT(GAE, NAME, 16, 60);
QM_GROUP_AT(GAE, ATTRIBUTES, 76, 2048);
QM_GROUP_AT(GAE, VALUE, 2124, 128);
QM_GROUP_SIZE(MARKUPADDELEMENTQTYP, 2236);
QM_GROUP_AT(MARKUPADDELEMENTQTYP, ATTRIBUTES, 60, 2048);
QM_GROUP_AT(MARKUPADDELEMENTQTYP, VALUE, 2108, 128);
QM_GROUP_SIZE(XMLTAGATTRIBQTYP, 315);
QM_GROUP_AT(XMLTAGATTRIBQTYP, VALUE, 60, 255);
QM_GROUP_SIZE(XMLTREEQTYP, 198);
QM_GROUP_AT(XMLTREEQTYP, LEVEL, 60, 4);
QM_GROUP_AT(XMLTREEQTYP, VALUE, 64, 128);
QM_GROUP_AT(XMLTREEQTYP, TYPECODE, 192, 1);
QM_GROUP_AT(XMLTREEQTYP, ELEMENTHANDLE, 193, 4);
QM_GROUP_AT(XMLTREEQTYP, HASATTRIBUTES, 197, 1);

/* An XPE group for a navigation or search call: version and size set, the element of the slot
 * addressed (0: the root), every other field cleared. */
inline XPE xpeFor(int32_t tool, int32_t element) {
    XPE x;
    std::memset(static_cast<void*>(&x), 0, sizeof x);
    x.VERSIONNO = 1;
    x.GROUPSIZE = sizeof(XPE);
    x.TOOLNO = tool;
    x.ADDRESSEDELEMENTHANDLE = element;
    x.NAME.clear();
    x.VALUE.clear();
    return x;
}
#endif

#ifdef __cplusplus
namespace qm::common {
class cGString;
}
typedef qm::common::cGString CGString;
#else
typedef struct CGString CGString;
#endif

QM_EXTERN_C_BEGIN

/* ---- Start-up and errors ----
 * Tool numbers are 1..30; handle 0 stands for a document's root element. A failing call
 * records the library's last error, which a later success does not reset. */

/* The first call keeps the host's error and settings objects; later calls do nothing. */
QM_EXPORT void MARKUPSTORE_INIT(void* errorObject, void* settingsObject);
/* No effect: the library releases its documents when it is unloaded. */
QM_EXPORT void MARKUPSTORE_KILL(void);
/* 1 when the group is version 1 of 8 bytes; else 0 with error 101 or 102. */
QM_EXPORT uint8_t MARKUP_INITIALIZE(const XEI* xei);
QM_EXPORT int32_t MARKUP_LASTERRNO(void);
/* out: 1100 bytes, blank-padded. */
QM_EXPORT void MARKUP_LASTERRMSG(char* out);

/* ---- Documents: slots, loading and saving ----
 * Loads replace the slot's document, also when they fail (error 4 "Tool Err#..."). Texts are
 * NUL-terminated; trailing blanks of file and root names do not count. Queues are passed by
 * their handle in the runtime's queue registry (a qm::rt::Queue of the row type). */
QM_EXPORT uint8_t MARKUP_CREATETOOL(int32_t tool);
QM_EXPORT uint8_t MARKUP_CLEARTOOL(int32_t tool);
QM_EXPORT uint8_t MARKUP_DISPOSETOOL(int32_t tool);
/* 0 bad number, 1 empty slot, 2 no content, 3 XML or QMZ, 4 INI, 5 root built, 6 clipboard. */
QM_EXPORT uint8_t MARKUP_TOOLSTATUS(int32_t tool);
/* out: 255 bytes, blank-padded. */
QM_EXPORT void MARKUP_LOADEDFILENAME(char* out, int32_t tool);
QM_EXPORT uint8_t MARKUP_LOADFROMXMLFILE(int32_t tool, const char* file);
QM_EXPORT uint8_t MARKUP_LOADFROMQMZFILE(int32_t tool, const char* file);
/* The QMZ loads with a limit of their use on the text a form expands to: a form whose text
 * is longer than maxTextBytes is refused before it is inflated (the loads without a limit
 * take up to 1 GiB). */
QM_EXPORT uint8_t MARKUP_LOADFROMQMZFILEUPTO(int32_t tool, const char* file, int32_t maxTextBytes);
QM_EXPORT uint8_t MARKUP_LOADFROMINIFILE(int32_t tool, const char* iniFile, const char* rootName);
QM_EXPORT uint8_t MARKUP_LOADXMLFROMGSTRING(int32_t tool, const CGString* xml);
QM_EXPORT uint8_t MARKUP_LOADQMZFROMGSTRING(int32_t tool, const CGString* qmz);
QM_EXPORT uint8_t MARKUP_LOADQMZFROMGSTRINGUPTO(int32_t tool, const CGString* qmz,
                                                int32_t maxTextBytes);
/* The text ends at its first NUL or after size bytes. */
QM_EXPORT uint8_t MARKUP_LOADXMLFROMCSTRING(int32_t tool, const char* xml, int32_t size);
QM_EXPORT uint8_t MARKUP_LOADQMZFROMCSTRING(int32_t tool, const char* qmz, int32_t size,
                                            int32_t length);
QM_EXPORT uint8_t MARKUP_CONSTRUCTROOT(int32_t tool, const char* rootName);
/* xmlForm 1: the XML text form; 0: the QMZ form. */
QM_EXPORT uint8_t MARKUP_WRITEOUT(int32_t tool, const char* file, uint8_t xmlForm);
QM_EXPORT uint8_t MARKUP_GETXMLFORMGSTRING(int32_t tool, CGString* out);
QM_EXPORT uint8_t MARKUP_GETQMZFORMGSTRING(int32_t tool, CGString* out);
/* out: a buffer of size bytes, NUL-terminated, the text cut to fit. */
QM_EXPORT uint8_t MARKUP_GETXMLFORM(int32_t tool, char* out, int32_t size);
/* The byte count of the form placed in out (with one blank after it); 0 on failure. */
QM_EXPORT int32_t MARKUP_GETQMZFORM(int32_t tool, char* out, int32_t size, int32_t unused);
QM_EXPORT int32_t MARKUP_OUTPUTFILESIZE(int32_t tool, uint8_t excludeProtected);
/* Sections from the wrapper children of the document root, keys from their leaves. */
QM_EXPORT uint8_t MARKUP_OUTPUTTOINI(int32_t tool, const char* iniFile, uint8_t append);
/* queue: the handle of a qm::rt::Queue<XMLTREEQTYP>. */
QM_EXPORT uint8_t MARKUP_FILLUPTREEQUEUE(int32_t tool, int32_t queue, uint8_t signedLevels);

/* ---- Navigation and editing ----
 * XPE groups are passed with their declared length: the library works on a 219-byte copy and
 * writes it back only when the call succeeds. Out texts (*STRING) are filled blank-padded to
 * their size. */
/* The handle of the document root: the body's first child in a wrapped document. */
QM_EXPORT int32_t MARKUP_NAVIG_GETDOCUMENTROOT(int32_t tool);
QM_EXPORT uint8_t MARKUP_NAVIG_FIRSTCHILDELEMENT(void* xpe, int32_t length);
QM_EXPORT uint8_t MARKUP_NAVIG_NEXTCHILDELEMENT(void* xpe, int32_t length);
QM_EXPORT uint8_t MARKUP_NAVIG_ELEMENTPROPERTIES(void* xpe, int32_t length);
/* Elements whose path (names from the root joined by backslashes) ends with the expression,
 * in path order; one search per document at a time. XPE:TOOLNO is not used. */
QM_EXPORT uint8_t MARKUP_SRCH_FIRSTMATCH(int32_t tool, const char* expression, void* xpe,
                                         int32_t length);
QM_EXPORT uint8_t MARKUP_SRCH_NEXTMATCH(int32_t tool, void* xpe, int32_t length);
/* gae: a GAE group of its declared length; newHandle: 0, or the new element's handle. */
QM_EXPORT uint8_t MARKUP_EDIT_ADDELEMENT(const void* gae, int32_t length, int32_t* newHandle);
/* queue: the handle of a qm::rt::Queue<MARKUPADDELEMENTQTYP>; the rows stop at the first one
 * that cannot be added, which still gives 1. */
QM_EXPORT uint8_t MARKUP_EDIT_ADDSEVERALELEMENTS(int32_t tool, int32_t handle, int32_t queue);
/* Moves the element with its subtree from one document under an element of another. */
QM_EXPORT uint8_t MARKUP_EDIT_DIRECTMOVE(int32_t fromTool, int32_t fromHandle, int32_t toTool,
                                         int32_t toHandle);
QM_EXPORT uint8_t MARKUP_EDIT_RENAMEELEMENT(int32_t tool, int32_t handle, const char* newName);
QM_EXPORT uint8_t MARKUP_EDIT_GETELEMENTNAME(int32_t tool, int32_t handle, char* out, int32_t size);
QM_EXPORT uint8_t MARKUP_EDIT_PUTELEMENTVALUE(int32_t tool, int32_t handle, const char* value);
QM_EXPORT uint8_t MARKUP_EDIT_GETELEMENTVALUE(int32_t tool, int32_t handle, char* out,
                                              int32_t size);
/* Handle 0 (the root) empties the whole document. */
QM_EXPORT uint8_t MARKUP_EDIT_DELETEELEMENT(int32_t tool, int32_t handle);
QM_EXPORT uint8_t MARKUP_ATTRIB_PUTELEMENTATTRIB(int32_t tool, int32_t handle,
                                                 const char* attributes);
/* queue: the handle of a qm::rt::Queue<XMLTAGATTRIBQTYP>; rows are appended. */
QM_EXPORT uint8_t MARKUP_ATTRIB_FILLUPQUEUE(int32_t tool, int32_t handle, int32_t queue);

/* ---- Clipboards, locks and envelopes ----
 * Clipboards 1..12 hold a copy of a subtree, independent of its source afterwards. */
QM_EXPORT uint8_t MARKUP_CLIPB_COPYTOCLIPBOARD(int32_t tool, int32_t handle, int32_t clipboard);
/* Pastes as the element's last child; into an empty slot it loads the whole document. */
QM_EXPORT uint8_t MARKUP_CLIPB_COPYFROMCLIPBOARD(int32_t tool, int32_t handle, int32_t clipboard);
/* Puts the copy in the element's place; the root (or an empty slot) loads the document. */
QM_EXPORT uint8_t MARKUP_CLIPB_REPLACEFROMCLIPBOARD(int32_t tool, int32_t handle,
                                                    int32_t clipboard);
QM_EXPORT uint8_t MARKUP_LOADFROMCLIPBOARD(int32_t tool, int32_t clipboard);
QM_EXPORT uint8_t MARKUP_CLIPB_CLEARCLIPBOARD(int32_t clipboard);
/* out: 60 bytes, blank-padded; rootType: 0 empty, else the copied element's type. */
QM_EXPORT void MARKUP_CLIPB_ROOTELEMENTNAME(char* out, int32_t clipboard, uint8_t* rootType);
QM_EXPORT void MARKUP_CLIPB_DEBUG(int32_t clipboard, char* out, int32_t size);

/* Slot claims by a caller's purpose (0 = unclaimed). A claim ends with a release, with
 * SETAGAIN to 0, and whenever the slot's document is disposed or replaced. */
/* The first empty free slot, else a free slot holding a document, else any free slot;
 * 0 when every slot is claimed. */
QM_EXPORT int32_t MARKUP_LOCK_ALLOCATE(int32_t purpose);
QM_EXPORT int32_t MARKUP_LOCK_GET(int32_t tool);
QM_EXPORT void MARKUP_LOCK_RELEASE(int32_t tool);
/* Claims an unclaimed slot; gives the purpose that now holds it. */
QM_EXPORT int32_t MARKUP_LOCK_SET(int32_t tool, int32_t purpose);
/* Changes the claim when it is the expected one (or none); 0 with error 17 otherwise. */
QM_EXPORT int32_t MARKUP_LOCK_SETAGAIN(int32_t tool, int32_t expected, int32_t purpose);

/* The identifier envelope QMK-IDENT:Envelope, first child of the document root, replaced by
 * a new one holding one protected element per queue row. */
QM_EXPORT uint8_t MARKUP_IDENT_ADDDATAELEMENTS(int32_t tool, const char* extraAttributes,
                                               int32_t queue);
QM_EXPORT int32_t MARKUP_IDENT_GETHANDLE(int32_t tool);
/* The wrapper QMK-WRAP:Envelope around the document, with its parts Identifier (code 1),
 * Details (code 2) and Body, which holds the former root. */
QM_EXPORT uint8_t MARKUP_WRAP_ADD(int32_t tool, const char* extraAttributes);
QM_EXPORT uint8_t MARKUP_WRAP_REMOVE(int32_t tool);
QM_EXPORT uint8_t MARKUP_WRAP_ADDDATAELEMENTS(int32_t tool, uint8_t partCode, int32_t queue);
QM_EXPORT int32_t MARKUP_WRAP_GETHANDLE(int32_t tool, uint8_t partCode);

/* ---- The QMX form ---- */

/* target := the QMX form of the source's bytes; a source that already is a QMX form comes
 * back unchanged. On failure (an empty source) the target is left empty. */
QM_EXPORT uint8_t QMXFORM_COMPRESSSTRING(const CGString* source, CGString* target);
/* target := the bytes of the QMX form held by source; 0 with an empty target when the source
 * is no whole QMX form. */
QM_EXPORT uint8_t QMXFORM_DECOMPRESS(const CGString* source, CGString* target);
/* target := the QMX form of the file's bytes; 0 when the file is missing or empty. */
QM_EXPORT uint8_t QMXFORM_COMPRESSFILE(const char* path, CGString* target);

QM_EXTERN_C_END

#endif
