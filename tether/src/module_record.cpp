/*
 * Fills the bridge's module group with this library's constants and builds both version texts from
 * those same fields, so a new version or build date is entered once here and the texts follow.
 */
#include "tether/src/module_record.hpp"

#include <cstring>

#include "platform/runtime/dates.hpp"
#include "tether/src/identity.hpp"

namespace qm::tether {

ModuleRecord ownModuleRecord() {
    ModuleRecord m;
    MIG& r = m.record;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.VERSIONNO = MIG::kVersion;
    r.GROUPSIZE = MIG::kSize;
    r.MODULEFILENAME = "Tether202.Dll";
    r.MODULEDESCRIPTION = "Identity Dll (R4)";
    r.MODULEVERSION = "8.16.03";
    r.MODULEBUILDNO = 9;
    r.MODULEBUILDDATE = rt::date(3, 18, 2010);
    r.MODULEFILEPATH.clear();
    const std::string build = std::to_string(+r.MODULEBUILDNO);
    const std::string two = build.size() < 2 ? "0" + build : build;
    const std::string date = dateLong(r.MODULEBUILDDATE);
    m.versionText =
        r.MODULEDESCRIPTION.str() + ": v" + r.MODULEVERSION.str() + "." + two + " of " + date;
    m.shortText = "R4 v" + r.MODULEVERSION.str() + "." + two + " -- " + date;
    return m;
}

}  // namespace qm::tether
