/*
 * Maps serial port names of the form COMn to Linux device paths and keeps one table of those
 * devices for the process. A device enters the table through set, called directly or by fromIni,
 * and must pass acceptedDevice first; a number without an entry falls back to a /dev/ttyS path.
 * usePortNames replaces the table and portNames copies it, both under one mutex, so
 * serialDevicePath looks up its number in a copy after the lock is released.
 */
#include "platform/serial/port_names.hpp"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/runtime/ini.hpp"

namespace qm::serial {

namespace {

constexpr std::string_view kDevicePrefixes[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM",
                                                "/dev/pts/"};
constexpr std::string_view kLinkFolders[] = {"/dev/serial/by-id/", "/dev/serial/by-path/"};

bool allDigits(std::string_view s, size_t maxDigits) {
    if (s.empty() || s.size() > maxDigits) {
        return false;
    }
    for (const char c : s) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

// The number of "COMn" or "\\.\COMn"; 0 for any other name.
int portNumberOf(std::string_view name) {
    if (name.starts_with("\\\\.\\")) {
        name.remove_prefix(4);
    }
    // Three digits at most keep stoi from overflowing: "COM007" gives 7, while "COM1x" and
    // "COM1234" give 0.
    if (name.size() < 4 || std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M' || !allDigits(name.substr(3), 3)) {
        return 0;
    }
    const int n = std::stoi(std::string(name.substr(3)));
    return n >= 1 && n <= PortNames::kMaxPort ? n : 0;
}

struct ProcessNames {
    std::mutex lock;
    PortNames names;
};

ProcessNames& processNames() {
    // Never destroyed, so that libraries may still use it from their unload code.
    static auto* object = new ProcessNames();
    return *object;
}

}  // namespace

bool PortNames::acceptedDevice(std::string_view path) {
    for (const std::string_view prefix : kDevicePrefixes) {
        // Digits must run to the end of the path: "/dev/ttyS0/x" fails at the slash.
        if (path.starts_with(prefix) && allDigits(path.substr(prefix.size()), 6)) {
            return true;
        }
    }
    // The system's stable names of USB serial adapters, whatever their ttyUSB number today.
    for (const std::string_view folder : kLinkFolders) {
        if (path.starts_with(folder)) {
            const std::string_view name = path.substr(folder.size());
            // Only a single plain name may follow the folder, since a slash or a dot name could
            // lead out of it. Whether the link exists is not asked.
            return !name.empty() && name.find('/') == std::string_view::npos && name != "." &&
                   name != "..";
        }
    }
    // Any other link is taken while it leads to a device taken by name.
    std::error_code ec;
    const std::string p(path);
    if (!std::filesystem::is_symlink(p, ec)) {
        return false;
    }
    // canonical follows the whole chain, so the recursive call gets a path that is no longer a
    // link and goes no deeper. A dangling link or a loop sets ec and is refused.
    const auto target = std::filesystem::canonical(p, ec);
    return !ec && target.string() != p && acceptedDevice(target.string());
}

PortNames PortNames::fromIni(const std::string& path, std::string_view section, PortNames base) {
    PortNames names = std::move(base);
    for (int n = 1; n <= kMaxPort; ++n) {
        const std::string value = rt::iniRead(path, section, "COM" + std::to_string(n));
        // An empty value leaves the entry from base alone; so does a refused one, which set only
        // records.
        if (!value.empty()) {
            names.set(n, value);
        }
    }
    return names;
}

bool PortNames::set(int number, std::string_view device) {
    if (number < 1 || number > kMaxPort) {
        return false;
    }
    if (!acceptedDevice(device)) {
        // An earlier accepted device for this number stays in use; the next accepted one clears
        // the refusal.
        refused_[number] = std::string(device);
        return false;
    }
    refused_.erase(number);
    devices_[number] = std::string(device);
    return true;
}

std::string PortNames::refused(int number) const {
    const auto it = refused_.find(number);
    return it != refused_.end() ? it->second : std::string();
}

std::string PortNames::device(int number) const {
    if (number < 1 || number > kMaxPort) {
        return {};
    }
    const auto it = devices_.find(number);
    // Ports count from 1 and ttyS devices from 0, so COM10 defaults to /dev/ttyS9.
    return it != devices_.end() ? it->second : "/dev/ttyS" + std::to_string(number - 1);
}

PortNames portNames() {
    auto& p = processNames();
    std::lock_guard guard(p.lock);
    return p.names;
}

void usePortNames(PortNames names) {
    auto& p = processNames();
    std::lock_guard guard(p.lock);
    p.names = std::move(names);
}

std::string serialDevicePath(std::string_view name) {
    const int number = portNumberOf(name);
    return number != 0 ? portNames().device(number) : std::string(name);
}

}  // namespace qm::serial
