#pragma once
// What the pages of a window's sheets asked for when the window was last shown, kept in a
// file of the user's cache. A window opened again stands at its full size at once with only
// the pages in front made: the others stand in with the sizes they had, and are made after
// the first paint. A kept entry serves only the same table in the same font and style; any
// other change is met by a page that shows its real size once made.

#include <QSize>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/window/window.hpp"

namespace qm::qtui::detail {

// A page's size hint and least size, in pixels.
struct PageHints {
    QSize hint;
    QSize least;
    friend bool operator==(const PageHints&, const PageHints&) = default;
};

// The hints of a window's pages, by the number of their tab.
using PageHintMap = std::map<win::ControlId, PageHints>;

// What the hints of a window's pages depend on: its table as it was opened (kinds, names,
// parents, cells and texts of its controls), the pixels of its dialog units and the style's
// name.
std::string pageSignature(const win::Window& w, double du, double dv, const QString& style);

// One file of kept page hints, a line for each window, the windows shown last at its end.
class PageSizeFile {
  public:
    explicit PageSizeFile(std::string path) : path_(std::move(path)) {}

    // The hints kept for a signature; none when the file, or a readable line for it, is
    // missing.
    std::optional<PageHintMap> find(const std::string& signature) const;
    // Keeps the hints of a signature (the last line), and at most the most recent windows of
    // the others. The file is replaced whole, so that a reader never sees half of it; false
    // when it could not be written.
    bool store(const std::string& signature, const PageHintMap& pages) const;

    const std::string& path() const { return path_; }

    // The windows a file keeps at most.
    static constexpr size_t kWindows = 64;

  private:
    std::string path_;
};

}  // namespace qm::qtui::detail
