/*
 * Checks which program, page or message box each link item leads to, without starting a browser or
 * showing a window. The fixture tests build a ShellLinks over a recording starter, a recording
 * viewer and recorded message boxes, call its open methods and compare what each recorder
 * received. The recorders keep their entries between calls, so the looping tests clear the lists
 * they compare before each case. Two further tests cover the program file names and the real
 * system starter, which does run a program.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/os/files.hpp"
#include "platform/os/process.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "shells/links/shell_links.hpp"
#include "shells/links/testing/recording.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::shells {
namespace {

using testing::RecordingStarter;
using testing::RecordingViewer;

// GoogleTest makes a new object of this class for each test, so the folder, the recorders and the
// read count start afresh every time. A ShellLinks made by links() works on these members and must
// not outlive them.
class Links : public ::testing::Test {
  protected:
    // The two folders are only named here, not created, so a test starts with no manual and no
    // guide installed and adds the files it needs.
    LinkIdentity identity() const {
        return {.productName = "Almanac",
                .versionKey = "ALMANACBuildVersion",
                .version = "20.22.07",
                .buildNumber = 10,
                .productLevel = 24,
                .dataFolder = dir.file("Data"),
                .programFolder = dir.file("Program")};
    }
    ShellLinks links(SupportSites sites = {.makerSite = "www.maker.example",
                                           .supportPortal = "help.maker.example"}) {
        return ShellLinks(identity(), sites, starter, viewer, [this] {
            // Counting the calls lets a test tell when the customer's details are read, and by how
            // many items.
            ++customerReads;
            GCI g{};
            g.CONTACT = "Pat";
            return g;
        });
    }
    // The path may have folders of its own, as in "Reference/Csr/Html/Csr.Htm", so these are made
    // before the file is written.
    void install(const std::string& relative) const {
        std::filesystem::create_directories(
            std::filesystem::path(dir.file("Program/" + relative)).parent_path());
        testkit::writeFile(dir.file("Program/" + relative), "manual");
    }

    testkit::TempFolder dir;
    RecordingStarter starter;
    RecordingViewer viewer;
    rt::HookRecorder hooks;
    int customerReads = 0;
};

// An entry with a file is tried three times: missing with the online edition declined, missing
// with it accepted, then installed. An entry without a file goes online at once. Entries must not
// share a file, because the first would install it and the next would no longer find it missing.
TEST_F(Links, EveryInstalledManualOpensWithTheDesktopsOpener) {
    ShellLinks l = links();
    const std::string online = "https://www.maker.example/postalexplorer";
    for (const ReferenceEntry& e : kReferenceLibrary) {
        SCOPED_TRACE(std::string(e.caption));
        starter.opened.clear();
        hooks.clear();
        if (!e.file.empty()) {
            // Not installed: the box says so and offers the online edition.
            const std::string file = dir.file("Program/" + std::string(e.file));
            // The answer is set before the call, because the box is asked and answered inside
            // openReference(), whose result depends on it.
            hooks.answerMessage(rt::Button::No);
            EXPECT_FALSE(l.openReference(e.reference));
            EXPECT_TRUE(starter.opened.empty());
            ASSERT_EQ(hooks.messages().size(), 1u);
            EXPECT_EQ(hooks.messages()[0].text,
                      "The " + std::string(e.caption) + " is not installed (" + file +
                          ").\n\nOpen its online edition instead?\n" + online);
            EXPECT_EQ(hooks.messages()[0].buttons, rt::Button::Yes | rt::Button::No);
            hooks.answerMessage(rt::Button::Yes);
            EXPECT_TRUE(l.openReference(e.reference));
            EXPECT_EQ(starter.opened, std::vector<std::string>{online});
            starter.opened.clear();
            // Both boxes of the missing manual are dropped here, and its address just before, so
            // the checks after this block see only what the last openReference() caused.
            hooks.clear();
            install(std::string(e.file));
        }
        EXPECT_TRUE(l.openReference(e.reference));
        const std::string expected =
            e.file.empty() ? online : dir.file("Program/" + std::string(e.file));
        EXPECT_EQ(starter.opened, std::vector<std::string>{expected});
        EXPECT_TRUE(hooks.messages().empty()) << "an installed manual opens without a word";
    }
    // Neither list is cleared in the loop, so this covers all the entries: a manual goes through
    // the starter's open(), not to the viewer and not as a command line.
    EXPECT_TRUE(viewer.shown.empty());
    EXPECT_TRUE(starter.runs.empty());
}

TEST_F(Links, WhatNoBrowserCanOpenIsSaidWithItsAddress) {
    // The recording starter still notes each target but reports failure, which stands for a system
    // without a browser or viewer.
    starter.answer = false;
    // With the manual in place the second case gets past the "not installed" question and fails at
    // the opener, which is the step under test.
    install("Reference/Csr/Html/Csr.Htm");
    struct Case {
        std::string name;
        std::function<bool(ShellLinks&)> open;
        std::string target;
        std::string refusal;  // why the program does not show it itself
    };
    const Case cases[] = {
        {"an online manual", [](ShellLinks& l) { return l.openReference(Reference::DmmOnline); },
         "https://m.example/postalexplorer", ""},
        {"an installed manual",
         [](ShellLinks& l) { return l.openReference(Reference::SupportRulings); },
         dir.file("Program/Reference/Csr/Html/Csr.Htm"), ""},
        {"a page the program cannot show",
         [](ShellLinks& l) {
             // The result of openLatestVersion() is not looked at. The case returns false itself
             // so that the check shared by all the cases holds, and the box alone shows the
             // failure.
             l.openLatestVersion();
             return false;
         },
         "https://m.example/LatestVersion/LatestVersionForQMKProducts.asp?"
         "ALMANACBuildVersion=20.22.07.10",
         "Web pages cannot be shown inside the program while it runs as root."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.clear();
        // An empty refusal means that the viewer can show pages. For the two manuals the
        // starts_with() check below then holds for any text, so it only tells something in the
        // third case.
        viewer.refusal = c.refusal;
        ShellLinks l = links({.makerSite = "m.example", .supportPortal = "s.example"});
        EXPECT_FALSE(c.open(l));
        ASSERT_EQ(hooks.messages().size(), 1u) << "one box, not one before and one after";
        const std::string text = hooks.messages()[0].text;
        EXPECT_TRUE(text.starts_with(c.refusal)) << text;
        EXPECT_NE(text.find("No web browser or viewer could be started for\n" + c.target),
                  std::string::npos)
            << text;
        // The sentence that announces the system's browser would be untrue once that browser
        // failed to start, so the single box must leave it out.
        EXPECT_EQ(text.find("opens in the system's web browser"), std::string::npos) << text;
        EXPECT_EQ(hooks.messages()[0].icon, rt::Icon::Exclamation);
    }
    EXPECT_TRUE(viewer.shown.empty());
}

TEST_F(Links, UserGuideIsShownInAWindowOrMissedInABox) {
    ShellLinks l = links();
    EXPECT_FALSE(l.openUserGuide());
    ASSERT_EQ(hooks.messages().size(), 1u);
    EXPECT_EQ(hooks.messages()[0].text,
              "Unable to find Help file " + dir.file("Program/UsersGuide.html"));
    EXPECT_EQ(hooks.messages()[0].caption, "Almanac User's Guide is Unavailable");
    EXPECT_TRUE(viewer.shown.empty());

    // The suite's guide in the program folder, unless the product's own is in its data folder.
    install("UsersGuide.html");
    EXPECT_TRUE(l.openUserGuide());
    // The guide in the program folder stays where it is, so the second opening shows that the data
    // folder's guide is preferred, not merely used when the other is missing.
    std::filesystem::create_directories(dir.file("Data"));
    testkit::writeFile(dir.file("Data/Almanac.Htm"), "<h1>Guide</h1>");
    EXPECT_TRUE(l.openUserGuide());
    ASSERT_EQ(viewer.shown.size(), 2u);
    EXPECT_EQ(viewer.shown[0].address, fileAddress(dir.file("Program/UsersGuide.html")));
    EXPECT_EQ(viewer.shown[1].address, fileAddress(dir.file("Data/Almanac.Htm")));
    EXPECT_EQ(viewer.shown[1].caption, "Almanac User's Guide");
    EXPECT_TRUE(viewer.shown[1].form.empty());
    // The one box is still that of the first, failed call, since the hooks were not cleared. Both
    // later openings were therefore silent.
    EXPECT_EQ(hooks.messages().size(), 1u);
    EXPECT_TRUE(starter.opened.empty());
}

TEST_F(Links, FilledPagesGoToTheViewerWithTheDetailsOfTheMoment) {
    ShellLinks l = links();
    EXPECT_EQ(customerReads, 0);
    l.openQuestionForm();
    l.openRemoteSupport();
    l.openLatestVersion();
    // The question form and the support session each read the customer once, at the moment they
    // are opened. The latest version page needs no details and adds no read, hence 2 after three
    // pages.
    EXPECT_EQ(customerReads, 2);
    ASSERT_EQ(viewer.shown.size(), 3u);
    EXPECT_EQ(viewer.shown[0].form, "_main");
    EXPECT_EQ(viewer.shown[0].fields.at(0), (FormField{"p_icf_11", "Pat"}));
    EXPECT_EQ(viewer.shown[1].fields.at(0), (FormField{"Name_Full", "Pat"}));
    EXPECT_TRUE(viewer.shown[2].form.empty());
    EXPECT_TRUE(starter.opened.empty());

    // The knowledge base goes to the system's browser even though the viewer is available, so the
    // viewer's count stays at 3.
    l.openKnowledgeBase();
    ASSERT_EQ(starter.opened.size(), 1u);
    EXPECT_TRUE(starter.opened[0].starts_with("https://help.maker.example/")) << starter.opened[0];
    EXPECT_EQ(viewer.shown.size(), 3u);
}

// The viewer refuses nothing here, so the setting alone sends the pages to the starter. Its open()
// takes just an address, so no field can go along.
TEST_F(Links, TheSystemBrowserSettingOpensPagesUnfilled) {
    ShellLinks l =
        links({.makerSite = "m.example", .supportPortal = "s.example", .systemBrowser = true});
    l.openQuestionForm();
    l.openRemoteSupport();
    EXPECT_TRUE(viewer.shown.empty());
    EXPECT_EQ(starter.opened, (std::vector<std::string>{
                                  "https://s.example/cgi-bin/quillmark.cfg/php/enduser/ask.php",
                                  "https://m.example/support/gotoassist"}));
}

// Run as root the web engine would end the program: every page, the user's guide as well,
// goes to the system's browser with a word, which speaks of details only for a form.
TEST_F(Links, PagesTheProgramCannotShowGoToTheSystemBrowserWithAWord) {
    std::filesystem::create_directories(dir.file("Data"));
    testkit::writeFile(dir.file("Data/Almanac.Htm"), "<h1>Guide</h1>");
    struct Case {
        std::string name;
        std::function<void(ShellLinks&)> open;
        std::string address;
        bool speaksOfDetails;
    };
    const Case cases[] = {
        {"question form", [](ShellLinks& l) { l.openQuestionForm(); },
         "https://s.example/cgi-bin/quillmark.cfg/php/enduser/ask.php", true},
        {"latest version", [](ShellLinks& l) { l.openLatestVersion(); },
         "https://m.example/LatestVersion/LatestVersionForQMKProducts.asp?"
         "ALMANACBuildVersion=20.22.07.10",
         false},
        {"user's guide", [](ShellLinks& l) { EXPECT_TRUE(l.openUserGuide()); },
         fileAddress(dir.file("Data/Almanac.Htm")), false},
    };
    // Only the viewer refuses; the starter still reports success. That sets this test apart from
    // the one where the browser fails too: here the page opens and the box merely explains why it
    // opened elsewhere.
    viewer.refusal = "Web pages cannot be shown inside the program while it runs as root.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        starter.opened.clear();
        hooks.clear();
        ShellLinks l = links({.makerSite = "m.example", .supportPortal = "s.example"});
        c.open(l);
        EXPECT_TRUE(viewer.shown.empty());
        EXPECT_EQ(starter.opened, std::vector<std::string>{c.address});
        ASSERT_EQ(hooks.messages().size(), 1u);
        const std::string text = hooks.messages()[0].text;
        EXPECT_TRUE(text.starts_with(viewer.refusal)) << text;
        // Comparing the two truth values checks both directions: the question form must mention
        // details, and the other two must not.
        EXPECT_EQ(text.find("details") != std::string::npos, c.speaksOfDetails) << text;
    }
}

// The ending counts in any mix of capitals but only at the very end, so "Tool.exe.bak" is kept
// whole. A bare ".exe" is kept too, since dropping the ending would leave an empty name.
TEST(ProcessStarter, ProgramFileNamesDropTheWindowsEndingOnly) {
    struct Case {
        std::string table;
        std::string file;
    };
    for (const Case& c :
         {Case{"TariffDesk.Exe", "TariffDesk"}, Case{"PointVerify.exe", "PointVerify"},
          Case{"Almanac.EXE", "Almanac"}, Case{"OrrindaPlus", "OrrindaPlus"}, Case{".exe", ".exe"},
          Case{"Tool.exe.bak", "Tool.exe.bak"}}) {
        EXPECT_EQ(suiteProgramFile(c.table), c.file) << c.table;
    }
}

TEST(ProcessStarter, ArgumentsReachTheProgramAsTheyAreAndDocumentsGoToTheOpener) {
    testkit::TempFolder dir;
    // A shell would split this name at the blank and the semicolon and run the part in brackets.
    // One folder entry with exactly this name shows that the argument arrived whole.
    const std::string odd = dir.file("a b;$(touch x)\"'.txt");
    const std::shared_ptr<ProcessStarter> system = systemStarter();
    ProcessStarter& starter = *system;
    ASSERT_TRUE(starter.start({"/usr/bin/touch", odd}));
    // The program may still be running when start() returns, so the file is awaited for up to 500
    // rounds of 10 ms, about 5 seconds, and the loop ends as soon as it exists.
    for (int i = 0; i < 500 && !os::exists(odd); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(os::exists(odd));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"a b;$(touch x)\"'.txt"});
    EXPECT_FALSE(starter.start({}));
    EXPECT_FALSE(starter.start({dir.file("missing-program")}));

    std::vector<std::string> targets;
    // The opener belongs to the whole process and this one refers to the local list, so the
    // previous opener is put back before the list goes out of scope.
    const auto previous = os::setDocumentOpener([&](const std::string& t) {
        targets.push_back(t);
        return true;
    });
    EXPECT_TRUE(starter.open(odd));
    os::setDocumentOpener(previous);
    EXPECT_EQ(targets, std::vector<std::string>{odd});
}

}  // namespace
}  // namespace qm::shells

namespace qm::shells {
namespace {

// The sites are settings that a user may change while the program runs: every page and
// address opened after the change goes to the host he set, whichever item opens it.
TEST_F(Links, EveryPageGoesToTheSiteSetJustBefore) {
    const std::string file = dir.file("CoreData707.ini");
    const auto setSites = [&](const std::string& maker, const std::string& portal) {
        testkit::writeFile(file,
                           "[WebSites]\nMakerSite=" + maker + "\nSupportPortal=" + portal + "\n");
    };
    struct Case {
        const char* name;
        std::function<void(ShellLinks&)> open;
        const char* host;  // the site's host that the page names, as it was set last
    };
    const Case cases[] = {
        {"check for updates", [](ShellLinks& l) { l.openLatestVersion(); }, "maker"},
        {"support session", [](ShellLinks& l) { l.openRemoteSupport(); }, "maker"},
        {"question form", [](ShellLinks& l) { l.openQuestionForm(); }, "portal"},
        {"knowledge base", [](ShellLinks& l) { l.openKnowledgeBase(); }, "portal"},
        {"online manual", [](ShellLinks& l) { l.openReference(Reference::DmmOnline); }, "maker"},
    };
    // The sites are passed as a function, not as a value, and one ShellLinks serves all the cases.
    // Sites read once at construction would fail as soon as the file is rewritten.
    ShellLinks l(
        identity(), [&] { return readSupportSites(file); }, starter, viewer, [] { return GCI{}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second round is what catches a remembered site: the same item is opened again after
        // the file has changed from "first" to "second".
        for (const std::string round : {"first", "second"}) {
            setSites("http://127.0.0.1:8001/" + round + "-maker",
                     "http://127.0.0.1:8002/" + round + "-portal");
            viewer.shown.clear();
            starter.opened.clear();
            c.open(l);
            // An item may use the viewer or the starter, so the address is taken from whichever
            // got one. If neither did, it is empty and the check below fails.
            const std::string address = viewer.shown.empty()
                                            ? (starter.opened.empty() ? "" : starter.opened.back())
                                            : viewer.shown.back().address;
            EXPECT_TRUE(address.starts_with(
                "http://127.0.0.1:800" + std::string(c.host == std::string("maker") ? "1/" : "2/") +
                round + "-" + c.host + "/"))
                << address;
        }
    }
}

}  // namespace
}  // namespace qm::shells
