// The HTTP client against the loopback server: every outcome of an exchange with its failure,
// number and text, the request as the server receives it, the limits, and the server's own
// bounds on what it accepts.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/net/http.hpp"
#include "platform/net/loopback_server.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::net {
namespace {

using namespace std::chrono_literals;

Reply answerFor(const ServedRequest& r) {
    if (r.path == "/echo") {
        return {.body = r.method + "|" + r.query + "|" + r.header("X-Probe") + "|" + r.body};
    }
    if (r.path == "/fail") {
        return {.status = 500, .reason = "Internal Server Error", .body = "<oops/>"};
    }
    if (r.path == "/slow") {
        return {.body = "late", .delay = 3s};
    }
    if (r.path == "/big") {
        return {.body = std::string(5000, 'x')};
    }
    if (r.path == "/redirect") {
        return {.status = 302,
                .reason = "Found",
                .headers = {{"Location", "https://me:pw@elsewhere/x"}}};
    }
    if (r.path == "/moved") {
        return {.status = 301, .reason = "Moved Permanently"};
    }
    if (r.path == "/manyheaders") {
        return {.body = "<ok/>",
                .headers = std::vector<Header>(100, Header{"X-Filler", std::string(60, 'f')})};
    }
    if (r.path == "/longheader") {
        return {.body = "<ok/>", .headers = {{"X-Filler", std::string(200 * 1024, 'f')}}};
    }
    return {.status = 404, .reason = "Not Found"};
}

class HttpTest : public ::testing::Test {
  protected:
    LoopbackServer server{answerFor, ServerBounds{.maxHeadBytes = 2048, .maxBodyBytes = 1024}};
    Limits quick{.connectTimeout = 2000ms,
                 .timeout = 2000ms,
                 .maxAnswerBytes = 4096,
                 .maxHeaderBytes = 4096};
};

TEST_F(HttpTest, ThePostBodyHeadersAndQueryReachTheServerAsSent) {
    const Result r = perform({.method = Method::Post,
                              .url = server.url("/echo?a=1"),
                              .headers = {{"X-Probe", "yes"}},
                              .body = "API=Verify&XML=%3C"},
                             quick);
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.reason, "OK");
    EXPECT_EQ(r.body, "POST|a=1|yes|API=Verify&XML=%3C");
    EXPECT_TRUE(r.text.empty());
}

TEST_F(HttpTest, EachFailureHasItsKindNumberAndText) {
    struct Case {
        std::string url;
        Failure failure;
        int code;            // -1: the transport's number, not checked
        std::string inText;  // a part of the text
    };
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/echo";
    const std::vector<Case> cases = {
        {server.url("/fail"), Failure::Status, 500, "Internal Server Error"},
        {server.url("/missing"), Failure::Status, 404, "Not Found"},
        {refused, Failure::Connect, -1, ""},
        {server.url("/slow"), Failure::Timeout, -1, ""},
        {server.url("/big"), Failure::TooLarge, -1, "The answer is larger than 4096 bytes"},
        {server.url("/redirect"), Failure::Status, 302,
         "The server redirected the request (302 Found) to https://***@elsewhere/x; redirects "
         "are not followed"},
        {server.url("/moved"), Failure::Status, 301,
         "The server redirected the request (301 Moved Permanently); redirects are not "
         "followed"},
        {server.url("/manyheaders"), Failure::TooLarge, -1,
         "The server's header is larger than 4096 bytes"},
        {server.url("/longheader"), Failure::TooLarge, -1,
         "The server's header is larger than 4096 bytes"},
        {"file:///etc/passwd", Failure::BadRequest, -1, "Only http and https"},
        {"ftp://127.0.0.1/x", Failure::BadRequest, -1, "Only http and https"},
    };
    for (const Case& c : cases) {
        const Result r = perform({.url = c.url}, quick);
        EXPECT_EQ(r.failure, c.failure) << c.url << ": " << r.text;
        EXPECT_FALSE(r.ok()) << c.url;
        EXPECT_FALSE(r.text.empty()) << c.url;
        if (c.code >= 0) {
            EXPECT_EQ(r.code, c.code) << c.url;
        } else {
            EXPECT_NE(r.code, 0) << c.url;
        }
        EXPECT_NE(r.text.find(c.inText), std::string::npos) << c.url << ": " << r.text;
    }
}

TEST_F(HttpTest, AStatusFailureKeepsTheAnswerForTheCaller) {
    const Result r = perform({.url = server.url("/fail")}, quick);
    EXPECT_EQ(r.body, "<oops/>");
    EXPECT_EQ(r.status, 500);
}

TEST_F(HttpTest, AnAnswerAtTheLimitPassesAndOneByteMoreFails) {
    Limits exact = quick;
    exact.maxAnswerBytes = 5000;
    EXPECT_TRUE(perform({.url = server.url("/big")}, exact).ok());
    exact.maxAnswerBytes = 4999;
    EXPECT_EQ(perform({.url = server.url("/big")}, exact).failure, Failure::TooLarge);
}

TEST_F(HttpTest, TheStopTokenEndsASlowExchangeEarly) {
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        stop.request_stop();
    });
    Limits patient = quick;
    patient.timeout = 10s;
    const auto began = std::chrono::steady_clock::now();
    const Result r = perform({.url = server.url("/slow")}, patient, stop.get_token());
    stopper.join();
    EXPECT_EQ(r.failure, Failure::Stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2500ms);
}

TEST_F(HttpTest, AProbeOnlyConnects) {
    const int before = server.served();
    EXPECT_TRUE(probe(server.url("/"), quick).ok());
    const Result refused = probe("http://127.0.0.1:" + std::to_string(unusedLoopbackPort()), quick);
    EXPECT_EQ(refused.failure, Failure::Connect);
    EXPECT_EQ(probe("gopher://127.0.0.1/", quick).failure, Failure::BadRequest);
    std::this_thread::sleep_for(100ms);
    // The probe sent no request: the server saw a connection without a head.
    EXPECT_LE(server.served(), before + 1);
}

// Plain HTTP would carry the user's credentials in the clear: only a test server on this
// machine is reached so, and any other plain address is refused, saying why, before any
// connection. A proxy on a dead loopback port stands in front of every other host, so that
// nothing leaves this machine even if a refusal were missing.
TEST_F(HttpTest, PlainHttpReachesLoopbackHostsOnly) {
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(unusedLoopbackPort());
    testkit::ScopedEnv env("http_proxy", deadProxy);
    env.set("HTTP_PROXY", deadProxy);
    env.set("no_proxy", "127.0.0.1,localhost");
    env.set("NO_PROXY", "127.0.0.1,localhost");
    const std::string port = std::to_string(server.port());
    for (const std::string host : {"127.0.0.1", "localhost", "LocalHost"}) {
        const Result r = perform({.url = "http://" + host + ":" + port + "/echo"}, quick);
        EXPECT_TRUE(r.ok()) << host << ": " << r.text;
    }
    const int served = server.served();
    const std::vector<std::string> plain = {"http://api.example.com/ShippingAPI.dll",
                                            "HTTP://192.0.2.10:" + port + "/echo",
                                            "http://127.0.0.1.example.com:" + port + "/",
                                            "http://127.0.0.1@example.com:" + port,
                                            "http://localhost.example.com/",
                                            "http://[2001:db8::1]:" + port + "/"};
    for (const std::string& url : plain) {
        for (const Result& r :
             {perform({.method = Method::Post, .url = url, .body = "PW=x"}, quick),
              probe(url, quick)}) {
            EXPECT_EQ(r.failure, Failure::BadRequest) << url << ": " << r.text;
            EXPECT_NE(r.text.find("in the clear"), std::string::npos) << url << ": " << r.text;
            EXPECT_NE(r.text.find(shownUrl(url)), std::string::npos) << r.text;
        }
    }
    EXPECT_EQ(server.served(), served);
}

// What goes in the clear to a test server on this machine never takes a detour through a
// proxy that the environment names, whatever variable names it and whatever it exempts.
TEST_F(HttpTest, PlainHttpGoesToTheLoopbackHostDirectlyNeverThroughAProxy) {
    LoopbackServer proxy{[](const ServedRequest&) { return Reply{.body = "<proxied/>"}; }};
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
    const std::string port = std::to_string(server.port());
    for (const char* variable : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) {
        SCOPED_TRACE(variable);
        testkit::ScopedEnv env(variable, proxyUrl);
        env.set("no_proxy", std::nullopt);
        env.set("NO_PROXY", std::nullopt);
        for (const std::string host : {"127.0.0.1", "localhost"}) {
            const std::string url = "http://" + host + ":" + port + "/echo?USERID=me&PASSWORD=pw";
            const Result posted =
                perform({.method = Method::Post, .url = url, .body = "PW=x"}, quick);
            EXPECT_TRUE(posted.ok()) << host << ": " << posted.text;
            EXPECT_EQ(posted.body, "POST|USERID=me&PASSWORD=pw||PW=x");
            EXPECT_TRUE(probe(url, quick).ok()) << host;
        }
    }
    EXPECT_EQ(proxy.served(), 0) << "the proxy heard nothing";
}

// An address's user information never reaches a text that is written or shown.
TEST(ShownUrl, UserInformationBeforeTheHostIsMasked) {
    struct Case {
        std::string url;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"http://user:secret@host:8080/MessageHub/Soap", "http://***@host:8080/MessageHub/Soap"},
        {"https://user:secret@soap.example.com/x", "https://***@soap.example.com/x"},
        {"user:secret@host", "***@host"},
        {"https://me:p@ss@host/", "https://***@host/"},
        {"https://host/a@b", "https://host/a@b"},
        {"https://host?to=a@b", "https://host?to=a@b"},
        {"https://host:443/x", "https://host:443/x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownUrl(c.url), c.shown) << c.url;
    }
    const Result r = perform({.url = "http://user:secret@192.0.2.10:8080/MessageHub/Soap"}, {});
    EXPECT_EQ(r.failure, Failure::BadRequest);
    EXPECT_EQ(r.text.find("secret"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("http://***@192.0.2.10:8080/MessageHub/Soap"), std::string::npos)
        << r.text;
}

TEST_F(HttpTest, TheServerRefusesRequestsBeyondItsBounds) {
    const Result big = perform(
        {.method = Method::Post, .url = server.url("/echo"), .body = std::string(2000, 'b')},
        quick);
    EXPECT_EQ(big.failure, Failure::Status);
    EXPECT_EQ(big.code, 413);
    const Result head = perform(
        {.url = server.url("/echo"), .headers = {{"X-Long", std::string(3000, 'h')}}}, quick);
    EXPECT_EQ(head.failure, Failure::Status);
    EXPECT_EQ(head.code, 431);
}

TEST(MakeUrl, HttpsUnlessTheHostSaysOtherwise) {
    struct Case {
        std::string host;
        int port;
        std::string path;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"api.example.com", 0, "/shippingAPI.dll", "https://api.example.com/shippingAPI.dll"},
        {"api.example.com", 8443, "x.dll", "https://api.example.com:8443/x.dll"},
        {"http://127.0.0.1", 8080, "/a", "http://127.0.0.1:8080/a"},
        {"HTTPS://Host/", -1, "/a", "https://Host/a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(makeUrl(c.host, c.port, c.path), c.url) << c.host;
    }
}

TEST(StandInArguments, APortIsAWholeNumberUpTo65535) {
    struct Case {
        const char* text;
        std::optional<uint16_t> port;
    };
    const Case cases[] = {
        {"0", 0},           {"8080", 8080},        {"65535", 65535},     {"65536", std::nullopt},
        {"", std::nullopt}, {"80x", std::nullopt}, {"-1", std::nullopt}, {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(portArgument(c.text), c.port) << c.text;
    }
}

// A stand-in's life in a process of its own (the interrupts stay held back in it): the exit
// code, once the server has been announced and SIGTERM has come, or once it could not start.
int standInLife(bool starts) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int code = serveUntilInterrupted(
            [starts] {
                if (!starts) {
                    throw std::runtime_error("port taken");
                }
                return std::make_unique<LoopbackServer>(
                    [](const ServedRequest&) { return Reply{}; });
            },
            [](const LoopbackServer& server) {
                if (server.port() != 0) {
                    ::raise(SIGTERM);  // held back: it ends the wait, not the process
                }
            });
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(StandInLife, ServesUntilInterruptedAndSaysWhenItCannotStart) {
    EXPECT_EQ(standInLife(true), 0);
    EXPECT_EQ(standInLife(false), 1);
}

}  // namespace
}  // namespace qm::net
