/* libMessageHubControl.so: how a program reaches the communications manager MessageHub: its
 * data folders, upload file names, the message calls and the error queue.
 *
 * Every export is a C function named after its exported name with ':' written as '_'. A call
 * whose result is a STRING(n) takes a leading `char* out` of n bytes and fills it
 * space-padded. Calls that do work of their own empty the error queue first, so the queue
 * describes the last such call; read it with HUB_LASTERRNO and HUB_LASTERRMSG.
 *
 * Order: MESSAGEHUBCONTROL_INIT once (it starts the bridge and the XML library), HUB_INITIALIZE
 * with the client's 16-byte group, the other calls, MESSAGEHUBCONTROL_KILL at the end. The
 * folder calls need neither start-up call. The state is one per process and not locked.
 */
#pragma once

#include <stdint.h>

#include "platform/runtime/export.hpp"

#ifdef __cplusplus
extern "C" {
#endif

/* The first call adopts the host's error object (qm::win::ErrorClass) and settings object
 * (qm::win::WindowSettings), each when not null, and starts the bridge and the XML library;
 * later calls do nothing. */
QM_EXPORT void MESSAGEHUBCONTROL_INIT(void* errorObject, void* settingsObject);
QM_EXPORT void MESSAGEHUBCONTROL_KILL(void);
QM_EXPORT uint8_t HUB_INITIALIZE(const void* group);
QM_EXPORT uint8_t HUB_ISINITIALIZED(void);
QM_EXPORT void HUB_KILL(void);
QM_EXPORT void HUB_VERSION(char* out60);
QM_EXPORT int32_t HUB_LASTERRNO(void);
QM_EXPORT void HUB_LASTERRMSG(char* out200);
/* The error window listing the queue, newest row first; returns when it closes (at once in a
 * process without a window system). The host's settings object, else MessageHubControl.Ini in
 * the settings folder, keeps its place. */
QM_EXPORT void HUB_DISPLAYERRQUEUE(void);
QM_EXPORT void HUB_BASEDATAFOLDER(char* out512);
QM_EXPORT void HUB_REGINIPATH(char* out255);
QM_EXPORT void HUB_INPUTFOLDER(char* out512, int32_t n);
QM_EXPORT void HUB_OUTPUTFOLDER(char* out512, int32_t n);
QM_EXPORT void HUB_BASEMESSAGEFOLDER(char* out255);
QM_EXPORT void HUB_SPECIFICMESSAGEFOLDER(char* out255, int32_t n);
QM_EXPORT void HUB_SHOWHUBWINDOW(void);
QM_EXPORT void HUB_MAKEUPLOADFILENAME(char* out45, int32_t kind);
/* The statistics INI file at the path as a compressed upload file in HUB_INPUTFOLDER(1), named
 * HUB_MAKEUPLOADFILENAME(1) + ".Qmz", then "StatsUpload" to MessageHub: 1 when both were
 * done. Needs HUB_INITIALIZE. */
QM_EXPORT uint8_t HUB_UPLOADSTATISTICS(const char* statisticsPath);
/* Always 0; does nothing. */
QM_EXPORT uint8_t HUB_FILEUPLOAD(const char* text, char* inOut, uint8_t flag);
QM_EXPORT uint8_t HUB_NEWQMKMESSAGES(void);
QM_EXPORT uint8_t HUB_ANNOUNCENEWMESAGES(uint8_t flag);
QM_EXPORT uint8_t HUB_OPENMESSAGEVIEWER(int32_t which);

#ifdef __cplusplus
}
#endif
