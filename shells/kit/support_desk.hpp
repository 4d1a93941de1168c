#pragma once
// What a shell's menus and buttons ask of the support pages, the postal reference library and
// the user's guide. The shell's window calls one SupportDesk, made once per window from the
// facts below; until a fuller desk is installed, unavailableSupport() tells the user plainly
// that the part is not available instead of doing nothing.
//
//   ShellServices s;
//   s.support = [](const SupportFacts& f) { return std::make_unique<MyDesk>(f); };

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shells/kit/shell_constants.hpp"

namespace qm::shells {

// Almanac's reference buttons, in the order of its "Postal Reference" tab.
enum class ReferenceDocument { DmmHtml, DmmPdf, DmmOnline, ImmHtml, ImmPdf, ImmOnline, Rulings };

struct SupportFacts {
    const ShellConstants* shell = nullptr;
    uint8_t edition = 0;
    std::string dataFolder{};     // the product data folder, without a trailing '/'
    std::string programFolder{};  // where the shell and the suite's tools are
    std::string settingsFile{};   // the shell's own INI
};

class SupportDesk {
  public:
    virtual ~SupportDesk() = default;
    // Help: "Join a Support Session" (Concierge).
    virtual void remoteSupport() = 0;
    // Help: "Check for Updates".
    virtual void latestVersion() = 0;
    virtual void reference(ReferenceDocument document) = 0;
    // Help: "User's Guide".
    virtual void usersGuide() = 0;
};

using SupportDeskFactory = std::function<std::unique_ptr<SupportDesk>(const SupportFacts&)>;

// A desk that answers each request with a message box saying that it is not available.
std::unique_ptr<SupportDesk> unavailableSupport(const SupportFacts& facts);

}  // namespace qm::shells
