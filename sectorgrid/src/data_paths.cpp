/*
 * Resolves the folder from which the zone data file and the exceptions file are opened. Each table
 * lookup tries the running program's folder, then the product folder, and leaves the last one
 * tried in lastFolder_. The exceptions path is built on that folder, so the table lookups have to
 * come first.
 */
#include "sectorgrid/src/data_paths.hpp"

#include "common/gen_lib.hpp"
#include "common/prod_locator.hpp"
#include "common/win_api.hpp"
#include "platform/tps/address.hpp"
#include "sectorgrid/src/trace.hpp"

namespace qm::sectorgrid {

namespace {

constexpr uint8_t kZoneProduct = 3;

bool exists(const std::string& path) {
    return common::cWinAPI().FileExists(path, 0) != 0;
}

}  // namespace

Folders installedFolders() {
    const common::cGenLib gen;
    const common::cProdLocator locator;
    return {gen.AddBS(gen.AppExecDir(0)), gen.AddBS(locator.ProgramPath(kZoneProduct, 1, 0))};
}

std::string DataPaths::tableAddress(std::string_view fileName, std::string_view table) {
    // Every lookup starts again at the program folder, whatever the lookup before it found.
    lastFolder_ = folders_.program;
    std::string address = tps::makeAddress(lastFolder_ + std::string(fileName), table);
    if (exists(lastFolder_ + std::string(fileName))) {
        trace("): GetZCTpsPath return normal path: " + address);
        return address;
    }
    trace("): GetZCTpsPath normal path NOT FOUND: " + address);
    if (!folders_.product.empty()) {
        lastFolder_ = folders_.product;
        address = tps::makeAddress(lastFolder_ + std::string(fileName), table);
        trace("): GetZCTpsPath ActualProgFolder path: " + address);
        if (exists(lastFolder_ + std::string(fileName))) {
            return address;
        }
    }
    trace("): GetZCTpsPath return NOT FOUND path: " + std::string(fileName));
    // When a product folder was tried, lastFolder_ stays on it even after this failure, so
    // exceptionsPath then names a file there.
    return {};
}

std::string DataPaths::exceptionsPath(std::string_view fileName) const {
    const std::string path = lastFolder_ + std::string(fileName);
    trace(exists(path) ? "): GetZcExceptionPath return path: " + path
                       : "): GetZcExceptionPath path NOT FOUND: " + path);
    return path;
}

}  // namespace qm::sectorgrid
