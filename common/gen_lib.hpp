#pragma once
// cGenLib: the folders the suite works with (the Windows folder of the install INI, the running
// program's folder and file, a loaded library's file, the private and shelf folders that the
// install INI records), path texts (trailing separator, folder or file part), bit flags, window
// positions kept in an INI file, and each program's trace to the debugger output stream while
// the debug switch is on.
//
// Paths use '/' as their separator (AddBS adds one, RemoveBS takes one off) and are never cut
// at a fixed length. The Windows folder is the settings folder. The install INI
// ("QMKInstall.Ini") is read from the Windows folder; where there is none, from the program's
// own folder, where the build and the installation put one for the programs beside it. That
// one is the package's: when it names the administrator's settings (AdminSettings, a conffile
// in /etc/quillmark), a key that file holds is read from there first.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/win_api.hpp"

namespace qm::common {

class cGenLib {
  public:
    static constexpr std::string_view kInstallIniName = "QMKInstall.Ini";
    static constexpr std::string_view kInstallSection = "Quillmark";
    static constexpr std::string_view kGlobalSettingsName = "QMKGlobalSettings.Ini";
    static constexpr std::string_view kWindowSection = "WindowCoordinates";

    cGenLib();   // Construct: the NT flag and the debug switch
    ~cGenLib();  // Destruct: nothing

    void DetermineWinVersion();
    void ODSGen(std::string_view text) const;

    std::string QmLongPath(std::string_view path) const;
    std::string AddBS(std::string_view path) const;
    std::string RemoveBS(std::string_view path) const;
    std::string ExtractDirFromPathname(std::string_view pathName, BYTE addBackslash) const;
    std::string ExtractNameFromPathname(std::string_view pathName, BYTE withExtension) const;

    std::string WindowsDir(BYTE addBackslash) const;
    std::string AppCompletePathName() const;
    std::string AppExecDir(BYTE addBackslash) const;
    std::string AppFileName(BYTE withExtension) const;
    std::string DLLCompletePathName(std::string_view moduleFileName) const;

    std::string QmNewLabelItem(std::string_view keyName, BYTE addBackslash) const;
    std::string QmLabelItem(std::string_view keyName, BYTE addBackslash) const;
    std::string QmPrivDir(BYTE addBackslash) const;
    std::string QmNetDir(BYTE addBackslash) const;
    std::string QmDir(BYTE addBackslash) const;
    std::string GlobalSettingsInipath() const;
    // The install INI that QmNewLabelItem reads (see the file comment).
    std::string InstallIniPath() const;
    // Where an install setting comes from, for messages: "NetCabinet in /etc/quillmark/
    // QMKInstall.Ini"; empty when no file sets it.
    std::string InstallSettingSource(std::string_view keyName) const;

    // Opens the web address (a text without a web scheme is given "http://"); when no opener
    // starts, a box with the caption says so and gives the whole address.
    void OpenDocument(std::string_view text, std::string_view caption = "Open Document") const;

    BYTE IsBitSet(LONG flags, LONG mask) const;
    LONG SetBitFlag(LONG flags, LONG mask) const;
    LONG ClearBitFlag(LONG flags, LONG mask) const;
    BYTE IsWinNT() const;

    // Texts of scale answers. Positions count from 1; "no parity" compares a character's
    // code with bit 7 cleared, as a 7-bit line delivers it.
    // The first position from start on whose character matches code; 0 when none, or when
    // start is not above 0 and below the text's length.
    LONG FindCharNoParity(std::string_view text, BYTE code, LONG start) const;
    BYTE CharIsNoParity(char c, BYTE code) const;
    BYTE IsDigitChar(char c) const;
    // A blank (or "-" for a negative, non-zero number) followed by the digits and decimal
    // points of the text in their order: "  -1.25LB" gives "-1.25", "-0.00" gives " 0.00".
    std::string NumericChars(std::string_view text) const;
    // NumericChars without leading zeros (a "0" before the point and the last character
    // stay), left-justified, with "-" for a negative number: "  -0012.30" gives "-12.30".
    std::string CleanNumber(std::string_view text) const;

    void RestoreWindowPosition(std::string_view windowName, LONG window,
                               std::string_view iniPath) const;
    void RestoreMdiChildWindowPosition(std::string_view windowName, LONG window,
                                       std::string_view iniPath) const;
    void SaveMdiChildWindowPosition(std::string_view windowName, LONG childWindow, LONG mainWindow,
                                    std::string_view iniPath) const;

    // The version record of the program or library, shared by its instances.
    static OSVERSIONINFO& OsVersionGroup();

    intptr_t M_WORDQUEUE = 0;
    BYTE M_BISWINNT = 0;
    int16_t PRINTERCOPIES = 0;
    BYTE DEBUGACTIVE = 0;

  private:
    // A key of the install INI as QmNewLabelItem reads it (see the file comment); "" when unset.
    // The install setting's value; `from`, when given, gets the file that gave it.
    std::string installSetting(std::string_view keyName, std::string* from = nullptr) const;
    std::string folderItem(std::string_view key, BYTE addBackslash, std::string_view trace) const;
    std::string withSeparator(std::string_view path, BYTE addBackslash) const;

    cWinAPI winApi_;
};

}  // namespace qm::common
