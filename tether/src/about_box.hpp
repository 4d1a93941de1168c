#pragma once
// The About box (APPINFO:ABOUTBOX): the host's display name, version with compile date,
// copyright line and legal statement, the maker's contact lines, and buttons to the release
// notes, the licence agreement document and the host's further-information action.

#include <string>

#include "common/prod_locator.hpp"
#include "platform/window/manager.hpp"
#include "tether/src/identity.hpp"

namespace qm::tether {

// The legal statement; with the licence document present its first paragraph points to the
// button for the complete on-line version.
std::string legalStatement(bool licenceDocument);
// "Copyright (c) <year> ..." with the given (current) year.
std::string copyrightLine(int year);

class AboutBox final : public win::WindowManager {
  public:
    AboutBox(const Identity& identity, const common::cProdLocator& products);

    win::Level Init() override;
    win::Level TakeAccepted() override;

  private:
    std::string programNotes() const;
    std::string dataNotes() const;
    void open(const std::string& path);

    const Identity& identity_;
    const common::cProdLocator& products_;
    bool programNotes_ = false;
    bool dataNotes_ = false;
    bool licence_ = false;
};

}  // namespace qm::tether
