/*
 * Starts a program when its file is there and otherwise, for all but the suite's tools, opens a
 * web page. Each button method works out a path and hands it to startIfThere(), whose false answer
 * leads to page(). A path that could not be found out is carried as an empty string, which counts
 * as a missing file, so the lookups need no error path of their own. Programs and pages go through
 * the same starter.
 */
#include "shells/kit/tool_launcher.hpp"

#include <filesystem>
#include <system_error>

#include "common/caller_id.hpp"
#include "common/gen_lib.hpp"
#include "common/prod_locator.hpp"
#include "common/registry_key.hpp"
#include "platform/os/registry.hpp"
#include "platform/profile/profile.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"
#include "shells/links/address_opener.hpp"

namespace qm::shells {

namespace {

struct PartnerRow {
    PartnerTool tool;
    std::string_view key;
    std::string_view program;
    Page fallback;
};

constexpr std::string_view kPartnerValue = "Orvale_PATH";
constexpr PartnerRow kPartners[] = {
    {PartnerTool::Labelcraft, "SOFTWARE\\Orvale Software\\Labelcraft\\Paths", "Labelcraft",
     Page::Labelcraft},
    {PartnerTool::Routewell, "SOFTWARE\\Orvale Software\\Routewell 2010\\Paths", "Routewell",
     Page::Routewell},
};

constexpr std::string_view kOrrindaKey = "OrrindaPath";
constexpr std::string_view kOrrindaProgram = "OrrindaPlus";

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing. A folder of that name does not count either.
bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Picks by position: Labelcraft has to stay the first row, and any other value of the enum gets
// the second.
const PartnerRow& partnerRow(PartnerTool tool) {
    return tool == PartnerTool::Labelcraft ? kPartners[0] : kPartners[1];
}

}  // namespace

ToolLauncher::ToolLauncher(const ShellConstants& shell, uint8_t edition, std::string programFolder,
                           WebPages sites, std::shared_ptr<ProcessStarter> starter)
    : shell_(shell),
      edition_(edition),
      programFolder_(std::move(programFolder)),
      sites_(std::move(sites)),
      starter_(std::move(starter)) {}

std::string ToolLauncher::callerTail() const {
    // The shells name their code only, never their name; as one argument, without its blank.
    const std::string tail =
        rt::clip(common::CalledByTail(static_cast<uint8_t>(shell_.programCode), 1, "").view());
    // The tail begins with a blank: " CalledBy=5" becomes "CalledBy=5". An empty tail must skip
    // this, as substr(1) throws on an empty string.
    return tail.empty() ? tail : tail.substr(1);
}

// True means that the file was there and a start was asked for, not that the program is running; a
// start that fails does not bring up the fallback page.
bool ToolLauncher::startIfThere(const std::string& path, bool withTail) const {
    if (!isFile(path)) {
        return false;
    }
    std::vector<std::string> argv{path};
    if (withTail) {
        argv.push_back(callerTail());
    }
    starter_->start(argv);
    return true;
}

void ToolLauncher::suiteTool(std::string_view programFile) const {
    startIfThere(profile::joinPath(programFolder_, programFile), true);
}

void ToolLauncher::makerProduct(uint8_t product, Page fallback, std::string_view caption) const {
    const std::string program = rt::clip(common::cProdLocator().ProgramSpecs(product, 0));
    // Here the shell decides whether the caller tail goes along; suite tools get it in either
    // shell, Orrinda and the partner's tools in neither.
    if (!startIfThere(program, shell_.tailForMakerProducts)) {
        page(fallback, caption);
    }
}

void ToolLauncher::orrinda(std::string_view caption) const {
    const std::string folder = rt::clip(common::cGenLib().QmNewLabelItem(kOrrindaKey, 0));
    // An unknown folder must stay an empty path, so that the bare program name is not looked for
    // somewhere else.
    const std::string program =
        folder.empty() ? std::string() : profile::joinPath(folder, kOrrindaProgram);
    if (!startIfThere(program, false)) {
        page(Page::Orrinda, caption);
    }
}

void ToolLauncher::partnerTool(PartnerTool tool, std::string_view caption) const {
    const PartnerRow& row = partnerRow(tool);
    common::cRegistryKey reg;
    reg.HKEY = os::reg::kLocalMachine;
    reg.SUBKEYPATH = row.key;
    reg.VALUENAME = kPartnerValue;
    std::string program;
    // Zero means that the value was read. With any other result, or a blank folder, program stays
    // empty and the row's fallback page opens.
    if (reg.GetValue(1) == 0) {
        const std::string folder = rt::clip(reg.VALUE.view());
        if (!folder.empty()) {
            program = profile::joinPath(folder, row.program);
        }
    }
    if (!startIfThere(program, false)) {
        page(row.fallback, caption);
    }
}

void ToolLauncher::page(Page page, std::string_view caption) const {
    const std::string address = sites_.address(shell_, edition_, page);
    // Some pages have no address in a shell, such as Page::Labelcraft in Concierge; the call then
    // ends without a browser or a box.
    if (!address.empty()) {
        openAddress(*starter_, address, caption);
    }
}

}  // namespace qm::shells
