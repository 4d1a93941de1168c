/*
 * Checks the reader of RegDump.Ini against real files in a temporary folder that holds a network
 * shelf and a local one. The tests write a file into one or both shelves, read the details back
 * and compare fields, covering the choice of shelf, missing sections, over-long texts, flags and
 * callers' buffers of other sizes. The last test takes the folders from the install settings
 * instead of passing them in.
 */
#include "tether/customer_settings/customer_settings.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace fs = std::filesystem;
using qm::custsettings::customerSettingsPath;
using qm::custsettings::readCustomerDetails;
using qm::custsettings::ShelfFolders;
using qm::testkit::writeFile;

namespace {

// The Company under [Other] comes first, so a reader that ignored sections would pick it up. The
// last three keys are in the right section but have no entry in the reader's table, and their
// fields must stay cleared.
constexpr const char* kFullFile =
    "[Other]\nCompany=Not This One\n"
    "[CustInfo]\n"
    "Company=Harbour Freight Mailers\nAdd1=12 Quay Street\nAdd2=Suite 4\nCity=Portsmouth\n"
    "State=NH\nZip=038011234\nIsForeignCountry=0\nCountry=U.S.A.\nUspsFacility=1\n"
    "Contact=Ada Lane\nPhone=6035550100\nExtension=12\nFax=6035550101\n"
    "EmailAddress=ada@example.com\nHaveNoDunsNo=1\nDandBNo=123456789\n"
    "PurchaseContact=Bo Lane\nPostmasterContact=Cy Lane\nBinaryFlags=7\n";

class CustomerSettings : public ::testing::Test {
  protected:
    // Both shelves exist but are empty, so a test that writes no file to a shelf has a folder
    // without RegDump.Ini there.
    void SetUp() override {
        fs::create_directories(net());
        fs::create_directories(local());
    }
    std::string net() const { return dir.file("net"); }
    std::string local() const { return dir.file("local"); }

    qm::testkit::TempFolder dir;
};

// The state of a record that no key has touched: version and size set, texts blank, flags 0. A
// sample of the fields stands for the rest.
void expectCleared(const GCI& g) {
    EXPECT_EQ(g.VERSIONNO, 1);
    // The unary plus hands EXPECT_EQ a value of its own instead of a reference to the field inside
    // the record.
    EXPECT_EQ(+g.GROUPSIZE, 569);
    EXPECT_TRUE(g.COMPANY.blank());
    EXPECT_TRUE(g.ZIP.blank());
    EXPECT_TRUE(g.EMAILADDRESS.blank());
    EXPECT_EQ(g.ISFOREIGNCOUNTRY, 0);
    EXPECT_EQ(g.USPSFACILITY, 0);
    EXPECT_EQ(g.HAVENODUNSNO, 0);
}

TEST_F(CustomerSettings, EveryKeyOfTheNetworkShelfFileFillsItsField) {
    writeFile(net() + "/RegDump.Ini", kFullFile);
    // Were the local shelf read as well, or in place of the network one, Company would come back
    // as Local Copy.
    writeFile(local() + "/RegDump.Ini", "[CustInfo]\nCompany=Local Copy\n");
    const GCI g = readCustomerDetails({net(), local()});
    EXPECT_EQ(g.VERSIONNO, 1);
    EXPECT_EQ(+g.GROUPSIZE, 569);
    EXPECT_EQ(g.COMPANY, "Harbour Freight Mailers");
    EXPECT_EQ(g.ADD1, "12 Quay Street");
    EXPECT_EQ(g.ADD2, "Suite 4");
    EXPECT_EQ(g.CITY, "Portsmouth");
    EXPECT_EQ(g.STATE, "NH");
    EXPECT_EQ(g.ZIP, "038011234");
    EXPECT_EQ(g.ISFOREIGNCOUNTRY, 0);
    EXPECT_EQ(g.FOREIGNCOUNTRY, "U.S.A.");
    EXPECT_EQ(g.USPSFACILITY, 1);
    EXPECT_EQ(g.CONTACT, "Ada Lane");
    EXPECT_EQ(g.PHONE, "6035550100");
    EXPECT_EQ(g.EXTENSION, "12");
    EXPECT_EQ(g.FAX, "6035550101");
    EXPECT_EQ(g.EMAILADDRESS, "ada@example.com");
    EXPECT_EQ(g.HAVENODUNSNO, 1);
    EXPECT_EQ(g.DANDBNO, "123456789");
    // The purchasing and postmaster contacts and the binary flags are never read from the file.
    EXPECT_TRUE(g.PURCHASECONTACT.blank());
    EXPECT_TRUE(g.POSTMASTERCONTACT.blank());
    EXPECT_EQ(+g.BINARYFLAGS, 0);
}

// The local file exists in every case, so an empty company shows that the reader did not turn to
// it when the network shelf was named but had no file.
TEST_F(CustomerSettings, WhichShelfIsRead) {
    writeFile(local() + "/RegDump.Ini", "[CustInfo]\nCompany=Local Copy\n");
    struct Case {
        ShelfFolders folders;
        std::string path;
        std::string company;
    };
    const std::vector<Case> cases = {
        // A blank network shelf falls back to the local one, trailing blanks and all.
        {{"", local()}, local() + "/RegDump.Ini", "Local Copy"},
        {{"   ", local() + "  "}, local() + "/RegDump.Ini", "Local Copy"},
        // A network shelf without the file does not.
        {{net(), local()}, net() + "/RegDump.Ini", ""},
        {{dir.file("absent"), local()}, dir.file("absent") + "/RegDump.Ini", ""},
        {{"", ""}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders.netShelf + " | " + c.folders.shelf);
        EXPECT_EQ(customerSettingsPath(c.folders), c.path);
        const GCI g = readCustomerDetails(c.folders);
        EXPECT_EQ(g.COMPANY.str(), c.company);
        // No company expected means no file was read, so the whole record has to be in its cleared
        // state and not just the one field.
        if (c.company.empty()) {
            expectCleared(g);
        }
    }
}

// Company=X stands under another section and must not leak in. The second half puts a folder under
// the file's name, which exists but cannot be read as a file.
TEST_F(CustomerSettings, AFileWithoutTheSectionGivesBlankDetails) {
    writeFile(net() + "/RegDump.Ini", "[ThisDump]\nThisProgramNumber=5\nCompany=X\n");
    expectCleared(readCustomerDetails({net(), ""}));
    fs::create_directory(local() + "/RegDump.Ini");  // a folder where the file should be
    expectCleared(readCustomerDetails({"", local()}));
}

TEST_F(CustomerSettings, TextsAreCutToTheirWidths) {
    const std::string longText(70, 'w');
    // Each value is longer than its field. Company is 40 letters and then TAIL, 44 in all, so a
    // cut at 40 loses exactly the TAIL; the 18 digits of Zip come back as 14.
    writeFile(net() + "/RegDump.Ini", "[CustInfo]\nCompany=" + std::string(40, 'c') + "TAIL\n" +
                                          "State=" + longText + "\nEmailAddress=" + longText +
                                          "\nDandBNo=1234567890123\nZip=123456789012345678\n");
    const GCI g = readCustomerDetails({net(), ""});
    EXPECT_EQ(g.COMPANY.str(), std::string(40, 'c'));
    EXPECT_EQ(g.STATE.str(), std::string(20, 'w'));
    EXPECT_EQ(g.EMAILADDRESS.str(), std::string(50, 'w'));
    EXPECT_EQ(g.DANDBNO, "123456789");
    EXPECT_EQ(g.ZIP, "12345678901234");
    // Nothing spilled into the field after each one.
    EXPECT_TRUE(g.ADD1.blank());
    EXPECT_EQ(g.ISFOREIGNCOUNTRY, 0);
    EXPECT_TRUE(g.PURCHASECONTACT.blank());
    EXPECT_EQ(+g.BINARYFLAGS, 0);
}

TEST_F(CustomerSettings, FlagsReadAsNumbers) {
    struct Case {
        const char* text;
        uint8_t value;
    };
    // The number is kept as it is, not turned into 0 or 1: " 2 " gives 2, with the blanks around
    // it ignored. Trailing letters spoil the whole value, so "1x" gives 0 and not 1.
    const Case cases[] = {{"1", 1}, {"0", 0}, {"", 0}, {"yes", 0}, {"1x", 0}, {" 2 ", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string t = c.text;
        writeFile(net() + "/RegDump.Ini", "[CustInfo]\nIsForeignCountry=" + t +
                                              "\nUspsFacility=" + t + "\nHaveNoDunsNo=" + t + "\n");
        const GCI g = readCustomerDetails({net(), ""});
        EXPECT_EQ(g.ISFOREIGNCOUNTRY, c.value);
        EXPECT_EQ(g.USPSFACILITY, c.value);
        EXPECT_EQ(g.HAVENODUNSNO, c.value);
    }
}

TEST_F(CustomerSettings, ACallersGroupReceivesNoMoreThanItHolds) {
    writeFile(net() + "/RegDump.Ini", kFullFile);
    const GCI whole = readCustomerDetails({net(), ""});
    // The 0xAB filling marks bytes the call did not write. With 600 bytes offered, the copy stops
    // at the record's 569, so index 569 is the first that must keep its mark.
    std::vector<unsigned char> buffer(700, 0xAB);
    readCustomerDetails({net(), ""}, buffer.data(), 600);
    EXPECT_EQ(std::memcmp(buffer.data(), &whole, sizeof whole), 0);
    EXPECT_EQ(buffer[569], 0xAB);

    // Here the group is smaller than the record: 500 bytes are offered out of 520, and the 20
    // behind them must keep their marks.
    std::vector<unsigned char> small(520, 0xAB);
    readCustomerDetails({net(), ""}, small.data(), 500);
    EXPECT_EQ(std::memcmp(small.data(), &whole, 500), 0);
    EXPECT_EQ(std::vector<unsigned char>(small.begin() + 500, small.end()),
              std::vector<unsigned char>(20, 0xAB));
}

// An empty NetCabinet has to come through as a blank network shelf, which sends the path to the
// local Cabinet folder.
TEST(CustomerSettingsFolders, ComeFromTheInstallSettings) {
    qm::testkit::TempEnv env;
    fs::create_directories(env.settings());
    writeFile(env.settings() + "/QMKInstall.Ini",
              "[Quillmark]\nCabinet=" + env.path("shelf") + "\nNetCabinet=\n");
    const ShelfFolders f = ShelfFolders::fromInstallSettings();
    EXPECT_EQ(f.netShelf, "");
    EXPECT_EQ(f.shelf, env.path("shelf"));
    EXPECT_EQ(customerSettingsPath(f), env.path("shelf") + "/RegDump.Ini");
}

}  // namespace
