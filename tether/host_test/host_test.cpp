// The library as a host program meets it: loaded with dlopen from the build's program folder,
// every call through the exported C names, on a workstation of the test's own.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/runtime/queue.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/session.hpp"
#include "platform/window/user.hpp"
#include "switchboard/switchboard.h"
#include "testkit/files.hpp"
#include "testkit/library.hpp"
#include "testkit/process.hpp"
#include "tether/tests/tether_fixture.hpp"
#include "tether/tests/version_writer.hpp"
#include "tether/tether.h"

namespace {

using qm::tether::test::HostProgram;
using qm::tether::test::Workstation;

// The exported calls as function pointers, looked up while the object is built. Members are
// initialised in the order they are declared, so lib has to stay first: the lines after it pass it
// to the symbol lookup.
struct Tether {
// One line per export gives a member named after it with an underscore added. The type is taken
// from the declaration in tether.h, so a call through the pointer is checked like a direct one.
#define QM_TETHER_CALL(name) \
    decltype(&name) name##_ = qm::testkit::symbol<decltype(name)>(lib, #name)
    // RTLD_NOW makes an unresolved function fail the load here and not at some later call.
    // RTLD_LOCAL keeps the library's names out of the global scope, so the tests reach them
    // through this handle.
    void* lib = dlopen(qm::testkit::binFile("libTether.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    QM_TETHER_CALL(TETHER_INIT);
    QM_TETHER_CALL(TETHER_KILL);
    QM_TETHER_CALL(APPINFO_INITIALIZE);
    QM_TETHER_CALL(APPINFO_GETAPPLICATIONNAME);
    QM_TETHER_CALL(APPINFO_GETAPPLICATIONVERSION);
    QM_TETHER_CALL(APPINFO_GETAPPLICATIONBUILDNO);
    QM_TETHER_CALL(APPINFO_GETAPPLICATIONBUILDDATE);
    QM_TETHER_CALL(APPINFO_GETAPPLICATIONDISPLAYNAME);
    QM_TETHER_CALL(APPINFO_SETAPPLICATIONDISPLAYNAME);
    QM_TETHER_CALL(APPINFO_ISWINDOWSNT);
    QM_TETHER_CALL(APPINFO_MYFORMATTEDVERSION);
    QM_TETHER_CALL(APPINFO_CHECKFORLATERVERSION);
    QM_TETHER_CALL(APPINFO_AUTOCLOSEPROGRAM);
    QM_TETHER_CALL(APPINFO_OPENCUSTOMERINFO);
    QM_TETHER_CALL(APPINFO_VALIDATECUSTOMERINFO);
    QM_TETHER_CALL(APPINFO_CUSTOMERINFOREFUSED);
    QM_TETHER_CALL(APPINFO_GETCUSTOMERINFODETAILS);
    QM_TETHER_CALL(APPINFO_ISFOREIGNCUSTOMER);
    QM_TETHER_CALL(APPINFO_ISUSPSFACILITY);
    QM_TETHER_CALL(APPINFO_DOWNLOADEDVERSIONINFO);
    QM_TETHER_CALL(APPINFO_CUSTOMERINFOWINDOW);
    QM_TETHER_CALL(APPINFO_ABOUTBOX);
    QM_TETHER_CALL(BRIDGE_GETEXTERNALMODULEINFO);
    // The XML library, loaded with the identity library, writes the test's version files.
    qm::tether::test::VersionWriter writer{
        qm::testkit::symbol<decltype(MARKUP_LOCK_ALLOCATE)>(lib, "MARKUP_LOCK_ALLOCATE"),
        qm::testkit::symbol<decltype(MARKUP_LOADXMLFROMCSTRING)>(lib, "MARKUP_LOADXMLFROMCSTRING"),
        qm::testkit::symbol<decltype(MARKUP_IDENT_ADDDATAELEMENTS)>(lib,
                                                                    "MARKUP_IDENT_ADDDATAELEMENTS"),
        qm::testkit::symbol<decltype(MARKUP_WRITEOUT)>(lib, "MARKUP_WRITEOUT"),
        qm::testkit::symbol<decltype(MARKUP_DISPOSETOOL)>(lib, "MARKUP_DISPOSETOOL")};
};

// Calls an export that fills a fixed-width text and returns all N bytes, without looking for a
// terminator. N must be the width the export writes, since the call is given no size. The '#'
// filling makes bytes it left alone visible: a build number of "09" must come back as "09" and
// four blanks, not with '#' behind it.
template <size_t N>
std::string text(void (*call)(char*)) {
    char out[N];
    std::memset(out, '#', N);
    call(out);
    return std::string(out, N);
}

// One library and one workstation serve the whole suite, so what a test leaves in the library's
// memory or on the disk is there for the next. Tests that depend on a host program therefore call
// APPINFO_INITIALIZE themselves.
class TetherHost : public testing::Test {
  protected:
    // The library is loaded once, on the suite's workstation, as a program loads it at start.
    static void SetUpTestSuite() {
        // The workstation has to stand before the library is loaded, because code that runs at
        // load already belongs to the test's surroundings.
        workstation_ = std::make_unique<Workstation>();
        tether_ = std::make_unique<Tether>();
        ASSERT_NE(tether_->lib, nullptr) << dlerror();
    }
    static Tether& t() { return *tether_; }
    static const Workstation& ws() { return *workstation_; }

    static std::unique_ptr<Workstation> workstation_;
    static std::unique_ptr<Tether> tether_;
};
// Defined in this order, the two are destroyed in reverse at the end of the program: the library's
// pointers go before the workstation.
std::unique_ptr<Workstation> TetherHost::workstation_;
std::unique_ptr<Tether> TetherHost::tether_;

// The bridge is asked for the record by module file name, with version and size filled in first.
// No test code hands the record over, so a result of 1 means the library did it while loading.
TEST_F(TetherHost, TheModuleRecordWasHandedToTheBridgeAtLoad) {
    MIG m;
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    m.VERSIONNO = 1;
    m.GROUPSIZE = MIG::kSize;
    m.MODULEFILENAME = "Tether202.Dll";
    ASSERT_EQ(t().BRIDGE_GETEXTERNALMODULEINFO_(&m), 1);
    EXPECT_EQ(m.MODULEDESCRIPTION.str(), "Identity Dll (R4)");
    EXPECT_EQ(m.MODULEVERSION.str(), "8.16.03");
    EXPECT_EQ(+m.MODULEBUILDNO, 9);
}

// The steps build on one another: a blank identity after TETHER_INIT, a refused group, an accepted
// one, the texts taken from it, then a second program that replaces the first.
TEST_F(TetherHost, IdentityThroughTheExports) {
    qm::rt::HookRecorder hooks;
    t().TETHER_INIT_(nullptr, nullptr);
    EXPECT_EQ(qm::rt::clip(text<100>(t().APPINFO_GETAPPLICATIONNAME_)), "");

    HostProgram host;
    ASG bad = host.group();
    bad.VERSIONNO = 3;  // with the size of version 4
    uint8_t fatal = 0;
    EXPECT_EQ(t().APPINFO_INITIALIZE_(&bad, sizeof bad, &fatal), 0);
    EXPECT_EQ(fatal, 1);

    ASG good = host.group();
    // fatal still holds 1 from the refused call, so the 0 expected below shows that a good group
    // resets it.
    t().APPINFO_INITIALIZE_(&good, sizeof good, &fatal);
    EXPECT_EQ(fatal, 0);
    // The name is 9 letters and the field 100 wide, hence 91 blanks.
    EXPECT_EQ(text<100>(t().APPINFO_GETAPPLICATIONNAME_), "Concierge" + std::string(91, ' '));
    EXPECT_EQ(qm::rt::clip(text<20>(t().APPINFO_GETAPPLICATIONVERSION_)), "3.02.05");
    EXPECT_EQ(text<6>(t().APPINFO_GETAPPLICATIONBUILDNO_), "09    ");
    EXPECT_EQ(t().APPINFO_GETAPPLICATIONBUILDDATE_(), qm::rt::date(6, 23, 2022));
    EXPECT_EQ(qm::rt::clip(text<200>(t().APPINFO_GETAPPLICATIONDISPLAYNAME_)), "Concierge");
    // The display name starts as the application name but is held apart from it: after this call
    // the application name must still read Concierge.
    t().APPINFO_SETAPPLICATIONDISPLAYNAME_("Concierge Plus");
    EXPECT_EQ(qm::rt::clip(text<200>(t().APPINFO_GETAPPLICATIONDISPLAYNAME_)), "Concierge Plus");
    EXPECT_EQ(qm::rt::clip(text<100>(t().APPINFO_GETAPPLICATIONNAME_)), "Concierge");
    char version[100];
    // With 1 the text is the version and the two-digit build number; with 0 the compile date
    // follows. The length is given explicitly because the buffer is padded and need not end in a
    // null.
    t().APPINFO_MYFORMATTEDVERSION_(version, 1);
    EXPECT_EQ(qm::rt::clip({version, 100}), "3.02.05.09");
    t().APPINFO_MYFORMATTEDVERSION_(version, 0);
    EXPECT_EQ(qm::rt::clip({version, 100}), "3.02.05.09 Compiled 6/23/22");
    EXPECT_EQ(t().APPINFO_ISWINDOWSNT_(), 1);
    char anything[8] = {};
    EXPECT_EQ(t().APPINFO_CHECKFORLATERVERSION_(anything), 0);
    EXPECT_EQ(t().APPINFO_CHECKFORLATERVERSION_(nullptr), 0);

    HostProgram older("Almanac", "2.01.00", 3);
    // An older host passes the version 3 group with its smaller size. That pair is accepted,
    // unlike the mixed one above, so the return of 0 comes with fatal 0: the two results are read
    // separately.
    ASG v3 = older.group(3);
    EXPECT_EQ(t().APPINFO_INITIALIZE_(&v3, ASG::kOldSize, &fatal), 0) << "no customer yet";
    EXPECT_EQ(fatal, 0);
    EXPECT_EQ(qm::rt::clip(text<100>(t().APPINFO_GETAPPLICATIONNAME_)), "Almanac");
    // The second call finds the library already closed down and must simply return.
    t().TETHER_KILL_();
    t().TETHER_KILL_();
}

// A new workstation has a blank customer record. That makes the validation return 0 without
// counting as a refusal, and no message may be shown for it.
TEST_F(TetherHost, CustomerInformationThroughTheExports) {
    qm::rt::HookRecorder hooks;
    HostProgram host;
    ASG g = host.group();
    uint8_t fatal = 0;
    EXPECT_EQ(t().APPINFO_INITIALIZE_(&g, sizeof g, &fatal), 0);
    // Octal 0600 lets the owner read and write the file and gives group and others nothing.
    EXPECT_EQ(qm::testkit::fileMode(ws().customerFile()), 0600u);
    EXPECT_EQ(t().APPINFO_VALIDATECUSTOMERINFO_(), 0);
    EXPECT_EQ(t().APPINFO_CUSTOMERINFOREFUSED_(), 0) << "a blank record is no refusal";
    EXPECT_EQ(t().APPINFO_ISFOREIGNCUSTOMER_(), 0);
    EXPECT_EQ(t().APPINFO_ISUSPSFACILITY_(), 0);
    GCI details;
    // Filled with '#' so that a blank Company can only come from the call. The record here is
    // version 3, where the reader of RegDump.Ini gives version 1.
    std::memset(static_cast<void*>(&details), '#', sizeof details);
    t().APPINFO_GETCUSTOMERINFODETAILS_(&details, sizeof details);
    EXPECT_EQ(+details.VERSIONNO, 3);
    EXPECT_EQ(details.COMPANY.str(), "");
    t().APPINFO_GETCUSTOMERINFODETAILS_(nullptr, 569);
    EXPECT_EQ(t().APPINFO_OPENCUSTOMERINFO_(), 0);
    EXPECT_TRUE(hooks.messages().empty());
}

// The library's windows run on the host's window backend.
TEST_F(TetherHost, TheWindowsOpenOnTheHostsBackend) {
    qm::rt::HookRecorder hooks;
    HostProgram host;
    ASG g = host.group();
    uint8_t fatal = 0;
    t().APPINFO_INITIALIZE_(&g, sizeof g, &fatal);
    // The backend has to exist before a window is opened, and its steps are queued ahead: the
    // calls below do not return until their window has been closed, so nothing could be clicked
    // after them.
    qm::win::HeadlessUi ui;
    ui.then(" Customer Information Screen", [](qm::win::Window& w) {
        EXPECT_EQ(w.text("?LOC:PROGRAMNAME"), "Concierge");
        qm::win::user::enter(w, "?CUS:COMPANY", "Acme Mail");
        qm::win::user::click(w, "?CANCEL");
    });
    ui.then("  About Concierge", [](qm::win::Window& w) {
        EXPECT_EQ(w.text("?LOC:PROGVERSION"), "Version: 3.02.05.09 Compiled 6/23/22");
        qm::win::user::click(w, "?CLOSE");
    });
    EXPECT_EQ(t().APPINFO_CUSTOMERINFOWINDOW_(0), 0);
    t().APPINFO_ABOUTBOX_();
    // No steps left means both windows really opened; without this check a window that did not
    // appear would leave its expectations unrun.
    EXPECT_TRUE(ui.problems().empty());
    EXPECT_EQ(ui.stepsLeft(), 0u);
    GCI details;
    t().APPINFO_GETCUSTOMERINFODETAILS_(&details, sizeof details);
    EXPECT_EQ(details.COMPANY.str(), "Acme Mail")
        << "a cancelled window leaves its entries in memory";
    EXPECT_EQ(t().APPINFO_VALIDATECUSTOMERINFO_(), 0) << "but not in the file";
}

// A host's main window: it asks for the session-end handling when it opens and notes what
// it takes afterwards.
class HostMain final : public qm::win::WindowManager {
  public:
    // autoClose chooses whether the window asks the library for the session-end handling, so the
    // same class shows the behaviour with it and without it.
    HostMain(Tether& t, bool autoClose) : t_(t), autoClose_(autoClose) {}
    std::vector<std::string> taken;
    qm::win::Level Init() override {
        window().setCaption("Host Main");
        Open();
        return qm::win::Level::Benign;
    }
    // Both branches go on to the base class, which still has to handle the event itself.
    qm::win::Level TakeWindowEvent() override {
        if (eventCode() == qm::win::events::OpenWindow && autoClose_) {
            t_.APPINFO_AUTOCLOSEPROGRAM_();
        } else if (eventCode() == kSaveLater) {
            taken.push_back("save later");
        }
        return WindowManager::TakeWindowEvent();
    }
    // Noted before the base class closes the window, so the place of "closed" in the list tells
    // which events were taken ahead of it.
    qm::win::Level Kill() override {
        taken.push_back("closed");
        return WindowManager::Kill();
    }
    static constexpr qm::win::EventCode kSaveLater = 1400;

  private:
    Tether& t_;
    bool autoClose_;
};

// The same script runs twice, with only the handling switched. With it the window closes before
// the waiting event is taken, and the list is just "closed"; without it the event comes first and
// the list is "save later", "closed".
TEST_F(TetherHost, AtTheSessionEndTheHostsMainWindowClosesFirst) {
    for (const bool autoClose : {true, false}) {
        qm::win::HeadlessUi ui;
        HostMain host(t(), autoClose);
        ui.then("Host Main", [](qm::win::Window& w) {
            // Posted ahead of the session end on purpose: in plain queue order it would be taken
            // first, so its absence shows that the close overtook it.
            w.post(HostMain::kSaveLater);
            qm::win::requestSessionEnd();
        });
        host.Run();
        const std::vector<std::string> expected =
            autoClose ? std::vector<std::string>{"closed"}
                      : std::vector<std::string>{"save later", "closed"};
        EXPECT_EQ(host.taken, expected) << autoClose;
        // Both runs must end through the session end, not because the backend had to close a
        // window left without a step.
        EXPECT_EQ(ui.unscriptedCloses(), 0);
    }
}

// The return value is 0 in both calls, so the group itself tells the cases apart: size 161 leaves
// the '#' filling untouched, while the right size, 162, gets a blank version and a 0 flag.
TEST_F(TetherHost, NoVersionFileNoNewestVersion) {
    GRPDOWNLOADEDVERSIONTYPE g;
    std::memset(static_cast<void*>(&g), '#', sizeof g);
    g.VERSIONNO = 1;
    g.GROUPSIZE = 161;
    EXPECT_EQ(t().APPINFO_DOWNLOADEDVERSIONINFO_(&g), 0);
    EXPECT_EQ(g.LATESTVERSION.raw(), std::string(14, '#')) << "a wrong size leaves the group alone";
    g.GROUPSIZE = 162;
    EXPECT_EQ(t().APPINFO_DOWNLOADEDVERSIONINFO_(&g), 0);
    EXPECT_EQ(+g.VERSIONNO, 1);
    EXPECT_EQ(+g.GROUPSIZE, 162);
    EXPECT_EQ(g.LATESTVERSION.str(), "");
    EXPECT_EQ(g.ISSUPERSEDED, 0);
    EXPECT_EQ(t().APPINFO_DOWNLOADEDVERSIONINFO_(nullptr), 0);
}

// Puts a version file on the shelf before the host starts, then checks what APPINFO_INITIALIZE
// took from it. The first of the two numbers passed, 81300, comes back as the download date.
TEST_F(TetherHost, TheVersionFileIsReadAtInitialize) {
    qm::rt::HookRecorder hooks;
    qm::tether::test::writeVersionFile(
        t().writer, ws().shelf() + "/VersionControl.Qmz",
        "<ProductVersions>" + qm::tether::test::product(5, qm::tether::test::kFullEntry) +
            "</ProductVersions>",
        {"81300", "4500000"});
    HostProgram host;
    ASG g = host.group();
    uint8_t fatal = 0;
    t().APPINFO_INITIALIZE_(&g, sizeof g, &fatal);
    GRPDOWNLOADEDVERSIONTYPE v;
    std::memset(static_cast<void*>(&v), 0, sizeof v);
    v.VERSIONNO = 1;
    v.GROUPSIZE = 162;
    // An assertion and not an expectation, because the fields below mean nothing unless the call
    // reports a version.
    ASSERT_EQ(t().APPINFO_DOWNLOADEDVERSIONINFO_(&v), 1);
    EXPECT_EQ(v.LATESTVERSION.str(), "3.02.06.01");
    EXPECT_EQ(v.THISVERSION.str(), "3.02.05.09");
    EXPECT_EQ(v.ISSUPERSEDED, 2);
    EXPECT_EQ(+v.DATETHISWASDOWNLOADED, 81300);
    EXPECT_EQ(v.PRODUCTWEBPAGEURL.str(), "www.quillmark.example/concierge");
    // With the file gone, a second start must forget what the first one read. Removing it also
    // leaves the shared shelf without a version file, which NoVersionFileNoNewestVersion relies on
    // if the tests run in another order.
    std::filesystem::remove(ws().shelf() + "/VersionControl.Qmz");
    t().APPINFO_INITIALIZE_(&g, sizeof g, &fatal);
    EXPECT_EQ(t().APPINFO_DOWNLOADEDVERSIONINFO_(&v), 0) << "read again at every start";
}

}  // namespace
