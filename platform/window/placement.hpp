#pragma once
// The program's settings object as windows use it: each window procedure keeps its window's
// place and size in the program's settings INI, in a section named after the procedure
// ("Main", "Tariff:ShowRateTable"). Values are dialog units (X, Y, Width, Height), with the
// desktop's pixels the place stands for where the backend measured them (XDevicePixels,
// YDevicePixels), so that the window comes back to the pixel where it was. Earlier builds kept
// the window's pixels instead (XPixels, YPixels): read where the desktop's are missing, they
// are reckoned over once, and the next update replaces them.

#include <string>
#include <string_view>

#include "platform/window/window.hpp"

namespace qm::win {

class WindowSettings {
  public:
    explicit WindowSettings(std::string iniPath) : path_(std::move(iniPath)) {}

    const std::string& path() const { return path_; }

    // Restores what the procedure's section holds: each of the place and the size separately,
    // so that a stored size replaces the one the window was given. False when the section
    // holds neither.
    bool Fetch(std::string_view procedure, Window& w) const;
    // Stores the window's place and the size it is to reopen at (Window::keptRect); parts the
    // window does not know (a place left to the backend that never reported one) are not written.
    // False when the file cannot be written.
    bool Update(std::string_view procedure, const Window& w) const;

  private:
    std::string path_;
};

}  // namespace qm::win
