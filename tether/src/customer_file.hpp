#pragma once
// The customer information file CustInfo.Tps: one customer record (table CustomerInfo) and
// the layout stamp (table CustInfoVersionCtrl). Opening finds the file in the network shelf
// folder (or the local one), copies it there from the local folder when it is missing, creates
// it or converts an older record layout, and stamps it. A file stamped by a newer library is
// never touched: the saved copy CustInfoSaved003.Tps serves instead, or nothing.
//
// A shelf is the user's own (the file is 0600) or the shared shelf of one group, which its
// administrator made for the group (install -d -m 2770 -g quillmark /srv/quillmark): a file
// made there takes the folder's group and is 0660. A file there is used only when it is the
// user's or the folder's group's and nobody outside them may write it or the folder; a new
// file is made whole beside its name and moved into place complete, and an empty or unfinished
// file of the user's own (a first save cut short) counts as none.
//
// The record in memory is what the getters, the details group and the customer window work
// on; it reaches the file only through store(). Failures are shown in message boxes (the
// runtime's message hook) and never stop the host. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/tps/table.hpp"
#include "tether/tether.h"

namespace qm::tether {

// What opening needs to know of its surroundings.
struct CustomerFolders {
    std::string local{};           // the local shelf folder, no trailing separator
    std::string network{};         // the network shelf folder; empty: the local one
    std::string networkSetting{};  // where it is set: "NetCabinet in /etc/quillmark/..."
};

struct Stamp {
    std::string versionText;  // the library's first module version text
    std::string programName;  // the host's PROGNAME
};

enum class NewerFile { None = 0, SavedCopy = 1, NoCopy = 2 };

class CustomerFile {
  public:
    CustomerFile();

    // APPINFO:OPENCUSTOMERINFO: 1 when the file holds a record with a ZIP Code.
    uint8_t open(const CustomerFolders& folders, const Stamp& stamp);
    // APPINFO:VALIDATECUSTOMERINFO.
    bool validate();
    // The record in memory as GCI, cut to length bytes or padded with blanks.
    void details(void* group, int32_t length) const;
    bool isForeign() const { return record_.getLong("ISFOREIGNCOUNTRY") != 0; }
    bool isFacility() const { return record_.getLong("USPSFACILITY") != 0; }

    bool fileOpen() const { return fileOpen_; }
    // True when the file, or the shelf folder it lies in, was refused and the user has been told
    // why in the one box that names the file, the folder and the setting that names it.
    bool refusedAndTold() const {
        return !fileOpen_ && !refusal_.empty() && (refusal_ == path_ || refusal_ == shelf_);
    }
    NewerFile newer() const { return newer_; }
    // The newer library's stamp (valid while newer() is not None).
    const tps::Record& stampRecord() const { return version_.record(); }
    const std::string& path() const { return path_; }

    // The customer window's opening when the file is not open: opens CustomerInfo, reads the
    // first record; the error is shown with caption "Error". True when it opened.
    bool openForWindow();
    // Reads the first record into memory again (cleared when there is none).
    bool readFirst();

    // Writes the record in memory back to its row: up to five attempts, `pause` apart.
    // On failure the error number and text of the last attempt.
    struct StoreFailure {
        int code;
        std::string text;
    };
    std::optional<StoreFailure> store();

    tps::Record& record() { return record_; }
    const tps::Record& record() const { return record_; }

    // How store() waits between attempts (tests shorten it).
    std::function<void(std::chrono::milliseconds)> pause;

  private:
    std::string address(std::string_view table) const;
    // True, with the user told once, when the shelf's file may not serve (a link, another
    // user's, not a customer file); the file is then neither opened nor written.
    bool refused();
    // Tells once that the file cannot serve, why and what to do; the file stays as it is.
    void refuse(const std::string& why, const std::string& remedy);
    // True, with the user told, when the shelf folder itself cannot serve.
    bool shelfRefused();
    // Step 4: true when the file belongs to a newer library (the state is then set).
    bool newerLibrary(const std::string& network);
    bool openCurrent(uint8_t& result);
    // Refuses a file whose content or table definitions are damaged, with what to do.
    void refuseDamaged(const std::string& fault);
    // True, with the user told, when the stamp's table is not in its layout.
    bool versionTableDamaged();
    // False when the customer table is in none of the older layouts either.
    bool convert();
    bool convertFrom(const tps::TableSchema& old);
    void create();
    void stampVersion(const Stamp& stamp);
    void addBlankRecordWhenEmpty();

    std::string path_;
    tps::Table table_;
    tps::Table version_;
    tps::Table saved_;
    tps::Record record_;
    bool fileOpen_ = false;
    NewerFile newer_ = NewerFile::None;
    std::string refusal_;       // the file last refused, told already
    std::string shelf_;         // the shelf folder of path_
    std::string shelfSetting_;  // where the shelf is set, when it is not the local one
    mode_t fileMode_ = 0600;
};

}  // namespace qm::tether
