#pragma once
// What a test asks of the shared objects loaded into its own process: whether one whose file
// name holds a text is among them.
//
//   EXPECT_FALSE(objectLoaded("libQt6WebEngineCore"));

#include <link.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace qm::shells::support::testing {

inline bool objectLoaded(std::string_view part) {
    struct Look {
        std::string_view part;
        bool found = false;
    } look{part};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto& l = *static_cast<Look*>(data);
            const std::string name =
                info->dlpi_name != nullptr
                    ? std::filesystem::path(info->dlpi_name).filename().string()
                    : std::string();
            l.found = l.found || name.find(l.part) != std::string::npos;
            return 0;
        },
        &look);
    return look.found;
}

}  // namespace qm::shells::support::testing
