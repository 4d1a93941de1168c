// The customer information file: created 0600 and stamped, read back, converted from the
// older layouts, left untouched when a newer library stamped it, copied from the local shelf,
// the record's validation, the details group and the store with its attempts.

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/tps/address.hpp"
#include "platform/tps/table.hpp"
#include "testkit/process.hpp"
#include "tether/src/customer_file.hpp"
#include "tether/src/customer_layouts.hpp"
#include "tether/tests/tether_fixture.hpp"

namespace qm::tether {
namespace {

using test::Workstation;

// The version text is 43 characters long, three more than the stamp's DLLVERSIONMSG field keeps,
// so the creation test can see the cut: what is stored ends in "3/18/2" and not "3/18/2010". A
// shorter text here would leave that expectation without its purpose.
const Stamp kStamp{.versionText = "Identity Dll (R4): v8.16.03.09 of 3/18/2010",
                   .programName = "Concierge"};

// The network folder is left empty when the workstation's customer folder is its own shelf, so one
// helper serves both set-ups. Tests that build Workstation with true expect the file in a network
// shelf apart from the local one; the others keep it in the local shelf.
CustomerFolders foldersOf(const Workstation& ws) {
    return {.local = ws.shelf(),
            .network = ws.customerFolder() == ws.shelf() ? "" : ws.customerFolder()};
}

// These fields alone make a record that validate() accepts for a domestic customer; the ZIP has
// nine digits because five are not enough. The postmaster fields and both flags stay unset, and
// fields not named here keep their earlier value, so a caller reusing a record clears it first.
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
    // No CustInfoVersionCtrl table is written, so a file made here is unstamped until a test adds
    // a stamp or CustomerFile opens it. The ASSERT macros leave only this helper when they fail,
    // and the calling test runs on.
    const std::string address = tps::makeAddress(path, "CustomerInfo");
    ASSERT_TRUE(tps::createTable(address, layout, 0600).ok());
    tps::Table t(layout);
    ASSERT_TRUE(t.open(address, tps::Access::ReadWrite));
    // Clearing first means that a field the caller's fill leaves out is stored blank and not with
    // whatever the buffer held. The test of a record without a ZIP relies on it.
    t.record().clear();
    fill(t.record());
    ASSERT_TRUE(t.add());
}

// The stamp is read through a table of its own, so the tests see what is in the file and not what
// a CustomerFile object holds in memory. EXPECT is used because ASSERT needs a function returning
// void; after a failed read the returned record proves nothing.
tps::Record readStamp(const std::string& path) {
    tps::Table t(versionLayout());
    EXPECT_TRUE(t.open(tps::makeAddress(path, "CustInfoVersionCtrl")));
    EXPECT_TRUE(t.setToStart() && t.next());
    return t.record();
}

// The result of open() answers whether there is a customer record to work with, not whether the
// file opened. A new file gives 0 with fileOpen() true, and a later start that finds a stored
// record gives 1. Conversions, refusals and files of a newer library give 0 as well, so the tests
// check fileOpen() or newer() beside it.
TEST(CustomerFile, AMissingFileIsCreatedPrivateBlankAndStamped) {
    rt::HookRecorder hooks;
    Workstation ws;
    // The clock is fixed before open(), because the stamp's date and time are taken while the file
    // is made and are compared exactly further down.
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
        // The block ends the first object and its fixed clock before the second start, so the
        // second object has to read the record from the file. The first clock gives the date that
        // the stamp must still carry at the end.
        rt::FixedNow first(rt::date(5, 4, 2022), 100);
        CustomerFile file;
        file.open(foldersOf(ws), kStamp);
        fillDomestic(file.record());
        file.record().setString("COMMENTS", "leave parcels at the back door");
        // store() returns an optional error, so having no value means that the record was saved.
        EXPECT_FALSE(file.store().has_value());
    }
    // The second start differs from the first in date, time, version text and program name. If
    // open() stamped an existing file again, the stamp would show 6/1/2022 and "Almanac" in place
    // of 5/4/2022 and "Concierge".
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

// A save killed between the link and the rename of the new file left it beside the file; the
// next start removes it, before the file is next saved.
TEST(CustomerFile, AStartRemovesWhatAKilledSaveLeftBeside) {
    rt::HookRecorder hooks;
    Workstation ws;
    {
        // The first object is destroyed before the leftover is planted, so the second open() is a
        // start of its own and not a second user of a file still held open.
        CustomerFile file;
        file.open(foldersOf(ws), kStamp);
    }
    const std::string leftover =
        std::filesystem::path(ws.customerFile()).parent_path() / ".CustInfo.Tps.Xy12Zw";
    // The leftover gets the full content of a good customer file, so its name alone marks it for
    // removal; a test with junk in it could pass on the content instead.
    testkit::writeFile(leftover, testkit::readFile(ws.customerFile()));
    CustomerFile again;
    again.open(foldersOf(ws), kStamp);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(ws.customerFile()));
}

TEST(CustomerFile, TheLocalFileIsCopiedToTheNetworkShelf) {
    rt::HookRecorder hooks;
    Workstation ws(true);
    // The file is written to the local shelf while the workstation's customer file belongs in the
    // network shelf, which holds none yet. The answer 1 below therefore shows that the copied
    // record was read, and path() that the network file is the one in use from then on.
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
    // Both older layouts go through the same steps. The recorder and the workstation are made
    // inside the loop, so the second round starts with no messages and no file of the first.
    for (const tps::TableSchema* layout : {&customerLayout2(), &customerLayout1()}) {
        SCOPED_TRACE(layout->prefix);
        rt::HookRecorder hooks;
        Workstation ws;
        writeOldFile(ws.customerFile(), *layout, [](tps::Record& r) {
            fillDomestic(r);
            r.setString("PHONE", "4045551234");
            r.setString("POSTMASTERPHONE", "4045559999");
            // The old reserved bytes are filled with 'x' so that carrying them over would show.
            // The current layout's RESERVED field has 37 bytes, and after the conversion all of
            // them must be zero, not 26 letters followed by padding.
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
        // Counting the rows through a separate table shows that the converted record took the
        // place of the old one. A conversion that added its row beside the old one would give 2.
        tps::Table current(customerLayout());
        EXPECT_TRUE(current.open(tps::makeAddress(ws.customerFile(), "CustomerInfo")));
        EXPECT_EQ(current.records(), 1);
    }
}

TEST(CustomerFile, AnOldRecordWithoutZipCodeBecomesABlankRecord) {
    rt::HookRecorder hooks;
    Workstation ws;
    // Only COMPANY is filled, so the ZIP is stored blank. The conversion then drops the whole
    // record, COMPANY included, and still leaves an open file in the current layout.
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
        // The stamp table is added by hand to a file whose customer table has the current layout.
        // The number 4 in the stamp is thus what tells this file from one the library would open
        // and use.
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
        // The bytes are taken after the blocks above have closed their tables, so nothing the test
        // itself writes can fall between this reading and the comparison after open().
        const std::string before = testkit::readFile(ws.customerFile());
        CustomerFile file;
        // The answer is 0 in both rounds, even when the saved copy supplies a complete record. A
        // caller that wants to know which record it has must ask newer().
        EXPECT_EQ(file.open({.local = ws.shelf()}, kStamp), 0);
        EXPECT_EQ(testkit::readFile(ws.customerFile()), before);
        EXPECT_EQ(file.stampRecord().getLong("VERSIONNUMBER"), 4);
        GCI details;
        // The details come from the saved copy when there is one, which is why that copy has a
        // company name of its own. "Acme Mail" here would mean that the record of the newer file
        // was used.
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
            // Only the round without a copy is reported to the user; with a copy the start is
            // silent. The size is asserted first because the next line reads element 0.
            ASSERT_EQ(hooks.messages().size(), 1u);
            EXPECT_EQ(hooks.messages()[0].caption, "Error in OpenSavedPreviousCustomerInfo");
        }
    }
}

// A damaged file is named once, with what to do, and left as it was: neither the opening nor
// the customer window writes into it or says more.
TEST(CustomerFile, ADamagedFileIsNamedOnceAndLeftAsItWas) {
    std::string cut;
    {
        Workstation ws;
        CustomerFile made;
        made.open({.local = ws.shelf()}, kStamp);
        cut = testkit::readFile(ws.customerFile());
        // SQLite files are a whole number of pages of at least 512 bytes, so half the size plus
        // 100 bytes always ends inside a page. The start of the file stays intact, which makes
        // this damage different from the 4096 letters 'z', where not even the SQLite header is
        // there.
        cut.resize(cut.size() / 2 + 100);
    }
    for (const bool savedCopy : {false, true}) {
        for (const std::string& bytes : {std::string(4096, 'z'), cut}) {
            SCOPED_TRACE(std::to_string(bytes.size()) + (savedCopy ? " with a saved copy" : ""));
            rt::HookRecorder hooks;
            Workstation ws;
            testkit::writeFile(ws.customerFile(), bytes);
            const std::string saved = ws.shelf() + "/CustInfoSaved003.Tps";
            if (savedCopy) {
                // The saved copy is five bytes of plain text and no database. The expectation on
                // the box is merely that its path is mentioned when the file exists, so its
                // content plays no part.
                testkit::writeFile(saved, "saved");
            }
            CustomerFile file;
            EXPECT_EQ(file.open({.local = ws.shelf()}, kStamp), 0);
            EXPECT_FALSE(file.fileOpen());
            EXPECT_FALSE(file.openForWindow());
            EXPECT_TRUE(file.refusedAndTold()) << "the host adds no box of its own";
            ASSERT_EQ(hooks.messages().size(), 1u) << "one box";
            EXPECT_EQ(hooks.messages()[0].caption, "Customer File Refused");
            const std::string text = hooks.messages()[0].text;
            EXPECT_TRUE(text.starts_with("The customer information file " + ws.customerFile() +
                                         " cannot be read: it is "))
                << text;
            EXPECT_NE(text.find("Move it away"), std::string::npos) << text;
            // One comparison covers both rounds: the sentence about the saved copy must be present
            // when there is one and absent when there is none.
            EXPECT_EQ(text.find("The saved copy " + saved) != std::string::npos, savedCopy) << text;
            // The comparison is made inside EXPECT_TRUE so that a failure does not print two
            // binary files into the log, as EXPECT_EQ would.
            EXPECT_TRUE(testkit::readFile(ws.customerFile()) == bytes);
        }
    }
}

// A file whose table definitions were changed behind the suite's back is damaged, not an
// older layout to convert: it is refused in the one box, and neither the opening nor a save
// nor the customer window replaces the customer's details.
TEST(CustomerFile, AFileWhoseTableDefinitionIsDamagedIsRefusedAndKept) {
    // SQLite refuses an UPDATE of sqlite_master unless writable_schema is on. The statement
    // changes only the stored text of the definition, so the column's declared type differs while
    // the rows stay as they were written.
    const char* const zipRetyped =
        "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=replace(sql, '\"ZIP\" TEXT', "
        "'\"ZIP\" BLOB') WHERE name='CustomerInfo'";
    // The list covers a renamed, a missing, an extra and a retyped column of the customer table,
    // and a renamed column of the stamp table. Each leaves a database that SQLite itself can open,
    // so the refusal has to come from comparing the definitions with the known layouts.
    const char* const damages[] = {
        "ALTER TABLE CustomerInfo RENAME COLUMN CITY TO TOWN",
        "ALTER TABLE CustomerInfo DROP COLUMN FAX",
        "ALTER TABLE CustomerInfo ADD COLUMN EXTRA TEXT",
        zipRetyped,
        "ALTER TABLE CustInfoVersionCtrl RENAME COLUMN PROGRAMNAME TO PROGRAM",
    };
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        Workstation ws;
        {
            // A complete record is stored before the damage, so there is something to lose. The
            // recorder for this step ends with the block, and boxes of the preparation cannot
            // count towards the single box expected later.
            rt::HookRecorder quiet;
            CustomerFile made;
            made.open({.local = ws.shelf()}, kStamp);
            fillDomestic(made.record());
            ASSERT_FALSE(made.store().has_value());
        }
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(ws.customerFile().c_str(), &db), SQLITE_OK);
            char* error = nullptr;
            const int rc = sqlite3_exec(db, damage, nullptr, nullptr, &error);
            // The connection is closed before the result is asserted, because a failed ASSERT
            // leaves the test at once. The error text is allocated apart from the connection, so
            // it can still be printed afterwards and is freed last.
            sqlite3_close(db);
            ASSERT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "");
            sqlite3_free(error);
        }
        const std::string bytes = testkit::readFile(ws.customerFile());
        rt::HookRecorder hooks;
        CustomerFile file;
        // A store that fails waits a second between its attempts. The empty function takes the
        // place of that wait, which would otherwise add about four seconds for each kind of
        // damage.
        file.pause = [](std::chrono::milliseconds) {};
        EXPECT_EQ(file.open({.local = ws.shelf()}, kStamp), 0);
        EXPECT_FALSE(file.fileOpen());
        EXPECT_TRUE(file.refusedAndTold());
        EXPECT_EQ(file.record().getString("COMPANY"), "") << "nothing of it is shown as read";
        // The record is filled as a user might fill it after the refusal, so the save below has
        // good data and fails because of the file. The byte comparison at the end then covers the
        // opening, the save and the customer window together.
        fillDomestic(file.record());
        EXPECT_TRUE(file.store().has_value()) << "a save into it fails";
        EXPECT_FALSE(file.openForWindow());
        ASSERT_EQ(hooks.messages().size(), 1u) << "one box";
        EXPECT_EQ(hooks.messages()[0].caption, "Customer File Refused");
        const std::string text = hooks.messages()[0].text;
        EXPECT_TRUE(text.starts_with("The customer information file " + ws.customerFile() +
                                     " cannot be read: "))
            << text;
        EXPECT_NE(text.find("Move it away"), std::string::npos) << text;
        EXPECT_TRUE(testkit::readFile(ws.customerFile()) == bytes) << "the file is as it was";
    }
}

// A start on the workstation opens its customer file, whole, without a word.
void expectAQuietStartWithAWholeFile(const Workstation& ws) {
    rt::HookRecorder hooks;
    CustomerFile file;
    file.open({.local = ws.shelf()}, kStamp);
    EXPECT_TRUE(file.fileOpen());
    EXPECT_FALSE(file.refusedAndTold());
    // The message after the macro is evaluated only when the expectation fails, which is when
    // there is an element 0 to read.
    EXPECT_TRUE(hooks.messages().empty()) << hooks.messages()[0].text;
    // The lists must match in order as well as in content, so a stray table from the interrupted
    // save, such as x in the journal case, fails here.
    EXPECT_EQ(tps::tableNames(ws.customerFile()),
              (std::vector<std::string>{"CustomerInfo", "CustInfoVersionCtrl"}));
}

// A file of the user's own that a first save left empty, or with no table once its journal is
// rolled back, counts as none: the start makes the file anew and says nothing.
TEST(CustomerFile, AnEmptyOrUnfinishedFileOfTheUsersOwnIsMadeAnew) {
    for (const bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "a file with a journal" : "an empty file");
        Workstation ws;
        if (journal) {
            // A first save killed in its first transaction, after SQLite spilled pages of it
            // into the file: the file holds them, the journal the empty file before them.
            const std::string path = ws.customerFile();
            // The first save is imitated in a child process, because the test must lose the
            // process and its open transaction while the files stay behind.
            testkit::inChild([&] {
                sqlite3* db = nullptr;
                sqlite3_open(path.c_str(), &db);
                // A cache of two pages cannot hold 5000 rows of 100 random bytes, about 500,000
                // bytes, so SQLite has to write pages into the file before any commit. Before
                // doing so it puts the journal on disk, and that pair of files is what the test
                // needs.
                sqlite3_exec(db,
                             "PRAGMA cache_size=2; BEGIN; CREATE TABLE x(a); WITH RECURSIVE "
                             "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                             "INSERT INTO x SELECT randomblob(100) FROM n;",
                             nullptr, nullptr, nullptr);
                ::_exit(0);  // as a kill: no commit, no rollback
                // This is not reached; it gives the lambda the int result that a child's function
                // returns.
                return 0;
            });
            // Both checks guard the set-up: if nothing had spilled or the journal were gone, the
            // quiet start below would prove nothing about recovery from a journal.
            ASSERT_GT(std::filesystem::file_size(path), 0u);
            ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
        } else {
            testkit::writeFile(ws.customerFile(), "");
        }
        expectAQuietStartWithAWholeFile(ws);
        EXPECT_EQ(testkit::fileMode(ws.customerFile()), 0600u);
    }
}

// A shared shelf may be open to other users. What lies there under the customer file's name
// but is a link, or a data file that is no customer file, is refused naming it: it is neither
// opened by the customer window nor written, and the user's own file behind a link keeps
// every byte.
TEST(CustomerFile, AShelfFileThatIsALinkOrNotACustomerFileIsRefusedAndLeftAlone) {
    // The helper makes a table with one text field and no rows. Called for a path that already
    // holds a customer file, it adds its table to that file, which is how the last case gets its
    // foreign table.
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
        // This is the exact wording between the file's path and ", so it is not used", since the
        // whole text of the box is compared below. The hard link's reason is therefore spelled out
        // with its addition in brackets.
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
             // A hard link is no symbolic link and looks like an ordinary file; what gives it away
             // is that the file has more than one name, as the message says.
             std::filesystem::create_hard_link(notes, f);
         },
         "is a link to another file (it has other names)"},
        {"a link to a customer file",
         [](const std::string& f, const std::string& notes) {
             // The link leads to a file that would be accepted if it lay in the shelf itself. The
             // refusal therefore rests on the link and not on what is behind it.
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
        // Both files are read before open(). For the link cases the shelf's name leads to the
        // other file, so the second reading holds the bytes of the link's target, and a write
        // through the link would change them.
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
        // The customer window is a second way in after open() has refused the file. It has to fail
        // too, without repeating the box.
        EXPECT_FALSE(file.openForWindow());
        EXPECT_EQ(hooks.messages().size(), 1u) << "said once";
        EXPECT_TRUE(testkit::readFile(notes) == notesBefore);
        EXPECT_TRUE(testkit::readFile(ws.customerFile()) == shelfBefore);
        EXPECT_EQ(tps::tableNames(notes).value_or(std::vector<std::string>{}),
                  std::vector<std::string>{"notes"});
    }
}

// The box names the folder and why it cannot serve.
TEST(CustomerFile, NoShelfFolderAtAll) {
    // One workstation serves all three cases, because none of them can make anything in the folder
    // it names. The plain file is both the third case itself and the parent in the second, where
    // looking for a folder below a file fails with "Not a directory".
    Workstation ws;
    testkit::writeFile(ws.shelf() + "/plain", "not a folder");
    const struct {
        std::string folder;
        std::string why;
    } cases[] = {
        {ws.shelf() + "/gone", "cannot be used: No such file or directory"},
        {ws.shelf() + "/plain/shelf", "cannot be used: Not a directory"},
        {ws.shelf() + "/plain", "is not a folder"},
    };
    for (const auto& c : cases) {
        rt::HookRecorder hooks;
        CustomerFile file;
        EXPECT_EQ(file.open({.local = c.folder}, kStamp), 0);
        ASSERT_EQ(hooks.messages().size(), 1u);
        EXPECT_EQ(hooks.messages()[0].text,
                  "Cabinet paths are invalid.\n\nThe shelf folder " + c.folder + " " + c.why + ".");
        EXPECT_EQ(hooks.messages()[0].caption, "Cabinet Error");
        EXPECT_EQ(hooks.messages()[0].icon, rt::Icon::Stop);
    }
}

// A shelf that cannot take the new file (the disk full) is named with the reason.
TEST(CustomerFile, AFileThatCannotBeMadeNamesItsFolderAndTheReason) {
    Workstation ws;
    const std::string shelf = ws.shelf();
    // A limit of zero bytes makes every write to a file fail, which stands in for a full disk and
    // gives the system's text "File too large". It is set in a child so that the test process can
    // go on writing.
    const int status = testkit::inChildWithFileLimit(0, [&] {
        rt::HookRecorder hooks;
        CustomerFile file;
        file.open({.local = shelf}, kStamp);
        // Expectations that fail in the child would not be counted by the parent, so the finding
        // travels as the exit status, 0 for named and 1 for not. Other boxes may be shown as well;
        // one that names the folder and the reason is enough.
        const auto& boxes = hooks.messages();
        const bool named = std::any_of(boxes.begin(), boxes.end(), [&](const auto& m) {
            return m.text.find("The folder " + shelf + " cannot take it: File too large.") !=
                   std::string::npos;
        });
        return named ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(ws.customerFile()));
}

// A shared shelf that cannot serve is named at once, in one box, with the setting that chose
// it; nothing is made anywhere else in its place.
TEST(CustomerFile, ASharedShelfThatCannotServeIsNamedWithItsSetting) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* fault;
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}, "does not exist"},
        {"a file", [](const std::string& p) { testkit::writeFile(p, "x"); }, "is not a folder"},
        {"open to every user",
         [](const std::string& p) {
             std::filesystem::create_directory(p);
             ::chmod(p.c_str(), 01777);
         },
         "may be written by every user of this computer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::HookRecorder hooks;
        Workstation ws;
        // The shared shelf lies below a local shelf that works. The library could fall back to it,
        // and the two checks at the end show that no customer file appears in either place.
        const std::string shelf = ws.shelf() + "/srv";
        c.make(shelf);
        CustomerFile file;
        EXPECT_EQ(file.open({.local = ws.shelf(),
                             .network = shelf,
                             .networkSetting = "NetCabinet in /etc/quillmark/QMKInstall.Ini"},
                            kStamp),
                  0);
        EXPECT_FALSE(file.openForWindow());
        EXPECT_TRUE(file.refusedAndTold()) << "the host adds no box of its own";
        ASSERT_EQ(hooks.messages().size(), 1u);
        EXPECT_EQ(hooks.messages()[0].caption, "Customer File Shelf");
        const std::string text = hooks.messages()[0].text;
        EXPECT_TRUE(text.starts_with("The shelf folder " + shelf +
                                     ", which NetCabinet in /etc/quillmark/QMKInstall.Ini "
                                     "names, " +
                                     c.fault))
            << text;
        EXPECT_NE(text.find("install -d -m 2770 -g quillmark " + shelf), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(ws.customerFile()));
        EXPECT_FALSE(std::filesystem::exists(shelf + "/CustInfo.Tps"));
    }
}

// The shared shelf of one group, as its administrator makes it (install -d -m 2770 -g G):
// two users of the group keep one customer file there, which the first of them made 0660 for
// the group; a third user outside the group is told that he may not use the shelf, and a file
// there that is another user's outside the group, or that everyone may write, is refused.
TEST(CustomerFile, TwoUsersOfTheShelfsGroupShareItsFileAndAThirdIsKeptOut) {
    // Changing owners and taking on other users' ids is left to root, so the test is skipped for
    // anyone else and not failed.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "acting as three users needs root (as in CI)";
    }
    constexpr gid_t kShelfGroup = 60190;
    struct User {
        uid_t uid;
        bool inGroup;
    };
    const User first{60191, true}, second{60192, true}, outsider{60193, false};
    // The root folder is opened to 0755 so that the three users can pass through it to the shelf
    // and to their own folders. The shelf's own mode then decides who gets in.
    testkit::TempFolder root;
    ::chmod(root.path().c_str(), 0755);
    const std::string shelf = root.file("srv");
    std::filesystem::create_directory(shelf);
    ASSERT_EQ(::chown(shelf.c_str(), 0, kShelfGroup), 0);
    // The leading 2 makes new files in the folder take its group and not their maker's. Without it
    // the first user's file would belong to his own group, as his group id equals his user id, and
    // the second user would be shut out.
    ASSERT_EQ(::chmod(shelf.c_str(), 02770), 0);
    const std::string shared = shelf + "/CustInfo.Tps";
    // Opens the shelf as the user would (his own local shelf beside it) and answers 0 when
    // exactly what was expected happened: the file open without a word (an empty `said`), or
    // one box whose text holds `said`; `company`, when given, is stored first.
    const auto openAs = [&](const User& u, const std::string& said,
                            const std::string& company = "") {
        const std::string local = root.file("home" + std::to_string(u.uid));
        std::filesystem::create_directories(local);
        if (::chown(local.c_str(), u.uid, u.uid) != 0 || ::chmod(local.c_str(), 0700) != 0) {
            // ADD_FAILURE is used because this lambda returns a value and ASSERT would not compile
            // in it.
            ADD_FAILURE() << "cannot give " << local << " to " << u.uid;
        }
        return testkit::inChild([&] {
            const gid_t groups[] = {kShelfGroup};
            // The order matters: root's rights end with setuid, and after it neither the groups
            // nor the group id could be changed. The outsider's call with a count of 0 drops the
            // groups inherited from root. The status 90 tells a failed change of user from a
            // failed expectation.
            if (::setgroups(u.inGroup ? 1 : 0, groups) != 0 || ::setgid(u.uid) != 0 ||
                ::setuid(u.uid) != 0) {
                return 90;
            }
            rt::HookRecorder hooks;
            CustomerFile file;
            file.open({.local = local, .network = shelf, .networkSetting = "NetCabinet in x"},
                      kStamp);
            if (said.empty()) {
                if (!company.empty()) {
                    file.record().setString("COMPANY", company);
                    // store() converts to true when it holds an error, so 80 means that the save
                    // failed. The other statuses are 1 for an opening that was not quiet and 2 for
                    // a refusal other than the expected one.
                    if (file.store()) {
                        return 80;
                    }
                }
                return file.fileOpen() && hooks.messages().empty() ? 0 : 1;
            }
            const auto m = hooks.messages();
            return !file.fileOpen() && m.size() == 1 && m[0].text.find(said) != std::string::npos
                       ? 0
                       : 2;
        });
    };
    // The steps build on one another: the first user makes the file, the second stores a company
    // in it, and the first opens it again. That last step shows that a save by one member leaves
    // the file usable for the other.
    EXPECT_EQ(openAs(first, ""), 0);
    EXPECT_EQ(testkit::fileMode(shared), 0660u);
    struct stat made {};
    ASSERT_EQ(::stat(shared.c_str(), &made), 0);
    EXPECT_EQ(made.st_gid, kShelfGroup);
    EXPECT_EQ(made.st_uid, first.uid);
    EXPECT_EQ(openAs(second, "", "Acme Mailing"), 0);
    EXPECT_EQ(openAs(first, ""), 0);
    {
        // The test process, still root, reads the file itself, so the company name is checked
        // without going through either user's CustomerFile.
        tps::Table t(customerLayout());
        ASSERT_TRUE(t.open(tps::makeAddress(shared, "CustomerInfo")));
        ASSERT_TRUE(t.setToStart() && t.next());
        EXPECT_EQ(t.record().getString("COMPANY"), "Acme Mailing");
    }
    EXPECT_EQ(openAs(outsider, "may not be written by you"), 0);

    // Files another user could have planted.
    const std::string before = testkit::readFile(shared);
    // Owner and group are both set to the outsider. A file of another user inside the shelf's
    // group is fine, as the second user's start above showed, so the group has to change too for
    // this refusal.
    ASSERT_EQ(::chown(shared.c_str(), outsider.uid, outsider.uid), 0);
    EXPECT_EQ(openAs(first, "belongs to another user, outside the shelf's group"), 0);
    // Owner and group are put back to an accepted pair before the mode is widened to 0666, so the
    // permission for everyone is the one remaining reason to refuse.
    ASSERT_EQ(::chown(shared.c_str(), second.uid, kShelfGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
    EXPECT_EQ(openAs(first, "may be written by every user of this computer"), 0);
    EXPECT_TRUE(testkit::readFile(shared) == before) << "a refused file is never written";
}

// A first save stopped at any of its writes, by a kill (the write that passes a size limit
// ends the process) or by a full shelf (writes past it fail), leaves no file that stops the
// next start: it opens the customer file, made whole, without a word.
TEST(CustomerFile, AFirstSaveStoppedAtAnyWriteLeavesNothingThatStopsTheNextStart) {
    size_t whole = 0;
    {
        Workstation ws;
        CustomerFile made;
        made.open({.local = ws.shelf()}, kStamp);
        // The size of a finished file sets how far the limits below have to reach, so the test
        // follows the layouts when they grow.
        whole = std::filesystem::file_size(ws.customerFile());
    }
    int killed = 0;
    for (const bool full : {false, true}) {
        // The limit moves in steps of 1024 and runs 4096 bytes past the finished size. For a
        // finished file of 16384 bytes that is 0 to 20480, 21 limits in each of the two modes, and
        // each round starts on a new workstation.
        for (size_t limit = 0; limit <= whole + 4096; limit += 1024) {
            SCOPED_TRACE((full ? "full at " : "killed at ") + std::to_string(limit));
            Workstation ws;
            // The result of open() is dropped because the save may well fail here; it is the start
            // afterwards that is judged. The recorder takes the boxes of a save that fails.
            const auto firstSave = [&] {
                rt::HookRecorder quiet;
                CustomerFile file;
                file.open({.local = ws.shelf()}, kStamp);
                return 0;
            };
            const int status =
                full ? testkit::inChildWithFileLimit(limit, firstSave) : testkit::inChild([&] {
                    ::signal(SIGXFSZ, SIG_DFL);
                    // Soft and hard limit are set alike, in the child alone. The signal for
                    // exceeding the limit is given its default action first, since an ignored
                    // signal would turn the kill into a failed write and repeat the other mode.
                    const rlimit lim{limit, limit};
                    ::setrlimit(RLIMIT_FSIZE, &lim);  // the write past it ends the process
                    return firstSave();
                });
            killed += status == 100 ? 1 : 0;  // ended by the signal
            expectAQuietStartWithAWholeFile(ws);
        }
    }
    // Without this count the test would also pass if no limit had ever ended a child, for example
    // because the signal was being ignored.
    EXPECT_GT(killed, 0) << "no write was stopped";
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
    // Each case is one change to the complete domestic record, so the change named is what decides
    // the result. Blanks alone count as empty, a facility needs its postmaster, and a foreign ZIP
    // such as "K1A 0B1" is not held to nine digits.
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
             // fillDomestic has already put "U.S.A." into this field, so it must be emptied on
             // purpose to get a foreign record that names no country.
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
        // All cases share one file and one record, so it is cleared and filled again each time;
        // otherwise the facility flag or the foreign flag of one case would carry over into the
        // next.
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
    // Nothing is stored before the details are asked for, so they have to come from the record in
    // memory.
    fillDomestic(file.record());
    file.record().setLong("USPSFACILITY", 1);
    file.record().setString("POSTMASTEREXTENSION", "12");
    GCI g;
    file.details(&g, sizeof g);
    // The unary plus passes a plain number to the macro, which would otherwise bind a reference to
    // the member inside the group.
    EXPECT_EQ(+g.VERSIONNO, 3);
    EXPECT_EQ(+g.GROUPSIZE, 0);
    EXPECT_EQ(g.ZIP.str(), "303010000");
    EXPECT_EQ(g.USPSFACILITY, 1);
    EXPECT_EQ(g.POSTMASTEREXTENSION.str(), "12");
    EXPECT_TRUE(file.isFacility());
    EXPECT_FALSE(file.isForeign());

    // The buffer is longer than the size passed, and its '#' filling shows where writing stopped:
    // bytes 0 to 499 equal the start of the full group, and byte 500 must be untouched.
    std::string small(600, '#');
    file.details(small.data(), 500);
    EXPECT_EQ(small.substr(0, 500), std::string(reinterpret_cast<const char*>(&g), 500));
    EXPECT_EQ(small[500], '#');
    std::string large(600, '#');
    file.details(large.data(), 600);
    // Asked for 600 bytes, details() fills them all: the last 31, from offset 569 on, are spaces
    // and none keeps its '#'.
    EXPECT_EQ(large.substr(569), std::string(31, ' '));
}

TEST(CustomerFile, AFailedStoreIsTriedFiveTimes) {
    rt::HookRecorder hooks;
    Workstation ws;
    CustomerFile file;
    file.open({.local = ws.shelf()}, kStamp);
    int pauses = 0;
    // Replacing the pause both removes the real waiting and lets the test count the waits and
    // check their length.
    file.pause = [&](std::chrono::milliseconds ms) {
        EXPECT_EQ(ms.count(), 1000);
        ++pauses;
    };
    {
        tps::Table other(customerLayout());
        ASSERT_TRUE(other.open(tps::makeAddress(ws.customerFile(), "CustomerInfo"),
                               tps::Access::ReadWrite));
        // The row is erased through a second table after CustomerFile has read it, so the save has
        // no row left to update. That failure lasts, and every attempt meets it.
        ASSERT_TRUE(other.setToStart() && other.next() && other.erase());
    }
    const auto failed = file.store();
    ASSERT_TRUE(failed.has_value());
    EXPECT_NE(failed->code, 0);
    // Five attempts have four gaps between them, and there is no wait after the last one, when
    // nothing would follow.
    EXPECT_EQ(pauses, 4);
}

TEST(CustomerLayouts, SizesAndTheDetailsGroupMatchTheirPackedForms) {
    // The numbers are fixed because they describe files and groups that already exist outside this
    // code's control. Layout 1 is 6 bytes shorter than layout 2, and its ZIP starts at 152 against
    // 153, so one of those bytes lies before the ZIP and five from there on.
    EXPECT_EQ(customerLayout().recordSize(), 602);
    EXPECT_EQ(customerLayout2().recordSize(), 529);
    EXPECT_EQ(customerLayout1().recordSize(), 523);
    EXPECT_EQ(customerLayout2().fieldOffset("ZIP"), 153);
    EXPECT_EQ(customerLayout1().fieldOffset("ZIP"), 152);
    EXPECT_EQ(customerLayout().fieldOffset("CONTACT"), 258);
    EXPECT_EQ(customerLayout().fieldOffset("POSTMASTEREXTENSION"), 592);
    EXPECT_EQ(versionLayout().recordSize(), 149);
    EXPECT_EQ(versionLayout().fieldOffset("PROGRAMNAME"), 49);
    // The details group is described twice, as a table layout and as the struct GCI. Comparing the
    // total size and three offsets spread over the group catches a field added, moved or resized
    // in one of them alone. The casts bring offsetof's unsigned result to the int that fieldOffset
    // is compared with.
    EXPECT_EQ(detailsLayout().recordSize(), GCI::kSize);
    EXPECT_EQ(detailsLayout().fieldOffset("PHONE"), static_cast<int>(offsetof(GCI, PHONE)));
    EXPECT_EQ(detailsLayout().fieldOffset("PURCHASEFAX"),
              static_cast<int>(offsetof(GCI, PURCHASEFAX)));
    EXPECT_EQ(detailsLayout().fieldOffset("POSTMASTERPHONE"),
              static_cast<int>(offsetof(GCI, POSTMASTERPHONE)));
}

}  // namespace
}  // namespace qm::tether
