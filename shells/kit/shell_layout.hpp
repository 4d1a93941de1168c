#pragma once
// The controls of each shell's main window and what each one does, as one table per shell:
// menus, the sheet of tool tabs and their buttons, with the statistics name a button counts
// under and its action. The window is built from the table and acts by looking a control up
// in it, so each shell's differences are rows, not branches.
//
//   for (const Entry& e : shellLayout(concierge())) window.add(e.control);

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/window/control.hpp"
#include "shells/kit/shell_constants.hpp"
#include "shells/kit/tool_launcher.hpp"
#include "shells/kit/web_pages.hpp"
#include "shells/links/reference_library.hpp"

namespace qm::shells {

namespace control {
inline constexpr const char* kSheet = "?MAINSHEET";
inline constexpr const char* kClose = "?CLOSE";
inline constexpr const char* kExit = "?EXIT";
inline constexpr const char* kDebug = "?STRDEBUG";
inline constexpr const char* kScaleMakerSite = "?ONLINESCALEMANUFACTURERWEBSITE";
inline constexpr const char* kOrvaleGroup = "?GRPORVALE";
inline constexpr const char* kProcedure = "Main:CalculatorWindow";
}  // namespace control

enum class Act {
    None,
    Tool,          // a program of the suite, by file name
    Maker,         // a maker's product by number, else its page
    Orrinda,       // Orrinda through the install settings, else its page
    Partner,       // the partner's tool through the registry, else its page
    ScaleService,  // shows the scale service's window
    Calendar,      // the calendar popup on today's date
    Page,          // a web page
    Exit,          // accepts ?CLOSE
    CustomerInfo,
    About,
    RemoteSupport,
    LatestVersion,
    Reference,
    UsersGuide,
};

struct Action {
    Act act = Act::None;
    std::string_view program = {};
    uint8_t product = 0;
    Page page = Page::MakerHome;  // the page, or the fallback of a product
    PartnerTool partner = PartnerTool::Labelcraft;
    Reference document = Reference::DmmHtml;
};

struct Entry {
    win::ControlDef control;
    std::string_view stats = {};  // the statistics name; empty: the control counts nothing
    Action action = {};
    // Shown (and enabled) only in an edition other than the standard one.
    bool specialEditionOnly = false;
};

// The whole table of the shell's window, the scale panel excepted.
const std::vector<Entry>& shellLayout(const ShellConstants& shell);

}  // namespace qm::shells
