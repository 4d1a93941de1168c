#include "shells/support/page_window.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QShortcut>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/net/loopback_server.hpp"
#include "shells/links/support_pages.hpp"
#include "shells/standin/maker_site.hpp"
#include "testkit/qt_app.hpp"

namespace qm::shells::support {
namespace {

constexpr const char* kForm = R"(<!doctype html><html><head><title>Ask</title></head><body>
<form name="_main" action="/nowhere"><input name="p_icf_11"><input name="p_icf_9">
<textarea name="p_icf_26"></textarea></form>
<script>window.leaked = typeof qt;</script></body></html>)";

// Reads the form's fields back as [name, value] pairs, in the page's own script world.
constexpr const char* kReadFields =
    "JSON.stringify(Array.from(document.forms.namedItem('_main').elements)"
    ".map(function (e) { return [e.name, e.value]; }))";

QApplication& app() {
    // Chromium's sandbox cannot start for the super-user or in many containers; these tests
    // load only their own loopback pages.
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 0);
    return testkit::qtApp();
}

template <class Done>
bool spinUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

std::vector<std::pair<std::string, std::string>> fields(PageWindow& w) {
    std::optional<QString> json;
    w.view().page()->runJavaScript(kReadFields, [&](const QVariant& v) { json = v.toString(); });
    EXPECT_TRUE(spinUntil([&] { return json.has_value(); }));
    std::vector<std::pair<std::string, std::string>> out;
    for (const QJsonValue& row : QJsonDocument::fromJson(json.value_or("").toUtf8()).array()) {
        out.emplace_back(row[0].toString().toStdString(), row[1].toString().toStdString());
    }
    return out;
}

struct Watched {
    std::optional<FillOutcome> outcome;
    int set = -1;
    int loads = 0;
};

PageWindow* open(const PageRequest& request, Watched& watched) {
    auto* w = new PageWindow(request);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->onOutcome([&watched](FillOutcome o, int n) {
        watched.outcome = o;
        watched.set = n;
    });
    w->onLoaded([&watched](bool) { ++watched.loads; });
    w->show();
    return w;
}

PageRequest ask(const std::string& address, std::vector<FormField> values) {
    return {.caption = "Submit a Question Online",
            .address = address,
            .form = "_main",
            .fields = std::move(values),
            .loadLimit = std::chrono::milliseconds(30000)};
}

TEST(PageWindow, StandsBesideTheWindowItWasAskedFromOnTheRoomierSide) {
    const QRect screen(0, 0, 1366, 768);
    struct Case {
        QRect other;
        QRect expected;
    };
    const Case cases[] = {
        // A problem window left of the middle: the page takes the room to its right.
        {QRect(100, 200, 400, 300), QRect(500, 77, 819, 691)},
        // Right of the middle: the room to its left.
        {QRect(900, 100, 400, 300), QRect(81, 77, 819, 691)},
        // Wide: too little room either side, so the narrowest page that still serves, on the
        // roomier side, overlapping as little as it must.
        {QRect(300, 100, 800, 500), QRect(0, 77, 455, 691)},
    };
    for (const Case& c : cases) {
        const QRect r = besideRect(c.other, screen, QSize(819, 691), 455);
        EXPECT_EQ(r, c.expected) << c.other.x();
        EXPECT_TRUE(screen.contains(r)) << c.other.x();
    }
}

// The guide and the support pages open readable beside the shell, never as a strip at the
// screen's edge, and on the screen of either size.
TEST(PageWindow, OpensReadableOnTheScreen) {
    const struct {
        QRect screen;
        QRect shell;
    } cases[] = {
        {QRect(0, 0, 1366, 768), QRect(355, 276, 657, 240)},  // a shell in the middle
        {QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 400)},     // one as wide as the screen
        {QRect(0, 0, 1024, 768), QRect(180, 250, 657, 240)},
        {QRect(0, 0, 800, 600), QRect(100, 100, 400, 300)},  // a screen narrower than a page
    };
    for (const auto& c : cases) {
        const QRect r = pagePlace(c.shell, c.screen, QSize(300, 200));
        EXPECT_TRUE(c.screen.contains(r)) << c.screen.width() << " " << c.shell.x();
        EXPECT_GE(r.width(), std::min(kReadablePageWidth, c.screen.width()))
            << c.screen.width() << " " << c.shell.x();
        EXPECT_GE(r.height(), c.screen.height() * 9 / 10 - 1);
    }
}

// Escape and Ctrl+W close a page window, as they close the desktop's other windows.
TEST(PageWindow, EscapeAndControlWCloseIt) {
    app();
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(key.toString().toStdString());
        PageWindow w({.caption = "User's Guide", .address = "about:blank"});
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        ASSERT_TRUE(spinUntil([&] { return w.isVisible(); }));
        int shortcuts = 0;
        for (QShortcut* s : w.findChildren<QShortcut*>()) {
            if (s->key() == key && s->isEnabled()) {
                ++shortcuts;
                QMetaObject::invokeMethod(s, "activated");
            }
        }
        EXPECT_EQ(shortcuts, 1);
        EXPECT_FALSE(w.isVisible());
    }
}

TEST(PageWindow, FillsTheFormOnceLoadedWithValuesUnchanged) {
    app();
    net::LoopbackServer server([](const net::ServedRequest&) {
        return net::Reply{.contentType = "text/html", .body = kForm};
    });
    const std::string tricky =
        "O'Neil \"& Sons\" </script><b onclick='x()'>Zo\xC3\xAB</b> \\n ${1}";
    Watched watched;
    std::unique_ptr<PageWindow> w(open(
        ask(server.url("/ask.php"),
            {{"p_icf_11", tricky}, {"missing", "x"}, {"p_icf_9", "Acme"}, {"p_icf_26", "a\nb"}}),
        watched));
    ASSERT_TRUE(spinUntil([&] { return watched.outcome.has_value(); }));
    EXPECT_EQ(*watched.outcome, FillOutcome::Filled);
    EXPECT_EQ(watched.set, 3);
    EXPECT_TRUE(w->notice().isEmpty());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"p_icf_11", tricky}, {"p_icf_9", "Acme"}, {"p_icf_26", "a\nb"}};
    EXPECT_EQ(fields(*w), expected);

    // The channel lives in a world of its own: the page's scripts never saw it.
    std::optional<QString> leaked;
    w->view().page()->runJavaScript("window.leaked",
                                    [&](const QVariant& v) { leaked = v.toString(); });
    ASSERT_TRUE(spinUntil([&] { return leaked.has_value(); }));
    EXPECT_EQ(*leaked, "undefined");
}

TEST(PageWindow, APageLateForItsLimitIsLeftUnfilled) {
    app();
    std::mutex m;
    std::condition_variable released;
    bool release = false;
    net::LoopbackServer server([&](const net::ServedRequest&) {
        std::unique_lock lock(m);
        released.wait(lock, [&] { return release; });
        return net::Reply{.contentType = "text/html", .body = kForm};
    });
    Watched watched;
    PageRequest request = ask(server.url("/ask.php"), {{"p_icf_11", "Pat"}});
    request.loadLimit = std::chrono::milliseconds(200);
    std::unique_ptr<PageWindow> w(open(request, watched));
    ASSERT_TRUE(spinUntil([&] { return watched.outcome.has_value(); }));
    EXPECT_EQ(*watched.outcome, FillOutcome::TimedOut);
    EXPECT_FALSE(w->notice().isEmpty());
    {
        std::lock_guard lock(m);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(spinUntil([&] { return watched.loads > 0; }));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"p_icf_11", ""}, {"p_icf_9", ""}, {"p_icf_26", ""}};
    EXPECT_EQ(fields(*w), expected);
    EXPECT_EQ(*watched.outcome, FillOutcome::TimedOut);
}

// Every way the site can answer, for a page with a form to fill and one without: the window
// says, in words, what it waits for and what became of it (the engine draws no page of its own
// for a failure), and speaks of details left out only where the page has a form.
TEST(PageWindow, SaysWhatBecameOfEachAnswerOfTheSite) {
    app();
    struct Case {
        const char* name;
        net::Reply reply;
        bool serve = true;  // false: nothing listens at the address
        FillOutcome plainOutcome;
        std::string said;  // what the notice names, besides the address ("": nothing to say)
    };
    const auto page = [](int status, std::string type) {
        return net::Reply{.status = status, .contentType = std::move(type), .body = kForm};
    };
    const Case cases[] = {
        {"answered", page(200, "text/html"), true, FillOutcome::NothingToFill, ""},
        {"refused", {}, false, FillOutcome::LoadFailed, "the connection was refused"},
        {"site error", page(500, "text/html"), true, FillOutcome::LoadFailed,
         "the site answered with an error, HTTP 500"},
        {"no such page", page(404, "text/html"), true, FillOutcome::LoadFailed, "HTTP 404"},
        {"not a page", page(200, "application/octet-stream"), true, FillOutcome::LoadFailed,
         "the site's answer is not a web page (application/octet-stream)"},
    };
    for (const Case& c : cases) {
        std::optional<net::LoopbackServer> server;
        std::string address =
            "http://127.0.0.1:" + std::to_string(net::unusedLoopbackPort()) + "/ask.php";
        if (c.serve) {
            server.emplace([&c](const net::ServedRequest&) { return c.reply; });
            address = server->url("/ask.php");
        }
        PageRequest plain = ask(address, {});
        plain.form.clear();
        for (const PageRequest& request : {ask(address, {{"p_icf_11", "Pat"}}), plain}) {
            SCOPED_TRACE(std::string(c.name) + (request.form.empty() ? ", no form" : ", form"));
            Watched watched;
            std::unique_ptr<PageWindow> w(open(request, watched));
            ASSERT_TRUE(spinUntil([&] { return watched.outcome.has_value(); }));
            const bool form = !request.form.empty();
            const FillOutcome expected = form && c.plainOutcome == FillOutcome::NothingToFill
                                             ? FillOutcome::Filled
                                             : c.plainOutcome;
            EXPECT_EQ(*watched.outcome, expected);
            // What the answer was may come after its end.
            spinUntil([&] { return w->notice().contains(QString::fromStdString(c.said)); });
            const std::string notice = w->notice().toStdString();
            if (c.said.empty()) {
                EXPECT_EQ(notice, "");
                continue;
            }
            EXPECT_TRUE(notice.starts_with("The page could not be loaded: " + address + " ("))
                << notice;
            EXPECT_NE(notice.find(c.said), std::string::npos) << notice;
            EXPECT_EQ(notice.find("ERR_"), std::string::npos) << notice;
            EXPECT_EQ(notice.find("filled in") != std::string::npos, form) << notice;
        }
    }
}

// A site that takes its time: the window says what it waits for from the start, that it has
// waited the page's limit once that has passed, and the page still comes afterwards.
TEST(PageWindow, SaysItWaitsForASlowSiteAndShowsThePageWhenItComes) {
    app();
    std::mutex m;
    std::condition_variable released;
    bool release = false;
    net::LoopbackServer server([&](const net::ServedRequest& r) {
        if (r.path == "/late") {
            std::unique_lock lock(m);
            released.wait(lock, [&] { return release; });
        }
        return net::Reply{.contentType = "text/html", .body = "<p>Latest version</p>"};
    });
    PageRequest request{.caption = "Check for Updates",
                        .address = server.url("/late"),
                        .loadLimit = std::chrono::milliseconds(1000)};
    Watched watched;
    std::unique_ptr<PageWindow> w(open(request, watched));
    EXPECT_EQ(w->notice().toStdString(), "Loading " + request.address + " ...");
    ASSERT_TRUE(spinUntil([&] { return watched.outcome.has_value(); }));
    EXPECT_EQ(*watched.outcome, FillOutcome::TimedOut);
    EXPECT_EQ(w->notice().toStdString(),
              "The site has not answered within 1 second: " + request.address +
                  ". The page still comes if the site answers later.");
    {
        std::lock_guard lock(m);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(spinUntil([&] { return watched.loads > 0; }));
    EXPECT_EQ(w->notice().toStdString(), "");
    std::optional<QString> shown;
    w->view().page()->toPlainText([&](const QString& text) { shown = text; });
    ASSERT_TRUE(spinUntil([&] { return shown.has_value(); }));
    EXPECT_EQ(shown->trimmed().toStdString(), "Latest version");
}

// Each online item that shows its page in a window, as the shells and launchers make its
// request, against the maker's site: serving its pages, failing every one, or not there at all.
TEST(PageWindow, EveryOnlineItemAgainstTheMakersSite) {
    app();
    GCI customer{};
    customer.CONTACT = "Pat Doe";
    customer.COMPANY = "Acme";
    const LinkIdentity identity{.productName = "Concierge",
                                .versionKey = "CONCIERGEBuildVersion",
                                .version = "20.22.07",
                                .buildNumber = 10,
                                .productLevel = 28};
    struct Item {
        const char* name;
        std::function<PageRequest(const SupportSites&)> page;
        int fields;           // what a served page gets filled
        const char* heading;  // what the served page shows first
    };
    const Item items[] = {
        {"Check for Updates", [&](const SupportSites& s) { return latestVersionPage(s, identity); },
         0, "Latest Version"},
        {"Join a Support Session",
         [&](const SupportSites& s) { return remoteSupportPage(s, customer); }, 3,
         "Join a Support Session"},
        {"Submit a Question Online",
         [&](const SupportSites& s) { return questionFormPage(s, identity, customer); }, 4,
         "Submit a Question"},
    };
    struct Site {
        const char* name;
        std::optional<standin::Answers> answers;  // none: nothing listens
        std::string said;                         // in the notice; "": the page is shown
    };
    const Site sites[] = {
        {"serving", standin::Answers::Pages, ""},
        {"failing", standin::Answers::Errors, "the site answered with an error, HTTP 500"},
        {"not there", std::nullopt, "the connection was refused"},
    };
    for (const Site& site : sites) {
        std::unique_ptr<net::LoopbackServer> server;
        std::string host = "http://127.0.0.1:" + std::to_string(net::unusedLoopbackPort());
        if (site.answers) {
            server = standin::startMakerSite(0, *site.answers);
            host = "http://127.0.0.1:" + std::to_string(server->port());
        }
        for (const Item& item : items) {
            SCOPED_TRACE(std::string(item.name) + ", site " + site.name);
            PageRequest request = item.page({.makerSite = host, .supportPortal = host});
            request.loadLimit = std::chrono::milliseconds(20000);
            Watched watched;
            std::unique_ptr<PageWindow> w(open(request, watched));
            ASSERT_TRUE(spinUntil([&] { return watched.outcome.has_value(); }));
            const std::string notice = w->notice().toStdString();
            if (site.said.empty()) {
                EXPECT_EQ(*watched.outcome,
                          item.fields > 0 ? FillOutcome::Filled : FillOutcome::NothingToFill);
                EXPECT_EQ(watched.set, item.fields);
                EXPECT_EQ(notice, "");
                std::optional<QString> shown;
                w->view().page()->toPlainText([&](const QString& text) { shown = text; });
                ASSERT_TRUE(spinUntil([&] { return shown.has_value(); }));
                EXPECT_TRUE(shown->startsWith(item.heading)) << shown->toStdString();
            } else {
                EXPECT_EQ(*watched.outcome, FillOutcome::LoadFailed);
                EXPECT_TRUE(notice.starts_with("The page could not be loaded: " + request.address))
                    << notice;
                EXPECT_NE(notice.find(site.said), std::string::npos) << notice;
            }
        }
    }
}

TEST(PageWindow, OnlyTheAddressAskedForOverHttpsOrLoopbackIsFilled) {
    struct Case {
        std::string requested;
        std::string loaded;
        bool allowed;
    };
    const Case cases[] = {
        {"https://help.example/ask.php", "https://help.example/ask.php", true},
        {"https://help.example/ask.php", "https://HELP.example:443/other", true},
        {"https://help.example/ask.php", "https://help.example:8443/ask.php", false},
        {"https://help.example/ask.php", "https://evil.example/ask.php", false},
        {"https://help.example/ask.php", "http://help.example/ask.php", false},
        {"http://help.example/ask.php", "http://help.example/ask.php", false},
        {"http://127.0.0.1:8080/ask.php", "http://127.0.0.1:8080/ask.php", true},
        {"http://127.0.0.1:8080/ask.php", "http://127.0.0.1:8081/ask.php", false},
        {"http://localhost:8080/a", "http://localhost:8080/b", true},
        {"file:///tmp/ask.html", "file:///tmp/ask.html", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fillAllowed(c.requested, c.loaded), c.allowed) << c.requested << " " << c.loaded;
    }
}

}  // namespace
}  // namespace qm::shells::support
