#pragma once
// cWinAPI: the suite's thin wrapper over the system calls its programs make directly:
// programs and documents, handles, files and folders, serial ports, named mutexes and shared
// memory, window messages, properties and placement, the system version, and the reporting of
// errors. Every method that takes displayError shows, on failure, the system's text of the
// last error and its number in a message box captioned with the method's own error text.
//
// On this system the calls rest on platform/os: handles come from its handle table, windows
// are those of the installed window port, named objects belong to the user. The records below
// keep the fields the callers read and write.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/handles.hpp"
#include "platform/os/window_port.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::common {

using LONG = int32_t;
using ULONG = uint32_t;
using BYTE = uint8_t;

// Access, creation and sharing values of CreateFile.
namespace winfile {
inline constexpr ULONG kGenericRead = 0x80000000u;
inline constexpr ULONG kGenericWrite = 0x40000000u;
inline constexpr ULONG kShareRead = 1;
inline constexpr ULONG kShareWrite = 2;
inline constexpr ULONG kCreateNew = 1;
inline constexpr ULONG kCreateAlways = 2;
inline constexpr ULONG kOpenExisting = 3;
inline constexpr ULONG kOpenAlways = 4;
inline constexpr ULONG kTruncateExisting = 5;
inline constexpr ULONG kAttributeReadOnly = 0x01;
inline constexpr ULONG kAttributeHidden = 0x02;
inline constexpr ULONG kAttributeDirectory = 0x10;
inline constexpr ULONG kAttributeNormal = 0x80;
inline constexpr ULONG kInfinite = 0xFFFFFFFFu;
}  // namespace winfile

#pragma pack(push, 1)
struct STARTUPINFO {
    ULONG CB = 68;
    uint8_t RESERVED[64] = {};
};
static_assert(sizeof(STARTUPINFO) == 68);

struct PROCESS_INFORMATION {
    LONG HPROCESS = 0;
    LONG HTHREAD = 0;
    ULONG DWPROCESSID = 0;
    ULONG DWTHREADID = 0;
};
static_assert(sizeof(PROCESS_INFORMATION) == 16);

struct FILETIME {
    ULONG DWLOWDATETIME = 0;
    ULONG DWHIGHDATETIME = 0;
};

struct WIN32_FIND_DATATYPE {
    ULONG DWFILEATTRIBUTES = 0;
    FILETIME FTCREATIONTIME;
    FILETIME FTLASTACCESSTIME;
    FILETIME FTLASTWRITETIME;
    ULONG NFILESIZEHIGH = 0;
    ULONG NFILESIZELOW = 0;
    ULONG DWRESERVED0 = 0;
    ULONG DWRESERVED1 = 0;
    char CFILENAME[260] = {};
    char CALTERNATEFILENAME[14] = {};
};
static_assert(sizeof(WIN32_FIND_DATATYPE) == 318);

struct OSVERSIONINFO {
    ULONG OSVERSIONINFOSIZE = 0;
    ULONG MAJORVERSION = 0;
    ULONG MINORVERSION = 0;
    ULONG BUILDNUMBER = 0;
    ULONG PLATFORMID = 0;
    char CSDVERSION[128] = {};
};
static_assert(sizeof(OSVERSIONINFO) == 148);

struct RECT {
    LONG LEFT = 0;
    LONG TOP = 0;
    LONG RIGHT = 0;
    LONG BOTTOM = 0;
};

// The line state of a serial port (28 bytes). Of the flag bits, 0x4 (clear-to-send flow) and
// 0x100 / 0x200 (XON/XOFF out and in) reach the line; the other fields are kept as set.
struct DCB {
    ULONG DCBLENGTH = 28;
    ULONG BAUDRATE = 0;
    ULONG FLAGS = 0;
    uint16_t WRESERVED = 0;
    uint16_t XONLIM = 0;
    uint16_t XOFFLIM = 0;
    BYTE BYTESIZE = 0;
    BYTE PARITY = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    BYTE STOPBITS = 0;  // 0 one, 1 one and a half, 2 two
    char XONCHAR = 0;
    char XOFFCHAR = 0;
    char ERRORCHAR = 0;
    char EOFCHAR = 0;
    char EVTCHAR = 0;
    uint16_t WRESERVED1 = 0;
};
static_assert(sizeof(DCB) == 28);

struct COMMTIMEOUTS {
    ULONG READINTERVALTIMEOUT = 0;
    ULONG READTOTALTIMEOUTMULTIPLIER = 0;
    ULONG READTOTALTIMEOUTCONSTANT = 0;
    ULONG WRITETOTALTIMEOUTMULTIPLIER = 0;
    ULONG WRITETOTALTIMEOUTCONSTANT = 0;
};
static_assert(sizeof(COMMTIMEOUTS) == 20);

// A read or write at a position: OFFSET and OFFSETHIGH give it.
struct OVERLAPPED {
    ULONG INTERNAL = 0;
    ULONG INTERNALHIGH = 0;
    ULONG OFFSET = 0;
    ULONG OFFSETHIGH = 0;
    LONG HEVENT = 0;
};

// Accepted and not used: the files of one user need no further protection here.
struct SECURITY_ATTRIBUTES {
    ULONG NLENGTH = 12;
    LONG LPSECURITYDESCRIPTOR = 0;
    LONG BINHERITHANDLE = 0;
};
#pragma pack(pop)

class cWinAPI {
  public:
    // Errors and diagnostics
    void DisplayLastErrorMessage(std::string_view errMsgTitle, BYTE alwaysDisplay) const;
    rt::FixedText<1023> GetLastErrorMessage(ULONG errCode) const;
    ULONG GetLastErrorCode() const;
    void OutputDebug(std::string_view text) const;

    // Processes and documents
    BYTE RunProgramWait(std::string_view program, std::string_view arguments, BYTE wait,
                        BYTE displayError) const;
    BYTE CreateProcess(std::string_view program, std::string_view arguments,
                       std::string_view folder, BYTE programOnly, BYTE noFolder,
                       STARTUPINFO& startup, PROCESS_INFORMATION& process, BYTE displayError) const;
    BYTE ShellOpen(std::string_view file, std::string_view parameters, std::string_view folder,
                   std::string_view verb, BYTE noParameters, BYTE noFolder, BYTE displayError,
                   BYTE useOpen, LONG* processHandle = nullptr) const;
    BYTE ShellOpenFile(std::string_view file, BYTE displayError) const;
    BYTE WaitForObject(LONG handle, LONG milliseconds, BYTE displayError) const;
    void CloseHandle(LONG handle, BYTE displayError) const;

    // Files and folders
    LONG FindFirstFile(std::string_view fileToFind, WIN32_FIND_DATATYPE* findFileData,
                       BYTE displayError) const;
    BYTE FindClose(LONG fileHandle, BYTE displayError) const;
    BYTE FileExists(std::string_view path, BYTE displayError) const;
    BYTE DirectoryExists(std::string_view directoryToFind, BYTE displayError) const;
    BYTE CreateDirectory(std::string_view dirPath, BYTE displayError) const;
    std::string RemoveBS(std::string_view path) const;
    LONG CreateFile(std::string_view name, ULONG desiredAccess, ULONG shareMode,
                    const SECURITY_ATTRIBUTES* security, ULONG creationDisposition,
                    ULONG flagsAndAttributes, LONG templateFile, BYTE displayError) const;
    BYTE ReadFile(LONG handle, void* buffer, ULONG bytesToRead, ULONG& bytesRead,
                  const OVERLAPPED* overlapped, BYTE displayError) const;
    BYTE WriteFile(LONG handle, const void* buffer, ULONG bytesToWrite, ULONG& bytesWritten,
                   const OVERLAPPED* overlapped, BYTE displayError) const;
    BYTE FlushFileBuffers(LONG handle, BYTE displayError) const;

    // Serial port
    BYTE GetCommState(LONG handle, DCB& dcb, BYTE displayError) const;
    BYTE SetCommState(LONG handle, const DCB& dcb, BYTE displayError) const;
    BYTE SetCommTimeouts(LONG handle, const COMMTIMEOUTS& timeouts, BYTE displayError) const;

    // Synchronisation and shared memory
    LONG CreateMutex(std::string_view name, BYTE& alreadyExists, BYTE displayError) const;
    BYTE ReleaseMutex(LONG handle, BYTE displayError) const;
    LONG CreateFileMapping(std::string_view name, LONG size, BYTE displayError) const;
    LONG OpenFileMapping(std::string_view name, BYTE displayError) const;
    void* MapViewOfFile(LONG mappingHandle, BYTE displayError) const;
    // Gives up a view that MapViewOfFile returned; false for any other address.
    BYTE UnmapViewOfFile(void* address) const;
    void* MemCopy(const void* source, void* destination, LONG count) const;

    // Messages, subclassing and window properties
    ULONG RegisterWindowMessage(std::string_view name, BYTE displayError) const;
    BYTE PostMessage(LONG window, ULONG message, intptr_t wParam, intptr_t lParam,
                     BYTE displayError) const;
    intptr_t SetWindowLong(LONG window, LONG index, intptr_t newValue) const;
    intptr_t CallWindowProc(intptr_t previousProc, LONG window, ULONG message, intptr_t wParam,
                            intptr_t lParam) const;
    void SetProp(LONG window, std::string_view name, intptr_t value) const;
    intptr_t GetProp(LONG window, std::string_view name) const;
    void RemoveProp(LONG window, std::string_view name) const;
    LONG GetModuleHandle(std::string_view moduleName) const;
    // The file of a module handle; empty for any other handle.
    std::string ModuleFileName(LONG moduleHandle) const;

    // Window state and placement
    LONG GetDesktopWindow() const;
    BYTE IsWindow(LONG window) const;
    BYTE IsIconic(LONG window) const;
    BYTE ShowWindow(LONG window, LONG showCommand) const;
    void SetWindowFocus(LONG winHandle) const;
    BYTE SetForegroundWindow(LONG window) const;
    void SetWindowPosTop(LONG window) const;
    void SetWindowPosBottom(LONG window) const;
    void SetWindowPosAfter(LONG window, LONG behind) const;
    void SetWindowTopmost(LONG window) const;
    BYTE SetWindowPosition(LONG window, LONG left, LONG top, BYTE displayError) const;
    BYTE GetWindowPosition(LONG window, RECT& winCoordinates, BYTE displayError) const;
    LONG GetScreenWidth() const;
    LONG GetScreenHeight() const;
    void CenterWindow(LONG window) const;
    void PlaceWindowTopLeft(LONG window) const;
    void PlaceWindowTopRight(LONG window) const;
    void PlaceWindowBottomLeft(LONG window) const;
    void PlaceWindowBottomRight(LONG window) const;

    // System information and flags
    LONG GetVersionEx(OSVERSIONINFO& info, BYTE displayError) const;
    rt::FixedText<100> WindowsVersionText(BYTE displayError) const;
    // The text for a version record, as WindowsVersionText builds it.
    static std::string VersionTextOf(const OSVERSIONINFO& info);
    BYTE IsBinaryIndicator(LONG variable, LONG mask) const;

    LONG M_LASTERRORMODE = 0;

  private:
    enum class Corner { Centre, TopLeft, TopRight, BottomLeft, BottomRight };
    void place(LONG window, Corner corner) const;
    // Shows the error box when asked; the method's failure value passes through.
    template <class T>
    T fail(std::string_view title, BYTE displayError, T result) const {
        if (displayError != 0) {
            DisplayLastErrorMessage(title, 0);
        }
        return result;
    }
};

}  // namespace qm::common
