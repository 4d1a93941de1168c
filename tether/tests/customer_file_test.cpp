// The customer information file: created 0600 and stamped, read back, converted from the
// older layouts, left untouched when a newer library stamped it, copied from the local shelf,
// the record's validation, the details group and the store with its attempts.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "tether/src/customer_file.hpp"
#include "tether/src/customer_layouts.hpp"
#include "tether/tests/tether_fixture.hpp"

namespace qm::tether {
namespace {

using test::Workstation;

const Stamp kStamp{.versionText = "Identity Dll (R4): v8.16.03.09 of 3/18/2010",
                   .programName = "Concierge"};

CustomerFolders foldersOf(const Workstation& ws) {
    return {.local = ws.shelf(),
            .network = ws.customerFolder() == ws.shelf() ? "" : ws.customerFolder()};
}

void fillDomestic(tps::Record& r) {
    r.setString("COMPANY", "Acme Mail");
    r.setString("ADD1", "1 Main St");
    r.setString("CITY", "Atlanta");
    r.setString("STATE", "GA");
    r.setString("ZIP", "303010000");
    r.setString("CONTACT", "Pat");
    r.setString("PHONE", "4045551234");
    r.setString("PURCHASECONTACT", "Lee");
    r.setString("PURCHASEPHONE", "4045550000");
    r.setString("EMAILADDRESS", "pat@acme.com");
    r.setString("FOREIGNCOUNTRY", "U.S.A.");
}

// Writes one record of the given layout as the only row of CustomerInfo in the file.
void writeOldFile(const std::string& path, const tps::TableSchema& layout,
                  const std::function<void(tps::Record&)>& fill) {
    const std::string address = tps::makeAddress(path, "CustomerInfo");
    ASSERT_TRUE(tps::createTable(address, layout, 0600).ok());
    tps::Table t(layout);
    ASSERT_TRUE(t.open(address, tps::Access::ReadWrite));
    t.record().clear();
    fill(t.record());
    ASSERT_TRUE(t.add());
}

tps::Record readStamp(const std::string& path) {
    tps::Table t(versionLayout());
    EXPECT_TRUE(t.open(tps::makeAddress(path, "CustInfoVersionCtrl")));
    EXPECT_TRUE(t.setToStart() && t.next());
    return t.record();
}

TEST(CustomerFile, AMissingFileIsCreatedPrivateBlankAndStamped) {
    rt::HookRecorder hooks;
    Workstation ws;
    rt::FixedNow now(rt::date(5, 4, 2022), rt::timeOf(10, 30));
    CustomerFile file;
    EXPECT_EQ(file.open(foldersOf(ws), kStamp), 0) << "a blank record is no customer information";
    EXPECT_TRUE(hooks.messages().empty());
    EXPECT_EQ(testkit::fileMode(ws.customerFile()), 0600u);
    EXPECT_TRUE(file.fileOpen());
    EXPECT_EQ(file.record().getLong("VERSIONNO"), 3);
    EXPECT_FALSE(file.validate());
    const tps::Record civc = readStamp(ws.customerFile());
    EXPECT_EQ(civc.getLong("VERSIONNUMBER"), 3);
    EXPECT_EQ(civc.getString("DLLVERSIONMSG"), "Identity Dll (R4): v8.16.03.09 of 3/18/2")
        << "cut to 40";
    EXPECT_EQ(civc.getLong("DATESTAMP"), rt::date(5, 4, 2022));
    EXPECT_EQ(civc.getLong("TIMESTAMP"), rt::timeOf(10, 30));
    EXPECT_EQ(civc.getString("PROGRAMNAME"), "Concierge");
}

TEST(CustomerFile, AStoredRecordIsReadBackAndTheStampIsNotRewritten) {
    rt::HookRecorder hooks;
    Workstation ws(true);
    {
        rt::FixedNow first(rt::date(5, 4, 2022), 100);
        CustomerFile file;
        file.open(foldersOf(ws), kStamp);
        fillDomestic(file.record());
        file.record().setString("COMMENTS", "leave parcels at the back door");
        EXPECT_FALSE(file.store().has_value());
    }
    rt::FixedNow later(rt::date(6, 1, 2022), 200);
    CustomerFile again;
    EXPECT_EQ(again.open(foldersOf(ws), {.versionText = "other", .programName = "Almanac"}), 1);
    EXPECT_TRUE(std::filesystem::exists(ws.customerFile())) << "in the network shelf";
    EXPECT_FALSE(std::filesystem::exists(ws.shelf() + "/CustInfo.Tps"));
    EXPECT_EQ(again.record().getString("COMPANY"), "Acme Mail");
    EXPECT_EQ(again.record().getString("COMMENTS"), "leave parcels at the back door");
    EXPECT_TRUE(again.validate());
    EXPECT_EQ(readStamp(ws.customerFile()).getLong("DATESTAMP"), rt::date(5, 4, 2022));
    EXPECT_EQ(readStamp(ws.customerFile()).getString("PROGRAMNAME"), "Concierge");
}

TEST(CustomerFile, TheLocalFileIsCopiedToTheNetworkShelf) {
    rt::HookRecorder hooks;
    Workstation ws(true);
    writeOldFile(ws.shelf() + "/CustInfo.Tps", customerLayout(), [](tps::Record& r) {
        fillDomestic(r);
        r.setLong("VERSIONNO", 3);
    });
    CustomerFile file;
    EXPECT_EQ(file.open(foldersOf(ws), kStamp), 1);
    EXPECT_EQ(file.path(), ws.customerFile());
    EXPECT_EQ(testkit::fileMode(ws.customerFile()), 0600u);
    EXPECT_EQ(file.record().getString("CITY"), "Atlanta");
}

TEST(CustomerFile, OlderLayoutsAreConvertedInPlaceAndStamped) {
    for (const tps::TableSchema* layout : {&customerLayout2(), &customerLayout1()}) {
        SCOPED_TRACE(layout->prefix);
        rt::HookRecorder hooks;
        Workstation ws;
        writeOldFile(ws.customerFile(), *layout, [](tps::Record& r) {
            fillDomestic(r);
            r.setString("PHONE", "4045551234");
            r.setString("POSTMASTERPHONE", "4045559999");
            r.setBytes("RESERVED", std::string(26, 'x'));
        });
        CustomerFile file;
        EXPECT_EQ(file.open({.local = ws.shelf()}, kStamp), 0) << "a conversion answers 0";
        EXPECT_TRUE(hooks.messages().empty());
        const tps::Record& r = file.record();
        EXPECT_EQ(r.getLong("VERSIONNO"), 3);
        EXPECT_EQ(r.getString("STATE"), "GA");
        EXPECT_EQ(r.getString("ZIP"), "303010000");
        EXPECT_EQ(r.getString("PHONE"), "4045551234");
        EXPECT_EQ(r.getString("POSTMASTERPHONE"), "4045559999");
        EXPECT_EQ(r.getBytes("RESERVED"), std::string(37, '\0'));
        EXPECT_EQ(readStamp(ws.customerFile()).getLong("VERSIONNUMBER"), 3);

        CustomerFile next;  // the next start finds the current layout
        EXPECT_EQ(next.open({.local = ws.shelf()}, kStamp), 1);
        EXPECT_TRUE(next.validate());
        tps::Table current(customerLayout());
        EXPECT_TRUE(current.open(tps::makeAddress(ws.customerFile(), "CustomerInfo")));
        EXPECT_EQ(current.records(), 1);
    }
}

TEST(CustomerFile, AnOldRecordWithoutZipCodeBecomesABlankRecord) {
    rt::HookRecorder hooks;
    Workstation ws;
    writeOldFile(ws.customerFile(), customerLayout2(),
                 [](tps::Record& r) { r.setString("COMPANY", "No Zip Inc"); });
    CustomerFile file;
    file.open({.local = ws.shelf()}, kStamp);
    EXPECT_EQ(file.record().getString("COMPANY"), "");
    EXPECT_TRUE(file.fileOpen());
}

// A file stamped by layout 4: nothing in it changes, and the saved copy serves when it has a
// customer record.
TEST(CustomerFile, AFileOfANewerLibraryIsLeftUntouched) {
    for (bool withCopy : {true, false}) {
        SCOPED_TRACE(withCopy);
        rt::HookRecorder hooks;
        Workstation ws;
        writeOldFile(ws.customerFile(), customerLayout(), [](tps::Record& r) { fillDomestic(r); });
        const std::string stamp = tps::makeAddress(ws.customerFile(), "CustInfoVersionCtrl");
        ASSERT_TRUE(tps::createTable(stamp, versionLayout(), 0600).ok());
        {
            tps::Table t(versionLayout());
            ASSERT_TRUE(t.open(stamp, tps::Access::ReadWrite));
            t.record().clear();
            t.record().setLong("VERSIONNUMBER", 4);
            t.record().setString("DLLVERSIONMSG", "Identity Dll (R5): v9.00.00.01 of 1/2/2023");
            ASSERT_TRUE(t.add());
        }
        if (withCopy) {
            writeOldFile(ws.shelf() + "/CustInfoSaved003.Tps", customerLayout(),
                         [](tps::Record& r) {
                             fillDomestic(r);
                             r.setString("COMPANY", "Saved Copy Co");
                         });
        }
        const std::string before = testkit::readFile(ws.customerFile());
        CustomerFile file;
        EXPECT_EQ(file.open({.local = ws.shelf()}, kStamp), 0);
        EXPECT_EQ(testkit::readFile(ws.customerFile()), before);
        EXPECT_EQ(file.stampRecord().getLong("VERSIONNUMBER"), 4);
        GCI details;
        file.details(&details, sizeof details);
        if (withCopy) {
            EXPECT_EQ(file.newer(), NewerFile::SavedCopy);
            EXPECT_EQ(details.COMPANY.str(), "Saved Copy Co");
            EXPECT_TRUE(file.validate());
            EXPECT_TRUE(hooks.messages().empty());
        } else {
            EXPECT_EQ(file.newer(), NewerFile::NoCopy);
            EXPECT_EQ(details.COMPANY.str(), "");
            EXPECT_FALSE(file.validate());
            ASSERT_EQ(hooks.messages().size(), 1u);
            EXPECT_EQ(hooks.messages()[0].caption, "Error in OpenSavedPreviousCustomerInfo");
        }
    }
}

TEST(CustomerFile, AFileThatCannotBeOpenedIsAFailure) {
    // Neither a damaged file nor an empty one is a missing one: both are invalid data.
    for (const std::string& bytes : {std::string(4096, 'z'), std::string()}) {
        rt::HookRecorder hooks;
        Workstation ws;
        testkit::writeFile(ws.customerFile(), bytes);
        CustomerFile file;
        EXPECT_EQ(file.open({.local = ws.shelf()}, kStamp), 0);
        EXPECT_FALSE(file.fileOpen());
        ASSERT_FALSE(hooks.messages().empty());
        EXPECT_EQ(hooks.messages()[0].caption, "Opening CustomerInfo");
        EXPECT_EQ(hooks.messages()[0].text,
                  "Error opening Customer Information\nErrorCode: 36 - Invalid Data File")
            << bytes.size();
        // Left as it was, the file reads as invalid data also when the customer window opens
        // it, now and at every later start; no table is made in it.
        EXPECT_TRUE(testkit::readFile(ws.customerFile()) == bytes) << bytes.size();
        hooks.clear();
        EXPECT_FALSE(file.openForWindow());
        ASSERT_EQ(hooks.messages().size(), 1u) << bytes.size();
        EXPECT_EQ(hooks.messages()[0].text,
                  "Could not open the customer information file\nErrorCode: 36 - Invalid Data "
                  "File")
            << bytes.size();
    }
}

// A shared shelf may be open to other users. What lies there under the customer file's name
// but is a link, or a data file that is no customer file, is refused naming it: it is neither
// opened by the customer window nor written, and the user's own file behind a link keeps
// every byte.
TEST(CustomerFile, AShelfFileThatIsALinkOrNotACustomerFileIsRefusedAndLeftAlone) {
    const auto dataFile = [](const std::string& path, const char* table) {
        const tps::TableSchema schema{.name = table,
                                      .prefix = "N",
                                      .fields = {tps::str("NOTE", 40)},
                                      .key = {},
                                      .descending_key = false};
        ASSERT_TRUE(tps::createTable(tps::makeAddress(path, table), schema, 0600).ok());
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& shelfFile, const std::string& notes)> make;
        const char* why;
    };
    const Case cases[] = {
        {"a link to the user's own data file",
         [](const std::string& f, const std::string& notes) {
             std::filesystem::create_symlink(notes, f);
         },
         "is a link to another file"},
        {"a second name of the user's own data file",
         [](const std::string& f, const std::string& notes) {
             std::filesystem::create_hard_link(notes, f);
         },
         "is a link to another file (it has other names)"},
        {"a link to a customer file",
         [](const std::string& f, const std::string& notes) {
             const std::string real = notes + ".Tps";
             writeOldFile(real, customerLayout(), [](tps::Record& r) { r.clear(); });
             std::filesystem::create_symlink(real, f);
         },
         "is a link to another file"},
        {"another program's data file",
         [&](const std::string& f, const std::string&) { dataFile(f, "notes"); },
         "is not a customer information file"},
        {"a customer file with a table of someone else's",
         [&](const std::string& f, const std::string&) {
             writeOldFile(f, customerLayout(), [](tps::Record& r) { r.clear(); });
             dataFile(f, "notes");
         },
         "is not a customer information file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::HookRecorder hooks;
        Workstation ws(true);
        const std::string notes = ws.env().path("notes.sqlite");
        dataFile(notes, "notes");
        c.make(ws.customerFile(), notes);
        const std::string notesBefore = testkit::readFile(notes);
        const std::string shelfBefore = testkit::readFile(ws.customerFile());

        CustomerFile file;
        EXPECT_EQ(file.open(foldersOf(ws), kStamp), 0);
        EXPECT_FALSE(file.fileOpen());
        ASSERT_EQ(hooks.messages().size(), 1u);
        EXPECT_EQ(hooks.messages()[0].caption, "Customer File Refused");
        EXPECT_EQ(hooks.messages()[0].text,
                  "The customer information file " + ws.customerFile() + " " + c.why +
                      ", so it is not used and nothing is written into it.\nMove it away; the "
                      "next start makes a new customer information file there.");
        EXPECT_FALSE(file.openForWindow());
        EXPECT_EQ(hooks.messages().size(), 1u) << "said once";
        EXPECT_TRUE(testkit::readFile(notes) == notesBefore);
        EXPECT_TRUE(testkit::readFile(ws.customerFile()) == shelfBefore);
        EXPECT_EQ(tps::tableNames(notes).value_or(std::vector<std::string>{}),
                  std::vector<std::string>{"notes"});
    }
}

TEST(CustomerFile, NoShelfFolderAtAll) {
    rt::HookRecorder hooks;
    Workstation ws;
    CustomerFile file;
    EXPECT_EQ(file.open({.local = ws.shelf() + "/gone", .network = ws.shelf() + "/gone2"}, kStamp),
              0);
    ASSERT_EQ(hooks.messages().size(), 1u);
    EXPECT_EQ(hooks.messages()[0].text, "Cabinet paths are invalid.");
    EXPECT_EQ(hooks.messages()[0].caption, "Cabinet Error");
    EXPECT_EQ(hooks.messages()[0].icon, rt::Icon::Stop);
}

TEST(CustomerFile, ValidationOfDomesticAndForeignRecords) {
    rt::HookRecorder hooks;
    Workstation ws;
    CustomerFile file;
    file.open({.local = ws.shelf()}, kStamp);
    struct Case {
        const char* what;
        std::function<void(tps::Record&)> change;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"complete domestic", [](tps::Record&) {}, true},
        {"five-digit ZIP", [](tps::Record& r) { r.setString("ZIP", "30301"); }, false},
        {"no e-mail", [](tps::Record& r) { r.setString("EMAILADDRESS", "   "); }, false},
        {"no purchase phone", [](tps::Record& r) { r.setString("PURCHASEPHONE", ""); }, false},
        {"facility without postmaster", [](tps::Record& r) { r.setLong("USPSFACILITY", 1); },
         false},
        {"facility with postmaster",
         [](tps::Record& r) {
             r.setLong("USPSFACILITY", 1);
             r.setString("POSTMASTERCONTACT", "Kim");
             r.setString("POSTMASTERPHONE", "4045557777");
         },
         true},
        {"foreign",
         [](tps::Record& r) {
             r.setLong("ISFOREIGNCOUNTRY", 1);
             r.setString("FOREIGNCOUNTRY", "Canada");
             r.setString("STATE", "Ontario");
             r.setString("ZIP", "K1A 0B1");
         },
         true},
        {"foreign without country",
         [](tps::Record& r) {
             r.setLong("ISFOREIGNCOUNTRY", 1);
             r.setString("FOREIGNCOUNTRY", "");
         },
         false},
        {"foreign postal facility",
         [](tps::Record& r) {
             r.setLong("ISFOREIGNCOUNTRY", 1);
             r.setString("FOREIGNCOUNTRY", "Canada");
             r.setLong("USPSFACILITY", 1);
         },
         false},
    };
    for (const Case& c : cases) {
        file.record().clear();
        fillDomestic(file.record());
        c.change(file.record());
        ASSERT_FALSE(file.store().has_value());
        EXPECT_EQ(file.validate(), c.valid) << c.what;
    }
}

TEST(CustomerFile, DetailsGroupFieldByFieldCutToTheCallersSize) {
    rt::HookRecorder hooks;
    Workstation ws;
    CustomerFile file;
    file.open({.local = ws.shelf()}, kStamp);
    fillDomestic(file.record());
    file.record().setLong("USPSFACILITY", 1);
    file.record().setString("POSTMASTEREXTENSION", "12");
    GCI g;
    file.details(&g, sizeof g);
    EXPECT_EQ(+g.VERSIONNO, 3);
    EXPECT_EQ(+g.GROUPSIZE, 0);
    EXPECT_EQ(g.ZIP.str(), "303010000");
    EXPECT_EQ(g.USPSFACILITY, 1);
    EXPECT_EQ(g.POSTMASTEREXTENSION.str(), "12");
    EXPECT_TRUE(file.isFacility());
    EXPECT_FALSE(file.isForeign());

    std::string small(600, '#');
    file.details(small.data(), 500);
    EXPECT_EQ(small.substr(0, 500), std::string(reinterpret_cast<const char*>(&g), 500));
    EXPECT_EQ(small[500], '#');
    std::string large(600, '#');
    file.details(large.data(), 600);
    EXPECT_EQ(large.substr(569), std::string(31, ' '));
}

TEST(CustomerFile, AFailedStoreIsTriedFiveTimes) {
    rt::HookRecorder hooks;
    Workstation ws;
    CustomerFile file;
    file.open({.local = ws.shelf()}, kStamp);
    int pauses = 0;
    file.pause = [&](std::chrono::milliseconds ms) {
        EXPECT_EQ(ms.count(), 1000);
        ++pauses;
    };
    {
        tps::Table other(customerLayout());
        ASSERT_TRUE(other.open(tps::makeAddress(ws.customerFile(), "CustomerInfo"),
                               tps::Access::ReadWrite));
        ASSERT_TRUE(other.setToStart() && other.next() && other.erase());
    }
    const auto failed = file.store();
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->code, 0);
    EXPECT_EQ(pauses, 4);
}

TEST(CustomerLayouts, SizesAndTheDetailsGroupMatchTheirPackedForms) {
    EXPECT_EQ(customerLayout().recordSize(), 602);
    EXPECT_EQ(customerLayout2().recordSize(), 529);
    EXPECT_EQ(customerLayout1().recordSize(), 523);
    EXPECT_EQ(customerLayout2().fieldOffset("ZIP"), 153);
    EXPECT_EQ(customerLayout1().fieldOffset("ZIP"), 152);
    EXPECT_EQ(customerLayout().fieldOffset("CONTACT"), 258);
    EXPECT_EQ(customerLayout().fieldOffset("POSTMASTEREXTENSION"), 592);
    EXPECT_EQ(versionLayout().recordSize(), 149);
    EXPECT_EQ(versionLayout().fieldOffset("PROGRAMNAME"), 49);
    EXPECT_EQ(detailsLayout().recordSize(), GCI::kSize);
    EXPECT_EQ(detailsLayout().fieldOffset("PHONE"), static_cast<int>(offsetof(GCI, PHONE)));
    EXPECT_EQ(detailsLayout().fieldOffset("PURCHASEFAX"),
              static_cast<int>(offsetof(GCI, PURCHASEFAX)));
    EXPECT_EQ(detailsLayout().fieldOffset("POSTMASTERPHONE"),
              static_cast<int>(offsetof(GCI, POSTMASTERPHONE)));
}

}  // namespace
}  // namespace qm::tether
