/*
 * Drives the one shared HubControl through its public calls and checks both the answer and the
 * error queue each call leaves. Tests built on the Control fixture reset that shared object before
 * and after themselves and point its folders into a temporary folder, so no group, peer or error
 * passes from one test to the next. Where a clock reading ends up in an upload name, FixedNow pins
 * it and the whole name can be compared. The remaining tests check folder paths, name parsing, the
 * error queue and the version text without the fixture.
 */
#include "messagehub/control/src/control.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/ini.hpp"
#include "testkit/temp_folder.hpp"

namespace fs = std::filesystem;
using qm::hub::ClientGroup;
using qm::hub::HubControl;
using qm::hub::InstallFolders;

namespace {

// The folder source reads install at the moment it is called, so a test may change a folder after
// SetUp and the control sees the new value on its next question.
class Control : public ::testing::Test {
  protected:
    void SetUp() override {
        control().resetForTest();
        control().setFolderSource([this] { return install; });
    }
    void TearDown() override {
        // The control outlives the fixture, so the source that captured this has to be replaced
        // here; otherwise a later call would read a destroyed object. The peers go before the
        // reset for a like reason: recorders that refer to locals of the test body are already
        // dead.
        control().setFolderSource(&InstallFolders::fromInstallSettings);
        control().setPeers({});
        control().resetForTest();
    }
    static HubControl& control() { return HubControl::instance(); }
    std::vector<int32_t> numbers() {
        std::vector<int32_t> out;
        for (const auto& row : control().errors().rows()) {
            out.push_back(row.number);
        }
        return out;
    }

    qm::testkit::TempFolder folder;
    // Must stay declared after folder, because members are initialised in order of declaration and
    // this one asks folder for its path.
    InstallFolders install{folder.path().string(), "/shelf", ""};
};

TEST_F(Control, BadGroupsAreRefusedWithTheCauseBelowTheGeneralError) {
    struct Case {
        ClientGroup group;
        std::vector<int32_t> errors;
    };
    // Errors are listed newest first: the cause is recorded before the general 101, which
    // therefore stands in front. In the third row both leading values are wrong, yet only 111
    // appears, so the check of the first value ends the matter.
    const Case cases[] = {
        {{2, 16, 7, 5}, {101, 111}},
        {{1, 15, 7, 5}, {101, 112}},
        {{2, 15, 7, 5}, {101, 111}},
    };
    // There is no reset between the cases, so the exact comparison also shows that a new
    // initialize drops the errors of the one before.
    for (const Case& c : cases) {
        EXPECT_FALSE(control().initialize(&c.group));
        EXPECT_EQ(numbers(), c.errors);
        EXPECT_FALSE(control().isInitialized());
    }
    EXPECT_EQ(control().errors().listing(),
              "Err#101:  Bad Input Group\r\nErr#111:  Bad Input Group Version Number\r\n");
}

TEST_F(Control, ASecondInitializeFailsYetItsGroupNamesTheUploads) {
    const ClientGroup first{1, 16, 700, 5};
    ASSERT_TRUE(control().initialize(&first));
    EXPECT_EQ(control().errors().lastNumber(), 0);
    EXPECT_EQ(control().errors().lastMessage(), "");
    const ClientGroup second{1, 16, 800, 12};
    EXPECT_FALSE(control().initialize(&second));
    EXPECT_EQ(control().errors().lastMessage(), "Err#102:  Already Initialized");
    EXPECT_TRUE(control().isInitialized());
    qm::rt::FixedNow now(80000, 4500);
    // The parts come from the second group, with its last value ahead of its third: 12 is the
    // program code and 800 the window handle.
    EXPECT_EQ(control().makeUploadFileName(1), "STATS-80000-4500-1-12-800");
}

TEST_F(Control, UploadNamesNeedInitializeAndCarryKindWordAndNumber) {
    qm::rt::FixedNow now(76000, 123456);
    EXPECT_EQ(control().makeUploadFileName(1), "");
    EXPECT_EQ(control().errors().lastMessage(), "Err#601:  Not in business");
    const ClientGroup group{1, 16, -1234, 25};
    ASSERT_TRUE(control().initialize(&group));
    // The handle -1234 brings its own minus sign, which follows the joining hyphen and gives two
    // in a row.
    EXPECT_EQ(control().makeUploadFileName(2), "SFTP-76000-123456-2-25--1234");
    // A kind without a word of its own still gets a name: the word becomes UNDEF and the number 7
    // stays in the fourth part.
    EXPECT_EQ(control().makeUploadFileName(7), "UNDEF-76000-123456-7-25--1234");
}

TEST_F(Control, TwoNamesInOneHundredthDifferAndKeepTheirProgramCode) {
    const ClientGroup group{1, 16, -99, 1002};
    ASSERT_TRUE(control().initialize(&group));
    qm::rt::FixedNow now(76000, 100);
    std::set<std::string> names;
    // The clock stands still, so all three calls start from the same base name. The first keeps it
    // bare and the second gets "-2"; as the counter comes last, the program code stays the fifth
    // part.
    for (int i = 0; i < 3; ++i) {
        const std::string name = control().makeUploadFileName(1);
        EXPECT_EQ(qm::hub::programCodeOfUploadName(name), 1002) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(names.count("STATS-76000-100-1-1002--99"));
    EXPECT_TRUE(names.count("STATS-76000-100-1-1002--99-2"));
}

TEST_F(Control, NamesAreCutAt45Characters) {
    const ClientGroup group{1, 16, -2147483647, -2147483647};
    ASSERT_TRUE(control().initialize(&group));
    qm::rt::FixedNow now(2147483, 8640000);
    // Uncut, the name would have 51 characters. The first 40 reach up to the hyphen before the
    // handle, so 45 leave only "-2147" of the handle.
    const std::string name = control().makeUploadFileName(99999);
    EXPECT_EQ(name.size(), 45u);
    EXPECT_EQ(name,
              std::string("UNDEF-2147483-8640000-99999--2147483647--2147483647").substr(0, 45));
}

// Four parts are too few and "x" is no number. In the third name the extension hangs on the sixth
// part, so the fifth still reads as 5.
TEST(UploadName, ProgramCodeOfMalformedNames) {
    EXPECT_EQ(qm::hub::programCodeOfUploadName("STATS-1-2-1"), std::nullopt);
    EXPECT_EQ(qm::hub::programCodeOfUploadName("STATS-1-2-1-x-3"), std::nullopt);
    EXPECT_EQ(qm::hub::programCodeOfUploadName("STATS-1-2-1-5-3.Qmz"), 5);
}

TEST_F(Control, FoldersAreMadeOneLevelAtATime) {
    const std::string hub = folder.file("Hub");
    // Hub does not exist yet either; this one call makes both it and the folder below it.
    EXPECT_EQ(control().inputFolder(1), hub + "/StatsUpload");
    EXPECT_TRUE(fs::is_directory(hub + "/StatsUpload"));
    EXPECT_EQ(control().baseDataFolder(), hub);
    EXPECT_EQ(control().inputFolder(2), hub + "/FileUpload");
    // What the hub keeps there (statistics, uploads) is the user's alone, whatever the umask.
    for (const char* made : {"", "/StatsUpload", "/FileUpload"}) {
        EXPECT_EQ(fs::status(hub + made).permissions(), fs::perms::owner_all) << hub << made;
    }
    EXPECT_EQ(control().errors().lastNumber(), 0);

    EXPECT_EQ(control().inputFolder(3), "");
    EXPECT_EQ(control().errors().lastMessage(), "Err#401:  Bad Function #3");
    // The queue describes the last call only.
    EXPECT_EQ(control().outputFolder(), "");
    // An empty answer is not an error here, and the 401 of the call before is gone.
    EXPECT_EQ(control().errors().lastNumber(), 0);
}

// The private folder must already exist; just the levels below it are made on demand. The same
// cause is reported as 301 when asked for directly and as 401 when met on the way to an input
// folder.
TEST_F(Control, AMissingPrivateFolderIsNotMade) {
    install.privateDir = folder.file("absent");
    EXPECT_EQ(control().baseDataFolder(), "");
    EXPECT_EQ(control().errors().lastMessage(), "Err#301:  Bad Basic Data Folder");
    EXPECT_EQ(control().inputFolder(1), "");
    EXPECT_EQ(control().errors().lastMessage(), "Err#401:  Bad Basic Data Folder");
    EXPECT_FALSE(fs::exists(install.privateDir));
    install.privateDir = "";
    EXPECT_EQ(control().baseDataFolder(), "");
}

TEST_F(Control, AnUploadFolderThatCannotBeMadeIsReported) {
    fs::create_directory(folder.file("Hub"));
    qm::rt::iniWrite(folder.file("Hub/StatsUpload"), "a", "b", "c");  // a file in the way
    EXPECT_EQ(control().inputFolder(1), "");
    EXPECT_EQ(control().errors().lastMessage(), "Err#401:  Validate/Create failed");
}

// The net shelf wins over the local one. With neither, the RegDump path is empty while the message
// folders become relative paths, and message kind 0 has no folder at all.
TEST(Folders, ShelfPathsAndMessageFolders) {
    using qm::hub::Folders;
    EXPECT_EQ(Folders({"", "/local", "/net"}).regIniPath(), "/net/RegDump.Ini");
    EXPECT_EQ(Folders({"", "/local", ""}).regIniPath(), "/local/RegDump.Ini");
    EXPECT_EQ(Folders({"", "", ""}).regIniPath(), "");
    EXPECT_EQ(Folders({"", "/local", ""}).specificMessageFolder(2), "/local/Messages/Upgrades");
    EXPECT_EQ(Folders({"", "", ""}).baseMessageFolder(), "Messages");
    EXPECT_EQ(Folders({"", "", ""}).specificMessageFolder(1), "Messages/General");
    EXPECT_EQ(Folders({"", "/local", ""}).specificMessageFolder(0), "");
}

TEST(Folders, ComeFromTheInstallSettings) {
    qm::testkit::TempEnv env;
    fs::create_directories(env.settings());
    const std::string ini = env.settings() + "/QMKInstall.Ini";
    qm::rt::iniWrite(ini, "Quillmark", "PrivateDir", env.path("priv"));
    qm::rt::iniWrite(ini, "Quillmark", "NetCabinet", env.path("net"));
    const InstallFolders f = InstallFolders::fromInstallSettings();
    EXPECT_EQ(f.privateDir, env.path("priv"));
    EXPECT_EQ(f.netShelf, env.path("net"));
    EXPECT_EQ(f.shelf, "");
}

TEST_F(Control, MessageCallsAnswerFalse) {
    EXPECT_FALSE(control().newMessages());
    EXPECT_EQ(control().errors().lastMessage(), "Err#1001:  Not in business");
    EXPECT_FALSE(control().openMessageViewer());
    // This call also fails, but records nothing, so the 1001 left by newMessages has been cleared.
    EXPECT_EQ(control().errors().lastNumber(), 0);
}

// Each peer only notes its call, so the order can be compared. Doubled hostInit and hostKill calls
// must reach the peers once, and a signal answered with false must not keep the text from being
// sent.
TEST_F(Control, StartAndStopRunOnceAndShowSignalsThenTexts) {
    std::vector<std::string> calls;
    qm::hub::Peers p;
    p.bridgeInit = [&](void*, void*) { calls.push_back("bridge init"); };
    p.xmlInit = [&](void*, void*) { calls.push_back("xml init"); };
    p.bridgeKill = [&] { calls.push_back("bridge kill"); };
    p.xmlKill = [&] { calls.push_back("xml kill"); };
    p.signal = [&](int32_t code, int32_t s) {
        calls.push_back("signal " + std::to_string(code) + " " + std::to_string(s));
        return false;
    };
    p.sendText = [&](int32_t code, const std::string& t) {
        calls.push_back("text " + std::to_string(code) + " " + t);
        return false;
    };
    control().setPeers(p);
    control().hostInit(nullptr, nullptr);
    control().hostInit(nullptr, nullptr);
    control().hostKill();
    control().hostKill();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"bridge init", "xml init", "bridge kill", "xml kill"}));
    calls.clear();
    // Gives showHubWindow an old error to clear; with an empty queue the check after it would
    // prove nothing.
    control().errors().record(5, "old");
    control().showHubWindow();
    EXPECT_EQ(control().errors().lastNumber(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"signal 25 204", "text 25 SetTopmost"}));
}

TEST(ErrorQueue, TextsAreCutAt100AndTheEmptyListingSaysSo) {
    qm::hub::ErrorQueue q;
    EXPECT_EQ(q.listing(), "There are no Errors.");
    q.record(710, std::string(150, 'x'));
    EXPECT_EQ(q.rows().front().text.size(), 100u);
    // The limit counts the text alone; the "Err#710:  " in front comes on top of the 100
    // characters.
    EXPECT_EQ(q.lastMessage(), "Err#710:  " + std::string(100, 'x'));
}

TEST(Version, NamesTheBuild) {
    EXPECT_EQ(HubControl::version(), "MessageHub v9.1.11313.1 of 2014/10/27");
}

}  // namespace
