#pragma once
// cIniHelper: reads and writes keys of one product's start-up file, the INI file in the "Data"
// folder below the product's program folder. Nothing is read or written while no product is
// set or while the file does not exist; the file is never created here.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/prod_locator.hpp"
#include "common/win_api.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::common {

class cIniHelper {
  public:
    cIniHelper();
    ~cIniHelper();

    void Init(int32_t productCode, uint8_t platformCode);
    // The start-up file's path, worked out once per Init; empty while unknown.
    std::string IniPath();
    uint8_t IniExists();
    rt::FixedText<120> Get(std::string_view section, std::string_view key);
    void Put(std::string_view section, std::string_view key, std::string_view value);

    int32_t M_MYAPPCODE = 0;
    uint8_t M_MYPLATFORMCODE = 0;
    std::string M_MYSTARTUPINIPATH;

  private:
    cProdLocator locator_;
    cWinAPI winApi_;
};

}  // namespace qm::common
