/*
 * Finds shared objects that the process has already loaded by a Windows-style module name, and
 * hands out integer handles for them; it loads nothing itself. A name becomes a list of possible
 * file names, the loader's list is searched for them, and the path found is the key of a
 * process-wide table of handles. Asking again for the same path therefore gives the same handle
 * while that handle is still live, and the handle leads back to the path.
 */
#include "platform/os/modules.hpp"

#include <link.h>

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/os/handles.hpp"

namespace qm::os {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string baseName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The file names a module name may stand for, lower case.
std::vector<std::string> candidates(std::string_view moduleName) {
    std::string name = lower(baseName(moduleName));
    std::vector<std::string> out{name};
    std::string stem = name;
    // A bare ".dll" keeps its name, since cutting it would leave an empty stem.
    // "Switchboard202.Dll" yields "switchboard202.dll", "libswitchboard202.so",
    // "switchboard202.so" and "libswitchboard.so".
    if (stem.size() > 4 && stem.ends_with(".dll")) {
        stem.resize(stem.size() - 4);
    }
    if (!stem.ends_with(".so")) {
        out.push_back("lib" + stem + ".so");
        out.push_back(stem + ".so");
        // The Windows names carry the line's version ("Switchboard202.Dll"); ours do not.
        const auto digits = stem.find_last_not_of("0123456789");
        if (digits != std::string::npos && digits + 1 < stem.size()) {
            out.push_back("lib" + stem.substr(0, digits + 1) + ".so");
        }
    }
    return out;
}

struct ModuleObject : HandleObject {
    explicit ModuleObject(std::string p) : HandleObject(HandleKind::Module), path(std::move(p)) {}
    std::string path;
};

struct ModuleHandles {
    std::mutex m;
    std::map<std::string, int32_t> byPath;
};

ModuleHandles& moduleHandles() {
    static auto* handles = new ModuleHandles();
    return *handles;
}

}  // namespace

std::string loadedModulePath(std::string_view moduleName) {
    struct Search {
        std::vector<std::string> names;
        std::string found;
    } search{candidates(moduleName), {}};
    // An empty name, or one ending in a slash, would otherwise still search for "lib.so" and
    // ".so".
    if (search.names.front().empty()) {
        return {};
    }
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // The main program is listed with an empty name. Returning 0 goes on to the next
            // object, anything else ends the walk.
            if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') {
                return 0;
            }
            const std::string file = lower(baseName(info->dlpi_name));
            for (const auto& n : s->names) {
                if (file == n) {
                    s->found = info->dlpi_name;
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.found;
}

int32_t moduleHandle(std::string_view moduleName) {
    const std::string path = loadedModulePath(moduleName);
    if (path.empty()) {
        return 0;
    }
    ModuleHandles& t = moduleHandles();
    std::lock_guard lock(t.m);
    auto it = t.byPath.find(path);
    // The table does not notice when a handle is closed, so a remembered number is checked first
    // and replaced when it is dead.
    if (it != t.byPath.end() && findHandle(it->second)) {
        return it->second;
    }
    const int32_t h = addHandle(std::make_shared<ModuleObject>(path));
    t.byPath[path] = h;
    return h;
}

std::string modulePath(int32_t handle) {
    auto m = findHandleOf<ModuleObject>(handle, HandleKind::Module);
    return m ? m->path : std::string();
}

}  // namespace qm::os
