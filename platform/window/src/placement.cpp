/*
 * Keeps a window's place, size and pixel position in an INI file, in a section named by the
 * procedure. Fetch starts from the window's current rectangle and overrides the parts it finds
 * stored. Update writes the pairs and, when it succeeds, leaves at most one kind of pixels behind,
 * so the next Fetch has no choice to make between two. It stops at the first write that fails and
 * does not undo the earlier ones.
 */
#include "platform/window/placement.hpp"

#include <optional>

#include "platform/runtime/ini.hpp"
#include "platform/runtime/text.hpp"

namespace qm::win {

namespace {

struct Keys {
    const char* first;
    const char* second;
};
constexpr Keys kPlace{"X", "Y"};
constexpr Keys kSize{"Width", "Height"};
constexpr Keys kDevicePixels{"XDevicePixels", "YDevicePixels"};
constexpr Keys kWindowPixels{"XPixels", "YPixels"};

Keys pixelKeys(bool windowPixels) {
    return windowPixels ? kWindowPixels : kDevicePixels;
}

std::optional<int> readInt(const std::string& path, std::string_view section, const char* key) {
    const std::string v = rt::iniRead(path, section, key, "");
    const auto n = rt::parseNumber(v);
    if (!n) {
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

// Both parts of a pair or nothing: a half-written pair is not a placement.
std::optional<std::pair<int, int>> readPair(const std::string& path, std::string_view section,
                                            Keys keys) {
    const auto a = readInt(path, section, keys.first);
    const auto b = readInt(path, section, keys.second);
    if (!a || !b) {
        return std::nullopt;
    }
    return std::make_pair(*a, *b);
}

bool writePair(const std::string& path, std::string_view section, Keys keys, int a, int b) {
    // An automatic part has no number to keep. Nothing is written and the pair already in the file
    // stays, which counts as success.
    if (a == kAuto || b == kAuto) {
        return true;
    }
    return rt::iniWrite(path, section, keys.first, rt::numberText(static_cast<int64_t>(a))) &&
           rt::iniWrite(path, section, keys.second, rt::numberText(static_cast<int64_t>(b)));
}

}  // namespace

bool WindowSettings::Fetch(std::string_view procedure, Window& w) const {
    Rect r = w.windowRect();
    const auto place = readPair(path_, procedure, kPlace);
    const auto size = readPair(path_, procedure, kSize);
    std::optional<PixelPlace> pixels;
    // Pixels only refine a stored place, so without one they are not looked up.
    if (place) {
        r.x = place->first;
        r.y = place->second;
        for (const bool windowPixels : {false, true}) {
            if (const auto p = readPair(path_, procedure, pixelKeys(windowPixels))) {
                pixels = PixelPlace{p->first, p->second, windowPixels};
                break;
            }
        }
    }
    // A stored size with a part of zero or less is ignored, and the window keeps its present size.
    if (size && size->first > 0 && size->second > 0) {
        r.width = size->first;
        r.height = size->second;
    }
    if (!place && !size) {
        return false;
    }
    w.setWindowRect(r, pixels);
    return true;
}

bool WindowSettings::Update(std::string_view procedure, const Window& w) const {
    const Rect r = w.keptRect();
    if (!writePair(path_, procedure, kPlace, r.x, r.y) ||
        !writePair(path_, procedure, kSize, r.width, r.height)) {
        return false;
    }
    // Pixels kept from an earlier place would put the window back there: they go with it, and
    // pixels of the other kind with them (a place read in the window's pixels and not shown
    // since is kept as it was read).
    const std::optional<PixelPlace> pixels = r.placed() ? w.pixelPlace() : std::nullopt;
    for (const bool windowPixels : {false, true}) {
        const Keys keys = pixelKeys(windowPixels);
        const bool these = pixels && pixels->windowPixels == windowPixels;
        // With device pixels in hand, the first pass writes XDevicePixels and YDevicePixels and
        // the second removes XPixels and YPixels; with none, all four keys go.
        if (these ? !writePair(path_, procedure, keys, pixels->x, pixels->y)
                  : !(rt::iniRemove(path_, procedure, keys.first) &&
                      rt::iniRemove(path_, procedure, keys.second))) {
            return false;
        }
    }
    return true;
}

}  // namespace qm::win
