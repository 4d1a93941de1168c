/*
 * Joins the host's identity, the customer file, the version data and the peer libraries behind one
 * long-lived object. Start-up runs through initialize, which checks the group, takes the identity,
 * opens the customer file, loads the version data and shows any notice. Later calls work on the
 * members filled there, so their results depend on that start-up having succeeded. Peers are
 * reached through function pointers, and a null one is skipped.
 */
#include "tether/src/library.hpp"

#include "markupstore/markupstore.h"
#include "platform/profile/profile.hpp"
#include "switchboard/switchboard.h"
#include "tether/src/about_box.hpp"
#include "tether/src/customer_window.hpp"
#include "tether/src/version_notice.hpp"

namespace qm::tether {

TetherLibrary::TetherLibrary(Peers peers) : peers_(peers), module_(ownModuleRecord()) {}

TetherLibrary& TetherLibrary::instance() {
    // Never destroyed: calls may come from the host's other threads and from other libraries'
    // unload while the process ends.
    static TetherLibrary* const library = new TetherLibrary;
    return *library;
}

void TetherLibrary::load() {
    XEI xei{};
    xei.VERSIONNO = 1;
    xei.GROUPSIZE = sizeof(XEI);
    if (peers_.markupInitialize != nullptr) {
        peers_.markupInitialize(&xei);
    }
    versions_ = {};
    // The peer gets a pointer to a local copy, so it cannot alter module_ and must not keep the
    // pointer after the call.
    MIG record = module_.record;
    if (peers_.setModuleInfo != nullptr) {
        peers_.setModuleInfo(&record);
    }
}

void TetherLibrary::hostInit(void* errorObject, void* settingsObject) {
    // The peers are told only when host_ accepts the call; hostKill keeps the same rule, so a call
    // host_ turns down goes no further.
    if (!host_.init(errorObject, settingsObject)) {
        return;
    }
    if (peers_.switchboardInit != nullptr) {
        peers_.switchboardInit(errorObject, settingsObject);
    }
    if (peers_.markupstoreInit != nullptr) {
        peers_.markupstoreInit(errorObject, settingsObject);
    }
}

void TetherLibrary::hostKill() {
    if (!host_.kill()) {
        return;
    }
    if (peers_.switchboardKill != nullptr) {
        peers_.switchboardKill();
    }
    if (peers_.markupstoreKill != nullptr) {
        peers_.markupstoreKill();
    }
}

uint8_t TetherLibrary::initialize(const void* group, int32_t length, uint8_t* fatal) {
    uint8_t ignored = 0;
    // A null fatal is redirected to a local, so the code below can write the flag without testing
    // again.
    uint8_t& isFatal = fatal != nullptr ? *fatal : ignored;
    isFatal = 0;
    // An empty QmDir(0) is refused even with a good group, because the customer file and the
    // version file are both located through it.
    const std::optional<ASG> checked =
        genLib_.QmDir(0).empty() ? std::nullopt : Identity::readStartUpGroup(group, length);
    if (!checked) {
        isFatal = 1;
        return 0;
    }
    const uint8_t product = static_cast<uint8_t>(checked->PROGRAMCLASSNUMBER & 0xFF);
    // The order matters: the open needs the program name, the version load needs the product
    // number, and the notice needs the loaded versions. The result is that of the open alone, so a
    // zero with fatal still 0 means the group was accepted but the open returned 0.
    identity_.take(*checked, products_.ProductName(product));
    const uint8_t result = openCustomerInfo();
    loadVersionControl();
    newVersionNotice();
    return result;
}

uint8_t TetherLibrary::openCustomerInfo() {
    return customer_.open({.local = genLib_.QmDir(0),
                           .network = genLib_.QmNetDir(0),
                           .networkSetting = genLib_.InstallSettingSource("NetCabinet")},
                          {.versionText = module_.versionText, .programName = identity_.name()});
}

void TetherLibrary::loadVersionControl() {
    versions_ = readVersionFile(
        peers_.markup, genLib_.QmDir(0) + "/" + std::string(kVersionFileName), identity_.product());
}

uint8_t TetherLibrary::downloadedVersionInfo(GRPDOWNLOADEDVERSIONTYPE& group) const {
    // The tether:: prefix is needed, as the member of the same name hides the free function.
    return tether::downloadedVersionInfo(versions_, identity_.formattedVersion(true), group);
}

bool TetherLibrary::newVersionNotice() {
    GRPDOWNLOADEDVERSIONTYPE newest{};
    // Version and size are filled in before the call to describe the group's layout, as an outside
    // caller would do. The notice is called even when known is false and is left to act on that.
    newest.VERSIONNO = GRPDOWNLOADEDVERSIONTYPE::kVersion;
    newest.GROUPSIZE = GRPDOWNLOADEDVERSIONTYPE::kSize;
    const bool known = downloadedVersionInfo(newest) != 0;
    return showNewVersionNotice({.file = settingsFile()}, newest, known, identity_.name(), genLib_);
}

uint8_t TetherLibrary::customerWindow(uint8_t) {
    return customerInfoWindow(customer_, identity_.displayName(), module_.shortText,
                              module_.versionText);
}

void TetherLibrary::aboutBox() {
    AboutBox box(identity_, products_);
    box.Run();
}

std::string TetherLibrary::settingsFile() const {
    return profile::joinPath(profile::QMINI_GETQMFOLDER(), "Tether.Ini");
}

}  // namespace qm::tether
