#pragma once
// Starting what a shell's buttons name: a tool of the suite from the program folder with the
// caller tail (" CalledBy=5"), a maker's product found by its product number, Orrinda through
// the install settings, the partner's tools through the registry, and otherwise the fallback
// page of each. A missing suite tool starts nothing, a missing product opens its page instead;
// a page that no browser can open is said in a box with its address, captioned with the item
// the user chose.
//
//   ToolLauncher tools(concierge(), edition, programFolder, sites, starter);
//   tools.suiteTool("TariffDesk");   // <programFolder>/TariffDesk CalledBy=5

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "shells/kit/shell_constants.hpp"
#include "shells/kit/web_pages.hpp"
#include "shells/links/process_starter.hpp"

namespace qm::shells {

enum class PartnerTool { Labelcraft, Routewell };

class ToolLauncher {
  public:
    // programFolder: where the suite's tools are (the shell's own folder).
    ToolLauncher(const ShellConstants& shell, uint8_t edition, std::string programFolder,
                 WebPages sites, std::shared_ptr<ProcessStarter> starter);

    // The caller tail the tools are given: "CalledBy=5".
    std::string callerTail() const;

    void suiteTool(std::string_view programFile) const;
    // caption: the item's, for the box when no browser opens a page.
    void makerProduct(uint8_t product, Page fallback, std::string_view caption) const;
    void orrinda(std::string_view caption) const;
    void partnerTool(PartnerTool tool, std::string_view caption) const;
    void page(Page page, std::string_view caption) const;

    const WebPages& sites() const { return sites_; }

  private:
    bool startIfThere(const std::string& path, bool withTail) const;

    const ShellConstants& shell_;
    uint8_t edition_;
    std::string programFolder_;
    WebPages sites_;
    std::shared_ptr<ProcessStarter> starter_;
};

}  // namespace qm::shells
