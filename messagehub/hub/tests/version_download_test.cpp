#include "messagehub/hub/src/version_download.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/gstring.hpp"
#include "common/version_control.hpp"
#include "markupstore/markupstore.h"
#include "messagehub/standin/soap_standin.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/ini.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qm::hub::LogFile;
using qm::hub::SoapClient;
using qm::hub::SoapSettings;
using qm::hub::SoapStandIn;
using qm::hub::VersionDownloader;
using qm::hub::xmlOfQmz;

using qm::testkit::readFile;
using qm::testkit::writeFile;

namespace {

std::string versionAnswer() {
    return qm::hub::qmzOfXml(
        "<?xml version=\"1.0\"?><Versions><Product><Name>Concierge</Name>"
        "<Version>9.2</Version></Product></Versions>");
}

std::vector<std::string> texts(const LogFile& log) {
    std::vector<std::string> out;
    for (const auto& row : log.rows()) {
        out.push_back(row.separator ? "--" : row.text);
    }
    return out;
}

class Download : public ::testing::Test {
  protected:
    Download() {
        SoapSettings s;
        s.address = standIn.address();
        s.port = standIn.port();
        s.connectTimeout = 1000ms;
        s.timeout = 1000ms;
        soap = std::make_unique<SoapClient>(s);
        EXPECT_TRUE(activity.init(folder.file("HubActivity.Mlg"), 500));
        EXPECT_TRUE(versionLog.init(folder.file("HubVersCtrl.Mlg"), 500));
        downloader = std::make_unique<VersionDownloader>(
            *soap, activity, versionLog,
            qm::hub::DownloadPlaces{folder.file("MessageHub.ini"), stored, ""}, false);
        downloader->onFinished([this] { ++refreshed; });
    }

    qm::testkit::TempFolder folder;
    SoapStandIn standIn{versionAnswer()};
    std::unique_ptr<SoapClient> soap;
    LogFile activity, versionLog;
    std::string stored = folder.file("VersionControl.Qmz");
    std::unique_ptr<VersionDownloader> downloader;
    int refreshed = 0;
};

TEST_F(Download, TheStartUpInhibitHoldsAForcedDownloadBackButStoresTheDate) {
    qm::rt::FixedNow now(80123, 5000);
    downloader->daily(true);
    EXPECT_EQ(qm::rt::iniRead(folder.file("MessageHub.ini"), "VersionControlDownload",
                              "InterlockDate", ""),
              "80123");
    EXPECT_TRUE(standIn.calls().empty());
    EXPECT_TRUE(activity.rows().empty());
    EXPECT_TRUE(versionLog.rows().empty());
    EXPECT_FALSE(fs::exists(stored));
}

TEST_F(Download, AGoodAnswerIsStoredStampedAndLogged) {
    downloader->setInhibit(false);
    const int32_t date = qm::rt::date(10, 27, 2014);
    qm::rt::FixedNow now(date, qm::rt::timeOf(13, 5, 9));
    downloader->daily(true);
    const auto calls = standIn.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].operation, "Ping");
    EXPECT_EQ(calls[1].function, 6);
    const std::string request = xmlOfQmz(calls[1].payload);
    EXPECT_NE(request.find("<VersionDownload"), std::string::npos) << request;
    EXPECT_NE(request.find(">6</SoapFunctNo>"), std::string::npos) << request;
    EXPECT_NE(request.find(">Version Download</SoapFunctionName>"), std::string::npos);

    const std::string xml = xmlOfQmz(readFile(stored));
    EXPECT_NE(xml.find("<Version>9.2</Version>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(">" + std::to_string(date) + "</DateDownloaded>"), std::string::npos);
    EXPECT_NE(xml.find(">10/27/2014 at 1:05:09PM</DateTimeDownloaded>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(">25</DownloadingProgramNo>"), std::string::npos);
    EXPECT_EQ(
        texts(versionLog),
        (std::vector<std::string>{"END Download", "Succeeded",
                                  "BEGIN Download:  Server=http://127.0.0.1:" + standIn.port()}));
    EXPECT_EQ(texts(activity), std::vector<std::string>{"Version Control Download  --  Succeeded"});
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(downloader->inhibited());
}

TEST_F(Download, RefusedAndBrokenAnswersLeaveTheStoredFileAlone) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::string error;  // the ERROR line, or empty
    };
    const Case cases[] = {
        {"failed", [&] { standIn.setAnswer("***FAILED no versions"); }, ""},
        {"not qmz", [&] { standIn.setAnswer("<Versions/>"); },
         "ERROR: The answer is not a QMZ document (Tool Err#7002: Read Failed for QMZ CString: "
         "QMZ string decompression failed)"},
        // A few kilobytes of compressed form that would expand beyond what a version file
        // may hold is refused before it is inflated.
        {"expands too far",
         [&] {
             standIn.setAnswer(qm::hub::qmzOfXml("<Versions><Pad>" +
                                                 std::string(qm::common::kVersionFileMaxText, 'x') +
                                                 "</Pad></Versions>"));
         },
         "ERROR: The answer is not a QMZ document (Tool Err#7002: Read Failed for QMZ CString: "
         "QMZ string expands beyond 4194304 bytes)"},
        {"fault", [&] { standIn.setFault(true); },
         "ERROR: PING failed: the server answered with an error (HTTP 500 Stand-in fault)"},
        {"slow",
         [&] {
             standIn.setFault(false);
             standIn.setDelay(1500ms);
         },
         "ERROR: PING failed: the server did not answer in time; Timeout: "},
    };
    downloader->setInhibit(false);
    for (const Case& c : cases) {
        std::ofstream(stored, std::ios::binary) << "old";
        c.setUp();
        versionLog.resetLog();
        activity.resetLog();
        downloader->download();
        EXPECT_EQ(readFile(stored), "old") << c.name;
        std::vector<std::string> expected{"END Download", "Failed"};
        std::vector<std::string> logged = texts(versionLog);
        if (!c.error.empty()) {
            // The transport's own words after the error's may name figures of the moment.
            expected.push_back(c.error);
            ASSERT_GT(logged.size(), 2u) << c.name;
            EXPECT_TRUE(logged[2].starts_with(c.error)) << c.name << ": " << logged[2];
            logged[2] = c.error;
        }
        expected.push_back("BEGIN Download:  Server=http://127.0.0.1:" + standIn.port());
        EXPECT_EQ(logged, expected) << c.name;
        EXPECT_EQ(texts(activity), std::vector<std::string>{"Version Control Download  --  Failed"})
            << c.name;
    }
}

TEST_F(Download, ARefusedConnectionFailsThePing) {
    SoapSettings s;
    s.address = "http://127.0.0.1";
    s.port = std::to_string(qm::net::unusedLoopbackPort());
    SoapClient nowhere(s);
    VersionDownloader d(nowhere, activity, versionLog, {folder.file("MessageHub.ini"), stored, ""},
                        false);
    d.setInhibit(false);
    EXPECT_FALSE(d.ping(4, true));
    EXPECT_EQ(texts(activity).front(),
              "Explicit PING of Soap Funct #4: http://127.0.0.1:" + s.port + "  --  Failed");
    d.download();
    EXPECT_TRUE(texts(versionLog)[2].starts_with(
        "ERROR: PING failed: no server accepts the connection (refused or unreachable); Connect: "))
        << texts(versionLog)[2];
    EXPECT_FALSE(fs::exists(stored));
}

TEST_F(Download, ARefusedRequestAfterAnAnsweredPingNamesTheClientsErrorNumber) {
    qm::net::LoopbackServer server([](const qm::net::ServedRequest& r) {
        if (qm::hub::elementText(r.body, "Ping")) {
            return qm::net::Reply{.body = qm::hub::soapEnvelope("PingResponse", 6, "")};
        }
        return qm::net::Reply{.status = 503, .reason = "Unavailable"};
    });
    SoapSettings s;
    s.address = "http://127.0.0.1";
    s.port = std::to_string(server.port());
    SoapClient client(s);
    VersionDownloader d(client, activity, versionLog, {folder.file("MessageHub.ini"), stored, ""},
                        false);
    d.setInhibit(false);
    d.download();
    EXPECT_EQ(texts(versionLog)[2],
              "ERROR: Soap Request failed. Errno=" + std::to_string(SoapClient::kStatus));
    EXPECT_EQ(texts(versionLog)[1], "Failed");
    EXPECT_FALSE(fs::exists(stored));
}

TEST_F(Download, ForcedTwiceOnOneDayRunsTwiceUnforcedOnce) {
    downloader->setInhibit(false);
    qm::rt::FixedNow now(80200, 100);
    downloader->daily(false);
    downloader->daily(false);
    EXPECT_EQ(standIn.calls().size(), 2u);
    downloader->daily(true);
    EXPECT_EQ(standIn.calls().size(), 4u);
    // The second run's separator divides the two downloads in the version control log.
    EXPECT_EQ(texts(versionLog)[3], "--");
}

TEST_F(Download, SwitchedOffCommunicationLeavesNoTrace) {
    SoapSettings s;
    s.address = standIn.address();
    s.port = standIn.port();
    s.commProhibited = true;
    SoapClient off(s);
    VersionDownloader d(off, activity, versionLog, {folder.file("MessageHub.ini"), stored, ""},
                        true);
    d.setInhibit(false);
    EXPECT_FALSE(d.ping(4, true));
    d.download();
    EXPECT_TRUE(activity.rows().empty());
    EXPECT_TRUE(versionLog.rows().empty());
    EXPECT_TRUE(standIn.calls().empty());
    EXPECT_EQ(d.serverDescription(6), "127.0.0.1:80");
}

TEST(DownloadStamp, TwelveHourClock) {
    const int32_t d = qm::rt::date(1, 5, 2015);
    EXPECT_EQ(qm::hub::downloadStampText(d, qm::rt::timeOf(0, 7, 3)), "1/05/2015 at 12:07:03AM");
    EXPECT_EQ(qm::hub::downloadStampText(d, qm::rt::timeOf(12, 0, 0)), "1/05/2015 at 12:00:00PM");
}

}  // namespace
