// The statistics upload through the control library's code with the XML library linked in:
// the written file is read back as a document, and each failing step leaves its error chain.
// The bridge is a recorder here; the host test carries the text over the real bridge.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "markupstore/markupstore.h"
#include "messagehub/control/src/control.hpp"
#include "messagehub/control/src/stats_document.hpp"
#include "platform/runtime/dates.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace fs = std::filesystem;
using qm::hub::ClientGroup;
using qm::hub::HubControl;
using qm::hub::InstallFolders;
using qm::testkit::writeFile;

namespace {

// With the clock held at this day and time, each first upload of a test gets the name
// STATS-81000-4321000-1-5-700.Qmz.
constexpr int32_t kDate = 81000;
constexpr int32_t kTime = 4321000;

// Mixes contact keys, which must not leave the machine, with keys that must. WwCustNo and Zip are
// longer than the envelope takes, so that its cuts to A12345 and 03801 show beside the full values
// in CustInfo.
const std::string kRegDump =
    "[CustInfo]\n"
    "WwCustNo=A12345XYZ\nCompany=Harbour Freight Mailers\nAdd1=12 Quay Street\n"
    "City=Portsmouth\nState=NH\nZip=038011234\nIsForeignCountry=0\nCountry=U.S.A.\n"
    "Contact=Ada Lane\nPhone=6035550100\nExtension=12\nFax=6035550199\n"
    "EmailAddress=ada@example.com\nPurchaseContact=Bo Lane\nDandBNo=123456789\n"
    "[ThisDump]\nThisProgramNumber=5\nThisProgramName=Concierge Desk\npostmasterphone=6035550142\n";

const std::string kStatistics = "[Buttons]\nRates=12\nZones=3\n[Period]\nStart=80990\nEnd=81000\n";

// A document as lines "depth name=value", in document order.
void listElements(int32_t tool, int32_t element, int depth, std::vector<std::string>& out) {
    // Walks the children of one element through a record that the navigation calls fill in place.
    // Each level of the recursion has a record of its own, so going down does not disturb the
    // place held one level up.
    XPE x = xpeFor(tool, element);
    for (bool more = MARKUP_NAVIG_FIRSTCHILDELEMENT(&x, sizeof x) != 0; more;
         more = MARKUP_NAVIG_NEXTCHILDELEMENT(&x, sizeof x) != 0) {
        const int32_t child = x.SUBJECTELEMENTHANDLE;
        out.push_back(std::to_string(depth) + " " + x.NAME.str() + "=" + x.VALUE.str());
        if (x.HASCHILDREN != 0) {
            listElements(tool, child, depth + 1, out);
        }
        // The record is pointed at the parent again before the loop asks for the next child.
        x.ADDRESSEDELEMENTHANDLE = element;
    }
}

struct ReadBack {
    std::vector<std::string> elements;
    std::string xml;
};

// Loads a written file into a tool of its own and returns its elements and raw XML. A file that
// cannot be loaded gives an empty result, which the comparison in the caller then reports.
ReadBack readQmz(const std::string& path) {
    ReadBack r;
    const int32_t tool = MARKUP_LOCK_ALLOCATE(77);
    EXPECT_NE(tool, 0);
    if (MARKUP_LOADFROMQMZFILE(tool, path.c_str()) != 0) {
        const int32_t root = MARKUP_NAVIG_GETDOCUMENTROOT(tool);
        // One byte more than the length passed on, and zeroed, so the name is terminated even when
        // it fills all 60 characters.
        char name[61] = {};
        MARKUP_EDIT_GETELEMENTNAME(tool, root, name, 60);
        r.elements.push_back("0 " + qm::rt::clip(name));
        listElements(tool, root, 1, r.elements);
        // The buffer starts as 65536 zero bytes, and the text is taken up to the first zero. A
        // larger test document would need more room here.
        std::vector<char> xml(1 << 16);
        MARKUP_GETXMLFORM(tool, xml.data(), static_cast<int32_t>(xml.size()));
        r.xml = xml.data();
    }
    // Stands outside the if, so that the slot is given back after a failed load too; a slot left
    // over would trip expectNoSlotClaimed.
    MARKUP_DISPOSETOOL(tool);
    return r;
}

// Sets up a complete, working upload: private folder, shelf with customer settings, statistics
// file, the real XML calls and a recorder for the bridge. A test then breaks just the one thing it
// is about.
class StatsUpload : public ::testing::Test {
  protected:
    void SetUp() override {
        install = {priv(), shelf(), ""};
        // Set again here and not only at the declaration, because one test runs SetUp several
        // times on the same object after a case has turned it off.
        bridgeAnswers = true;
        fs::create_directories(priv());
        fs::create_directories(shelf());
        writeFile(shelf() + "/RegDump.Ini", kRegDump);
        writeFile(statistics(), kStatistics);
        control().resetForTest();
        control().setFolderSource([this] { return install; });
        qm::hub::Peers p;
        p.markup = qm::hub::markupLibraryCalls();
        p.sendText = [this](int32_t code, const std::string& text) {
            texts.push_back(std::to_string(code) + " " + text);
            return bridgeAnswers;
        };
        control().setPeers(p);
        // The 700 and the 5 come back at the end of the upload names as handle and program code.
        const ClientGroup group{1, 16, 700, 5};
        ASSERT_TRUE(control().initialize(&group));
    }
    void TearDown() override {
        control().setFolderSource(&InstallFolders::fromInstallSettings);
        control().setPeers({});
        control().resetForTest();
    }
    static HubControl& control() { return HubControl::instance(); }
    std::string priv() const { return dir.file("priv"); }
    std::string shelf() const { return dir.file("shelf"); }
    std::string statistics() const { return dir.file("usage.ini"); }
    std::string uploads() const { return priv() + "/Hub/StatsUpload"; }
    std::set<std::string> written() const {
        std::set<std::string> names;
        // The folder is made by the first upload that gets that far. Before that there is nothing
        // to iterate, and directory_iterator would throw.
        if (fs::is_directory(uploads())) {
            for (const auto& e : fs::directory_iterator(uploads())) {
                names.insert(e.path().filename().string());
            }
        }
        return names;
    }
    std::vector<int32_t> numbers() const {
        std::vector<int32_t> out;
        for (const auto& row : control().errors().rows()) {
            out.push_back(row.number);
        }
        return out;
    }
    // Asks every slot from 1 to 30. An upload has to return its tools on success and on every
    // failure, since the slots are a limited stock shared with other users of the XML library.
    static void expectNoSlotClaimed() {
        for (int32_t tool = 1; tool <= 30; ++tool) {
            EXPECT_EQ(MARKUP_LOCK_GET(tool), 0) << "slot " << tool;
        }
    }

    qm::testkit::TempFolder dir;
    InstallFolders install;
    std::vector<std::string> texts;
    bool bridgeAnswers = true;
};

TEST_F(StatsUpload, TheFileCarriesIdentityCustomerSettingsAndStatisticsButNoContacts) {
    qm::rt::FixedNow now(kDate, kTime);
    // The added blanks show that a path padded at the end is accepted.
    ASSERT_TRUE(control().uploadStatistics(statistics() + "   "));
    EXPECT_EQ(control().errors().lastNumber(), 0);
    const std::string name = "STATS-81000-4321000-1-5-700.Qmz";
    EXPECT_EQ(written(), std::set<std::string>{name});
    EXPECT_EQ(qm::testkit::fileMode(uploads() + "/" + name), 0600u);
    EXPECT_EQ(texts, std::vector<std::string>{"25 StatsUpload"});
    expectNoSlotClaimed();

    const ReadBack doc = readQmz(uploads() + "/" + name);
    // Comparing the complete list checks order and absence too: a contact key that slipped through
    // would appear as an extra line. The envelope repeats some customer values in short form,
    // ahead of the full sections.
    const std::vector<std::string> expected = {
        "0 StatsUpload",
        "1 QMK-IDENT:Envelope=",
        "2 SoapFunctNo=7",
        "2 SoapFunctionName=Stats Upload",
        "2 UploadFileName=" + name,
        "2 WwCustNo=A12345",
        "2 IsNewCustomer=0",
        "2 AppCodeNo=5",
        "2 ProductName=Concierge Desk",
        "2 IsForeign=0",
        "2 Zip5=03801",
        "1 CustInfo=",
        "2 WwCustNo=A12345XYZ",
        "2 Company=Harbour Freight Mailers",
        "2 Add1=12 Quay Street",
        "2 City=Portsmouth",
        "2 State=NH",
        "2 Zip=038011234",
        "2 IsForeignCountry=0",
        "2 Country=U.S.A.",
        "2 DandBNo=123456789",
        "1 ThisDump=",
        "2 ThisProgramNumber=5",
        "2 ThisProgramName=Concierge Desk",
        "1 ProductStatistics=",
        "2 Buttons=",
        "3 Rates=12",
        "3 Zones=3",
        "2 Period=",
        "3 Start=80990",
        "3 End=81000",
    };
    EXPECT_EQ(doc.elements, expected);
    // The raw XML is searched as well, because the element walk would not show a contact that
    // ended up elsewhere, for example in an attribute.
    for (const char* contact : {"Ada Lane", "Bo Lane", "6035550100", "6035550199", "6035550142",
                                "ada@example.com", "Extension"}) {
        EXPECT_EQ(doc.xml.find(contact), std::string::npos) << contact;
    }
}

TEST_F(StatsUpload, ANewOrForeignCustomerIsMarkedInTheEnvelope) {
    writeFile(shelf() + "/RegDump.Ini",
              "[CustInfo]\nWwCustNo=\nIsForeignCountry=1\nZip=K1A 0B1\n[ThisDump]\n");
    qm::rt::FixedNow now(kDate, kTime);
    ASSERT_TRUE(control().uploadStatistics(statistics()));
    const ReadBack doc = readQmz(uploads() + "/" + *written().begin());
    // Skips the root and the envelope element and takes its nine fields, indexes 2 to 10.
    // AppCodeNo is 0 though the group says 5, so it is taken from the customer settings, where
    // ThisProgramNumber is absent; the blank customer number makes IsNewCustomer 1, and the postal
    // code is cut to five characters.
    const std::vector<std::string> envelope(doc.elements.begin() + 2, doc.elements.begin() + 11);
    EXPECT_EQ(envelope,
              (std::vector<std::string>{"2 SoapFunctNo=7", "2 SoapFunctionName=Stats Upload",
                                        "2 UploadFileName=" + *written().begin(),
                                        "2 WwCustNo=", "2 IsNewCustomer=1", "2 AppCodeNo=0",
                                        "2 ProductName=", "2 IsForeign=1", "2 Zip5=K1A 0"}));
}

// The statistics change between the two uploads, so finding both 12 and 13 proves that the second
// file did not replace the first.
TEST_F(StatsUpload, TwoUploadsInOneHundredthGiveTwoFiles) {
    qm::rt::FixedNow now(kDate, kTime);
    ASSERT_TRUE(control().uploadStatistics(statistics()));
    writeFile(statistics(), "[Buttons]\nRates=13\n");
    ASSERT_TRUE(control().uploadStatistics(statistics()));
    const std::set<std::string> names = written();
    ASSERT_EQ(names.size(), 2u);
    std::set<std::string> rates;
    for (const std::string& n : names) {
        EXPECT_EQ(qm::hub::programCodeOfUploadName(n), 5) << n;
        for (const std::string& line : readQmz(uploads() + "/" + n).elements) {
            if (line.starts_with("3 Rates=")) {
                rates.insert(line);
            }
        }
    }
    EXPECT_EQ(rates, (std::set<std::string>{"3 Rates=12", "3 Rates=13"}));
}

// Takes the place of the library's directMove and refuses every move, a failure the real library
// would not easily give on demand.
uint8_t failingMove(int32_t, int32_t, int32_t, int32_t) {
    return 0;
}

TEST_F(StatsUpload, EachFailingStepLeavesItsErrorChain) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<int32_t> errors;
        bool fileWritten;
    };
    // Chains read newest first: 705 is the step of the upload that failed, 751 the reason found
    // below it. Only the last case leaves a file, because the bridge is told after the file has
    // been written.
    const std::vector<Case> cases = {
        {"not initialised", [] { control().resetForTest(); }, {701}, false},
        {"no statistics file", [this] { fs::remove(statistics()); }, {702}, false},
        {"no customer settings file",
         [this] { fs::remove(shelf() + "/RegDump.Ini"); },
         {705, 751},
         false},
        {"empty statistics file", [this] { writeFile(statistics(), ""); }, {706, 761}, false},
        {"statistics move refused",
         [] {
             qm::hub::Peers p;
             p.markup = qm::hub::markupLibraryCalls();
             p.markup.directMove = &failingMove;
             control().setPeers(p);
         },
         {706, 764},
         false},
        {"no private folder",
         [this] { install.privateDir = dir.file("absent"); },
         {709, 401},
         false},
        {"MessageHub not running", [this] { bridgeAnswers = false; }, {711}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the SetUp that came from the framework or from the previous case. The private
        // folder is removed so that files of earlier cases are not counted, and SetUp writes both
        // input files anew. Only then may arrange spoil something, or SetUp would repair it.
        TearDown();
        fs::remove_all(priv());
        SetUp();
        c.arrange();
        EXPECT_FALSE(control().uploadStatistics(statistics()));
        EXPECT_EQ(numbers(), c.errors);
        EXPECT_EQ(written().size(), c.fileWritten ? 1u : 0u);
        expectNoSlotClaimed();
    }
    // Relies on the bridge case being last in the table, as the queue still holds its error.
    EXPECT_EQ(control().errors().lastMessage(), "Err#711:  Bridge signal failed");
}

TEST_F(StatsUpload, MissingFilesAreNamedInTheErrorCutAt100) {
    const std::string missing = dir.file(std::string(120, 'm') + ".ini");
    EXPECT_FALSE(control().uploadStatistics(missing));
    // The file name alone is 124 characters long, so the text is cut wherever the temporary folder
    // lies.
    EXPECT_EQ(control().errors().rows().front().text, ("File " + missing).substr(0, 100));
}

// With no slot free the first claim fails with 703; with one free that claim succeeds and the next
// fails with 704. The second round is the one where the upload holds something it must give back.
TEST_F(StatsUpload, NoFreeSlotIsReportedAndTheOthersAreGivenBack) {
    // All slots but `free` claimed by someone else.
    for (int32_t free : {0, 1}) {
        SCOPED_TRACE(free);
        std::vector<int32_t> held;
        // Claims until the library answers 0, so the test need not know how many slots there are.
        for (int32_t t = MARKUP_LOCK_ALLOCATE(55); t != 0; t = MARKUP_LOCK_ALLOCATE(55)) {
            held.push_back(t);
        }
        for (int32_t i = 0; i < free; ++i) {
            MARKUP_LOCK_RELEASE(held.back());
            held.pop_back();
        }
        EXPECT_FALSE(control().uploadStatistics(statistics()));
        EXPECT_EQ(numbers(), std::vector<int32_t>{free == 0 ? 703 : 704});
        for (int32_t t : held) {
            MARKUP_LOCK_RELEASE(t);
        }
        // The test has released its own claims by now, so a slot still taken would be one the
        // upload kept.
        expectNoSlotClaimed();
    }
}

TEST_F(StatsUpload, AReadOnlyUploadFolderFailsTheWrite) {
    // Makes the upload folder while its parents can still be written; the permissions are narrowed
    // afterwards.
    ASSERT_EQ(control().inputFolder(1), uploads());
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // The child may run as a different user, who needs read and search rights on each folder along
    // the way to reach the files.
    for (const std::string& d : {priv(), priv() + "/Hub", shelf()}) {
        fs::permissions(d, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    }
    fs::permissions(uploads(), fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    // As an ordinary user (the superuser may write anywhere) who owns the input files: the XML
    // library opens an INI file only where it could write it.
    const int rc = qm::testkit::inChild([&] {
        if (::geteuid() == 0) {
            for (const std::string& f : {shelf() + "/RegDump.Ini", statistics()}) {
                if (::chown(f.c_str(), 65534, 65534) != 0) {
                    return 3;
                }
            }
            // The group goes first, since after setuid the process would no longer have the right
            // to change it. The chown above has to come earlier for the same reason.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                return 2;
            }
        }
        const bool ok = control().uploadStatistics(statistics());
        const std::string path = uploads() + "/STATS-";
        const auto& rows = control().errors().rows();
        return !ok && rows.size() == 1 && rows[0].number == 710 &&
                       rows[0].text.starts_with("Writing file " + path) &&
                       rows[0].text.ends_with(".Qmz failed")
                   ? 0
                   : 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(written().empty());
}

// Case and blanks at the end do not matter, but the key must match as a whole: ContactX is not a
// contact key.
TEST(ContactKeys, AreKnownWhateverTheirCase) {
    for (const char* key : {"Contact", "EMAILADDRESS", "phone", "Fax", "PurchasePhone",
                            "PostmasterExtension", "Extension  "}) {
        EXPECT_TRUE(qm::hub::isContactKey(key)) << key;
    }
    for (const char* key : {"Company", "Add1", "Zip", "WwCustNo", "ContactX", ""}) {
        EXPECT_FALSE(qm::hub::isContactKey(key)) << key;
    }
}

}  // namespace
