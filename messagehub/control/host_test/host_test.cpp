// The control library as a program meets it: loaded with dlopen from the build's program
// folder, every call through the exported C names, on a workstation of the test's own. A
// stand-in MessageHub signs on to the real bridge as program 25 and takes the upload's text.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/gen_lib.hpp"
#include "common/install_ini.hpp"
#include "markupstore/markupstore.h"
#include "messagehub/control/messagehub_control.h"
#include "platform/os/window_port.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "switchboard/switchboard.h"
#include "testkit/files.hpp"
#include "testkit/library.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace fs = std::filesystem;

namespace {

struct HubLibrary {
#define QM_HUB_CALL(name) decltype(&name) name##_ = qm::testkit::symbol<decltype(name)>(lib, #name)
    void* lib =
        dlopen(qm::testkit::binFile("libMessageHubControl.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    QM_HUB_CALL(MESSAGEHUBCONTROL_INIT);
    QM_HUB_CALL(HUB_INITIALIZE);
    QM_HUB_CALL(HUB_LASTERRNO);
    QM_HUB_CALL(HUB_LASTERRMSG);
    QM_HUB_CALL(HUB_INPUTFOLDER);
    QM_HUB_CALL(HUB_UPLOADSTATISTICS);
    QM_HUB_CALL(HUB_FILEUPLOAD);
    QM_HUB_CALL(HUB_DISPLAYERRQUEUE);
    // The bridge and the XML library, loaded with the control library.
    QM_HUB_CALL(BRIDGE_SIGNON);
    QM_HUB_CALL(BRIDGE_SIGNOFF);
    QM_HUB_CALL(BRIDGE_GETNEXTSIGNAL);
    QM_HUB_CALL(MARKUP_LOCK_ALLOCATE);
    QM_HUB_CALL(MARKUP_LOADFROMQMZFILE);
    QM_HUB_CALL(MARKUP_GETXMLFORM);
    QM_HUB_CALL(MARKUP_DISPOSETOOL);
#undef QM_HUB_CALL
};

class HubHost : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        env_ = std::make_unique<qm::testkit::TempEnv>();
        qm::rt::makeFolders(env_->settings(), 0700);
        qm::rt::makeFolders(env_->path("priv"), 0700);
        qm::rt::makeFolders(env_->path("shelf"), 0700);
        qm::testkit::writeFile(env_->settings() + "/QMKInstall.Ini",
                               "[Quillmark]\nPrivateDir=" + env_->path("priv") +
                                   "\nCabinet=" + env_->path("shelf") + "\n");
        hub_ = std::make_unique<HubLibrary>();
        ASSERT_NE(hub_->lib, nullptr) << dlerror();
        hub_->MESSAGEHUBCONTROL_INIT_(nullptr, nullptr);
    }
    static HubLibrary& hub() { return *hub_; }
    static std::string lastMessage() {
        char message[200];
        hub().HUB_LASTERRMSG_(message);
        return qm::rt::clip({message, sizeof message});
    }
    static std::string path(const char* rel) { return env_->path(rel); }
    std::string uploads() const {
        char folder[512];
        hub().HUB_INPUTFOLDER_(folder, 1);
        return qm::rt::clip({folder, sizeof folder});
    }

    static std::unique_ptr<qm::testkit::TempEnv> env_;
    static std::unique_ptr<HubLibrary> hub_;
};
std::unique_ptr<qm::testkit::TempEnv> HubHost::env_;
std::unique_ptr<HubLibrary> HubHost::hub_;

// MessageHub as far as the upload needs it: signed on as program 25 with a window of the
// headless port, taking the texts the bridge announces.
class StandInHub {
  public:
    static constexpr int32_t kWakeUp = 1035;

    explicit StandInHub(HubLibrary& hub)
        : hub_(hub), port_(dynamic_cast<qm::os::HeadlessWindows*>(&qm::os::windowPort())) {
        if (port_ == nullptr) {
            return;
        }
        window_ = port_->create({0, 0, 10, 10}, false);
        GBS g{};
        g.VERSIONNO = GBS::kVersion;
        g.GROUPSIZE = GBS::kSize;
        g.MYCOMPLETEEXEPATH = qm::common::cGenLib().AppCompletePathName();
        g.MYAPPLICATIONCODE = 25;
        g.MYMAINWINDOWHANDLE = window_;
        g.MYDESIGNATEDEVENT = kWakeUp;
        g.MYBINARYINDICATORSA = 1;  // one instance by program code, found by it
        g.MYBINARYINDICATORSB = 0;
        signedOn_ = hub_.BRIDGE_SIGNON_(&g, 0) == 0;
    }
    ~StandInHub() {
        if (signedOn_) {
            hub_.BRIDGE_SIGNOFF_();
        }
        if (port_ != nullptr && window_ != 0) {
            port_->destroy(window_);
        }
    }
    bool signedOn() const { return signedOn_; }

    // The next text, once the bridge has woken the window; blank when none came in time.
    std::string nextText() {
        for (int i = 0; i < 300; ++i) {
            for (const auto& p : port_->takePosted(window_)) {
                MSG1 m{};
                if (p.message == kWakeUp && hub_.BRIDGE_GETNEXTSIGNAL_(&m) == 901) {
                    return m.TEXTMESSAGE.str();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

  private:
    HubLibrary& hub_;
    qm::os::HeadlessWindows* port_;
    qm::os::WindowHandle window_ = 0;
    bool signedOn_ = false;
};

TEST_F(HubHost, AnUploadIsWrittenAndAnnouncedToMessageHub) {
    qm::testkit::writeFile(path("shelf/RegDump.Ini"),
                           "[CustInfo]\nWwCustNo=100200\nZip=20260\nContact=Ada Lane\n"
                           "[ThisDump]\nThisProgramNumber=12\n");
    qm::testkit::writeFile(path("usage.ini"), "[Buttons]\nRates=4\n");

    EXPECT_EQ(hub().HUB_UPLOADSTATISTICS_(path("usage.ini").c_str()), 0);
    EXPECT_EQ(hub().HUB_LASTERRNO_(), 701);

    const int32_t group[4] = {1, 16, 4711, 12};
    ASSERT_EQ(hub().HUB_INITIALIZE_(group), 1);
    StandInHub messageHub(hub());
    ASSERT_TRUE(messageHub.signedOn());
    ASSERT_EQ(hub().HUB_UPLOADSTATISTICS_(path("usage.ini").c_str()), 1) << lastMessage();
    EXPECT_EQ(messageHub.nextText(), "StatsUpload");

    ASSERT_TRUE(fs::is_directory(uploads()));
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(uploads())) {
        files.push_back(e.path());
    }
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(name.starts_with("STATS-")) << name;
    EXPECT_TRUE(name.ends_with("-1-12-4711.Qmz")) << name;

    const int32_t tool = hub().MARKUP_LOCK_ALLOCATE_(40);
    ASSERT_EQ(hub().MARKUP_LOADFROMQMZFILE_(tool, files[0].c_str()), 1);
    std::vector<char> xml(1 << 15);
    hub().MARKUP_GETXMLFORM_(tool, xml.data(), static_cast<int32_t>(xml.size()));
    hub().MARKUP_DISPOSETOOL_(tool);
    const std::string text = xml.data();
    for (const char* part : {"<StatsUpload", "<WwCustNo>100200</WwCustNo>", "<Zip5>20260</Zip5>",
                             "<AppCodeNo>12</AppCodeNo>", "<Rates>4</Rates>"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
    EXPECT_EQ(text.find("Ada Lane"), std::string::npos);
}

TEST_F(HubHost, WithoutMessageHubTheFileStaysAndTheBridgeErrorIsGiven) {
    qm::testkit::writeFile(path("shelf/RegDump.Ini"), "[CustInfo]\nZip=20260\n");
    qm::testkit::writeFile(path("usage.ini"), "[Buttons]\nRates=4\n");
    const int32_t group[4] = {1, 16, 4711, 12};
    hub().HUB_INITIALIZE_(group);  // the first test's start-up may have come first
    fs::remove_all(uploads());
    EXPECT_EQ(hub().HUB_UPLOADSTATISTICS_(path("usage.ini").c_str()), 0);
    EXPECT_EQ(lastMessage(), "Err#711:  Bridge signal failed");
    // The file upload does nothing at all, not even empty the queue.
    char inOut[20] = "x";
    EXPECT_EQ(hub().HUB_FILEUPLOAD_("a", inOut, 1), 0);
    EXPECT_EQ(hub().HUB_LASTERRNO_(), 711);
    // Without a window system the error window closes at once and leaves the queue.
    hub().HUB_DISPLAYERRQUEUE_();
    EXPECT_EQ(hub().HUB_LASTERRNO_(), 711);
    EXPECT_EQ(std::distance(fs::directory_iterator(uploads()), fs::directory_iterator()), 1);
}

}  // namespace
