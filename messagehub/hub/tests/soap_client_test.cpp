#include "messagehub/hub/src/soap_client.hpp"

#include <gtest/gtest.h>

#include "messagehub/hub/src/base64.hpp"
#include "messagehub/standin/soap_standin.hpp"
#include "platform/net/http.hpp"
#include "platform/runtime/ini.hpp"
#include "testkit/temp_folder.hpp"

using namespace std::chrono_literals;
using qm::hub::SoapClient;
using qm::hub::SoapSettings;
using qm::hub::SoapStandIn;

namespace {

SoapSettings settingsFor(const SoapStandIn& standIn) {
    SoapSettings s;
    s.address = standIn.address();
    s.port = standIn.port();
    s.connectTimeout = 2000ms;
    s.timeout = 2000ms;
    return s;
}

TEST(Base64, RoundTripsEveryLengthAndRefusesGarbage) {
    const std::string bytes("\x00\x01\xfe\xffQMZ payload", 15);
    for (size_t n = 0; n <= bytes.size(); ++n) {
        const std::string part = bytes.substr(0, n);
        EXPECT_EQ(qm::hub::base64Decode(qm::hub::base64Encode(part)), part) << n;
    }
    EXPECT_EQ(qm::hub::base64Encode("Ma"), "TWE=");
    EXPECT_EQ(qm::hub::base64Decode("TW\r\nE="), "Ma");
    EXPECT_EQ(qm::hub::base64Decode("TWE"), std::nullopt);
    EXPECT_EQ(qm::hub::base64Decode("TW*="), std::nullopt);
    EXPECT_EQ(qm::hub::base64Decode("TQ==TQ=="), std::nullopt);
}

TEST(SoapClient, SendsTheFunctionAndPayloadAndDecodesTheAnswer) {
    const std::string qmz("QMZ\x00\x9c binary answer", 19);
    SoapStandIn standIn(qmz);
    SoapClient client(settingsFor(standIn));
    std::string answer;
    ASSERT_TRUE(client.send(6, std::string("request\x00\x01", 9), answer, "", ""))
        << client.lastErrMsg();
    EXPECT_EQ(answer, qmz);
    const auto calls = standIn.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, "Request");
    EXPECT_EQ(calls[0].function, 6);
    EXPECT_EQ(calls[0].payload, std::string("request\x00\x01", 9));
    EXPECT_EQ(calls[0].soapAction, "\"urn:quillmark:messagehub#Request\"");
    EXPECT_EQ(client.lastErrNo(), SoapClient::kNone);
}

TEST(SoapClient, PingsTheConfiguredOrTheGivenServer) {
    SoapStandIn standIn;
    SoapSettings s = settingsFor(standIn);
    SoapClient configured(s);
    EXPECT_TRUE(configured.ping(4, "", ""));
    s.address = "http://127.0.0.1";
    s.port = std::to_string(qm::net::unusedLoopbackPort());
    SoapClient elsewhere(s);
    EXPECT_FALSE(elsewhere.ping(4, "", ""));
    EXPECT_TRUE(elsewhere.ping(4, standIn.address(), standIn.port()));
    ASSERT_EQ(standIn.calls().size(), 2u);
    EXPECT_EQ(standIn.calls()[1].operation, "Ping");
    EXPECT_EQ(standIn.calls()[1].function, 4);
}

TEST(SoapClient, EachFailureLeavesItsNumberAndText) {
    SoapStandIn standIn;
    struct Case {
        const char* name;
        std::function<void(SoapSettings&)> setUp;
        int32_t errNo;
        std::string textStart;
    };
    const Case cases[] = {
        {"refused", [](SoapSettings& s) { s.port = std::to_string(qm::net::unusedLoopbackPort()); },
         SoapClient::kTransport, "Connect"},
        {"slow",
         [&](SoapSettings& s) {
             standIn.setDelay(1500ms);
             s.timeout = 300ms;
         },
         SoapClient::kTransport, "Timeout"},
        {"fault",
         [&](SoapSettings&) {
             standIn.setDelay(0ms);
             standIn.setFault(true);
         },
         SoapClient::kStatus, "HTTP 500 Stand-in fault"},
        {"prohibited", [](SoapSettings& s) { s.commProhibited = true; }, SoapClient::kProhibited,
         "Communication is switched off"},
    };
    for (const Case& c : cases) {
        SoapSettings s = settingsFor(standIn);
        c.setUp(s);
        SoapClient client(s);
        std::string answer = "old";
        EXPECT_FALSE(client.send(6, "x", answer, "", "")) << c.name;
        EXPECT_EQ(answer, "") << c.name;
        EXPECT_EQ(client.lastErrNo(), c.errNo) << c.name;
        EXPECT_TRUE(client.lastErrMsg().starts_with(c.textStart))
            << c.name << ": " << client.lastErrMsg();
    }
}

TEST(SoapClient, AnAnswerWithoutAPayloadFails) {
    qm::net::LoopbackServer server([](const qm::net::ServedRequest&) {
        return qm::net::Reply{.body = "<html>not soap</html>"};
    });
    SoapSettings s;
    s.address = "http://127.0.0.1";
    s.port = std::to_string(server.port());
    SoapClient client(s);
    std::string answer;
    EXPECT_FALSE(client.send(6, "x", answer, "", ""));
    EXPECT_EQ(client.lastErrNo(), SoapClient::kNoPayload);
}

TEST(SoapSettings, ComeFromTheSettingsFileWithHttpsByDefault) {
    qm::testkit::TempFolder folder;
    const std::string ini = folder.file("MessageHub.ini");
    SoapSettings none = SoapSettings::fromIni(ini);
    EXPECT_FALSE(none.commProhibited);
    EXPECT_EQ(qm::net::makeUrl("soap.example.com", 0, none.path),
              "https://soap.example.com/MessageHub/Soap");
    qm::rt::iniWrite(ini, "SoapServer", "Address", "soap.example.com");
    qm::rt::iniWrite(ini, "SoapServer", "Port", "8443");
    qm::rt::iniWrite(ini, "SoapServer", "CommProhibited", "1");
    qm::rt::iniWrite(ini, "SoapServer", "TimeoutMs", "1500");
    const SoapSettings s = SoapSettings::fromIni(ini);
    EXPECT_EQ(s.address, "soap.example.com");
    EXPECT_EQ(s.port, "8443");
    EXPECT_TRUE(s.commProhibited);
    EXPECT_EQ(s.timeout, 1500ms);
}

TEST(SoapClient, TheShownAddressHidesCredentials) {
    EXPECT_EQ(qm::net::shownUrl("https://user:secret@soap.example.com/x"),
              "https://***@soap.example.com/x");
    EXPECT_EQ(qm::net::shownUrl("user:secret@host"), "***@host");
    EXPECT_EQ(qm::net::shownUrl("https://host/a@b"), "https://host/a@b");
    SoapSettings s;
    s.address = "https://me:pw@soap.example.com";
    EXPECT_EQ(SoapClient(s).defaultAddress(), "https://***@soap.example.com");
}

TEST(SoapClient, TheShownAddressCarriesTheConfiguredPort) {
    struct Case {
        const char* address;
        const char* port;
        const char* shown;
    };
    const Case cases[] = {
        {"https://soap.example.com", "8443", "https://soap.example.com:8443"},
        {"http://127.0.0.1/", "8080", "http://127.0.0.1:8080"},
        {"https://me:pw@soap.example.com", "443", "https://***@soap.example.com:443"},
        {"https://soap.example.com", "", "https://soap.example.com"},
    };
    for (const Case& c : cases) {
        SoapSettings s;
        s.address = c.address;
        s.port = c.port;
        EXPECT_EQ(SoapClient(s).defaultAddress(), c.shown) << c.address << " " << c.port;
    }
}

}  // namespace
