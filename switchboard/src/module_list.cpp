/*
 * Records modules in a table file and looks them up by name or by position. open() decides whether
 * the list is usable, and until it succeeds writes do nothing and lookups find nothing. Every
 * lookup goes through readFromStart(), which hands records to a callback until one is accepted;
 * write() uses it too, to choose between updating a record and adding one. Paths are worked out in
 * the calling process and never taken from the caller's record.
 */
#include "switchboard/src/module_list.hpp"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

#include "platform/os/modules.hpp"
#include "platform/runtime/dates.hpp"

namespace qm::bridge {

namespace {

constexpr std::string_view kFileName = "QmkModules.Tps";
constexpr int32_t kBridgeBuildDate = 76172;  // 17 July 2009

tps::TableSchema listSchema() {
    return {.name = "QmkListModules",
            .prefix = "WLM",
            .fields = {tps::blob("MIG", MIG::kSize), tps::lng("DATESTAMP"), tps::lng("TIMESTAMP")},
            .key = {}};
}

MIG clearedRecord() {
    MIG m;
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    m.VERSIONNO = MIG::kVersion;
    m.GROUPSIZE = MIG::kSize;
    m.MODULEFILENAME.clear();
    m.MODULEDESCRIPTION.clear();
    m.MODULEVERSION.clear();
    m.MODULEFILEPATH.clear();
    return m;
}

// The loader keeps a path as it was given to it, which may be relative.
std::string absolute(const std::string& path) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    // Normalising works on the text alone: "/a/b/../c" becomes "/a/c", with no symbolic link
    // followed. On an error the path is returned as it came.
    return ec ? path : full.lexically_normal().string();
}

std::string ownLibraryPath() {
    Dl_info info{};
    // Asks the loader which library holds the address of a function in this file; any function
    // defined here would do.
    if (::dladdr(reinterpret_cast<void*>(&clearedRecord), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    return absolute(info.dli_fname);
}

}  // namespace

ModuleList::ModuleList() : table_(listSchema()) {}

MIG ModuleList::bridgeRecord() {
    MIG m = clearedRecord();
    m.MODULEFILENAME = "Switchboard202.Dll";
    m.MODULEDESCRIPTION = "Bridge Communications Dll";
    m.MODULEVERSION = "7.03.02";
    m.MODULEBUILDNO = 11;
    m.MODULEBUILDDATE = kBridgeBuildDate;
    m.MODULEFILEPATH = ownLibraryPath();
    return m;
}

std::optional<MIG> ModuleList::normalise(const MIG& caller) {
    // Version and size are compared first because the fields can be read rightly only if the
    // caller's layout is this one.
    if (caller.VERSIONNO != MIG::kVersion || caller.GROUPSIZE != MIG::kSize) {
        return std::nullopt;
    }
    MIG m = clearedRecord();
    m.MODULEFILENAME = caller.MODULEFILENAME;
    m.MODULEDESCRIPTION = caller.MODULEDESCRIPTION;
    m.MODULEVERSION = caller.MODULEVERSION;
    m.MODULEBUILDNO = caller.MODULEBUILDNO;
    m.MODULEBUILDDATE = caller.MODULEBUILDDATE;
    return m;
}

void ModuleList::open(const std::string& shelfFolder) {
    // Reset first, so that a failed second open does not leave the list marked usable.
    usable_ = false;
    if (shelfFolder.empty()) {
        return;
    }
    const std::string address = shelfFolder + (shelfFolder.ends_with('/') ? "" : "/") +
                                std::string(kFileName) + "\\!QmkListModules";
    // Code 52 counts as usable too, so that outcome never leads to createTable.
    if (table_.open(address, tps::Access::ReadWrite) || table_.errorCode() == 52) {
        usable_ = true;
        return;
    }
    // The list names the user's own programs: readable by its owner only.
    usable_ = tps::createTable(address, listSchema(), 0600).code == 0 &&
              table_.open(address, tps::Access::ReadWrite);
}

bool ModuleList::readFromStart(const std::function<bool(const WLM&)>& stop) {
    if (!usable_ || !table_.setToStart()) {
        return false;
    }
    while (table_.next()) {
        WLM w;
        // A record that cannot be copied into a WLM is passed over without ending the scan. On
        // true, the table still stands at the accepted record, which write() needs for its put().
        if (table_.record().copyTo(w) && stop(w)) {
            return true;
        }
    }
    return false;
}

void ModuleList::write(MIG record) {
    if (!usable_) {
        return;
    }
    if (std::string path = os::loadedModulePath(record.MODULEFILENAME.view()); !path.empty()) {
        record.MODULEFILEPATH = absolute(path);
    } else if (record.MODULEFILENAME == bridgeRecord().MODULEFILENAME) {
        // The bridge can be loaded under a file name other than the one it records, so its path
        // comes from its own code address when the search by name finds nothing.
        record.MODULEFILEPATH = bridgeRecord().MODULEFILEPATH;
    } else {
        record.MODULEFILEPATH.clear();
    }
    WLM found{};
    if (readFromStart([&](const WLM& w) {
            // Copied for every record, but used only after a match, when it holds the matching
            // one.
            found = w;
            return w.MODULE.MODULEFILENAME == record.MODULEFILENAME;
        })) {
        // Only the module group is replaced; the date and time of the first recording stay.
        found.MODULE = record;
        table_.record().copyFrom(found);
        table_.put();
        return;
    }
    WLM fresh{};
    fresh.MODULE = record;
    fresh.DATESTAMP = rt::today();
    fresh.TIMESTAMP = rt::clock();
    table_.record().copyFrom(fresh);
    table_.add();
}

std::optional<MIG> ModuleList::find(const rt::FixedText<60>& name) {
    std::optional<MIG> out;
    readFromStart([&](const WLM& w) {
        if (w.MODULE.MODULEFILENAME == name) {
            out = w.MODULE;
            return true;
        }
        return false;
    });
    return out;
}

std::optional<MIG> ModuleList::nth(int64_t p) {
    std::optional<MIG> out;
    int64_t count = 0;
    readFromStart([&](const WLM& w) {
        // For p below 1 the count never matches, so the whole list is read and the result is
        // nullopt, as it is for p past the end.
        if (++count == p) {
            out = w.MODULE;
            return true;
        }
        return false;
    });
    return out;
}

}  // namespace qm::bridge
