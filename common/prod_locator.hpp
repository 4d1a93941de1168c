#pragma once
// cProdLocator: where each product of the maker's line lives on this workstation: the install
// INI keys of its program and data folders, the folders and program path read from them (the
// shelf placeholders "%CB%/" and "%NCB%/" expanded), its start-up file, display name and readme
// files, the launchers' settings, and the developer test bed, whose settings file in the
// private folder can send program lookups to test copies.
//
// Product numbers 1 to 35 (0, 18, 19, 22, 23 and 36 up name nothing). The platform code is
// passed along everywhere and changes nothing. Expanded paths keep their case; placeholders
// are found in any case.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/gen_lib.hpp"

namespace qm::common {

class cProdLocator {
  public:
    static constexpr std::string_view kTestBedFileName = "SwitchboardServerTest.Ini";
    static constexpr std::string_view kTestServerMark = "/$$TestServer#";

    cProdLocator();  // Construct: reads the test-bed switches (and may correct the file)
    ~cProdLocator();

    void SetTestBed();
    void SetAllowModelGenServer();
    std::string ServerTestIniPath() const;
    std::string TestProgramDir(uint8_t addBackslash) const;
    std::string ExpandPath(std::string_view path) const;

    std::string ProgramPathKey(uint8_t product, uint8_t platform) const;
    std::string DataPathKey(uint8_t product, uint8_t platform) const;
    std::string StartupFileName(uint8_t product, uint8_t platform) const;
    std::string ProgramSpecs(uint8_t product, uint8_t platform) const;
    std::string ProgramPath(uint8_t product, uint8_t platform, uint8_t addBackslash) const;
    std::string DataPath(uint8_t product, uint8_t platform, uint8_t addBackslash) const;

    std::string ProductName(int32_t product) const;
    std::string ProgramReadmeName(uint8_t product, uint8_t platform) const;
    std::string DataReadmeName(uint8_t product, uint8_t platform) const;
    std::string ProgramReadmePath(uint8_t product, uint8_t platform) const;
    std::string DataReadmePath(uint8_t product, uint8_t platform) const;

    uint8_t IsTestBed() const;
    uint8_t ModelGenServerAllowed() const;

    std::string ProgramName(uint8_t product) const;
    std::string SuppressBannerKey(uint8_t product) const;
    std::string StartupTimeoutKey(uint8_t product) const;
    uint8_t SuppressBanner(uint8_t product) const;
    int32_t StartupTimeout(uint8_t product) const;
    void SetStartupTimeout(uint8_t product, int32_t seconds) const;

    uint8_t M_TESTBED = 0;
    uint8_t M_ALLOWMODELGENSERVER = 0;
    int32_t M_TMPPRODNUMBER = 0;

  private:
    std::string testBedRead(std::string_view section, std::string_view key,
                            std::string_view dflt) const;
    void testBedWrite(std::string_view section, std::string_view key, std::string_view value) const;
    std::string installValue(const std::string& key) const;

    cGenLib genLib_;
};

}  // namespace qm::common
