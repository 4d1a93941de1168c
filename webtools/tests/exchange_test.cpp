// The exchange steps against the web-tools stand-in on loopback: every outcome of a step with
// its code and status text, the answer cut to each program's size, the encoding types, and a
// trace that never shows the credentials.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/net/loopback_server.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"
#include "webtools/exchange/exchange.hpp"
#include "webtools/standin/standin.hpp"

namespace qm::webtools {
namespace {

// Runs WebToolsExchange over real loopback connections and looks at the code, status text and
// state flags its steps leave behind. The fixture starts a server, aims an exchange at its port
// and picks the server's behaviour by the first folder of the path. Initialize, Connect,
// SendRequest and ReadResponse have to run in that order, with error() looked at after each, since
// the outcome is read from there. The two profiles share these steps but differ in how much of an
// answer they keep and in which flags they clear. The credentials in this query are what the trace
// test later searches for.
const std::string kRateQuery =
    "API=IntlRate&XML=<IntlRateRequest%20USERID=\"someone\"%20PASSWORD=\"p4ss\"><Package%20ID="
    "\"0\"><Pounds>1</Pounds><Ounces>0</Ounces><MailType>Package</MailType><Country>Costa "
    "Rica</Country></Package></IntlRateRequest>";

class ExchangeTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so each has its own server on its own free
    // port, and the server outlives the exchanges made in the test's body.
    std::unique_ptr<net::LoopbackServer> standIn = standin::start();

    // An exchange aimed at the stand-in under the scenario folder.
    WebToolsExchange aimed(const ExchangeProfile& profile, std::string folder = "",
                           int timeout = 2) {
        // The tests may still change the port or the query of the returned exchange, as long as
        // they do so before the step that uses it.
        WebToolsExchange x(profile);
        x.request().hostToCall = "http://127.0.0.1";
        x.request().port = standIn->port();
        x.request().timeout = timeout;
        x.SetResource(folder + "/shippingAPI.dll");
        x.request().query = kRateQuery;
        return x;
    }
    // Runs the steps up to the read, stopping at the first failure, as the programs do.
    static void runToRead(WebToolsExchange& x) {
        // The steps are pointers to members in calling order; a step added here needs the same
        // signature as the others.
        for (auto step : {&WebToolsExchange::Initialize, &WebToolsExchange::Connect,
                          &WebToolsExchange::SendRequest, &WebToolsExchange::ReadResponse}) {
            (x.*step)();
            // Stopping here keeps the failed step's code and text; a later step could overwrite
            // them.
            if (x.error().returnErrorCode != 0) {
                return;
            }
        }
    }
};

TEST_F(ExchangeTest, AGoodExchangeEndsWithTheAnswerAndTheReadingText) {
    WebToolsExchange x = aimed(kOverseasDeskExchange);
    runToRead(x);
    EXPECT_EQ(x.error().returnErrorCode, 0) << x.error().returnMessage;
    EXPECT_EQ(x.error().returnMessage, "End of reading read from server");
    EXPECT_TRUE(x.state().libraryInitialized);
    EXPECT_TRUE(x.state().connectedToHost);
    EXPECT_NE(x.state().inputToProcess.find("<IntlRateResponse>"), std::string::npos);
    EXPECT_NE(x.state().inputToProcess.find("COSTA RICA"), std::string::npos);
    // The release steps run in the reverse order of the setup, and each leaves its own status text
    // until the last one clears it.
    x.CloseTransaction();
    EXPECT_EQ(x.error().returnMessage, "Transaction closed");
    x.Disconnect();
    EXPECT_EQ(x.error().returnMessage, "Disconnected from server");
    x.Uninitialize();
    EXPECT_EQ(x.error().returnMessage, "");
    // The older program keeps its flags; the window closes after its release steps.
    EXPECT_TRUE(x.state().connectedToHost);
}

TEST_F(ExchangeTest, EachFailureHasItsStepCodeAndErrorText) {
    struct Case {
        std::string folder;
        bool refusedPort;
        int32_t code;
        std::string status;  // the status line's beginning
    };
    const std::vector<Case> cases = {
        {"", true, kConnectFailed, "Error while Connecting to Host: 7 - "},
        {"/fail500", false, kReadFailed,
         "Error while Reading data from server: 500 - Internal Server Error"},
        {"/slow", false, kReadFailed, "Error while Reading data from server: 28 - "},
        {"/huge", false, kReadFailed,
         "Error while Reading data from server: 63 - The answer is larger than 104857"},
    };
    for (const Case& c : cases) {
        // The limit of 1 second makes the slow row fail well before its answer, which takes 5
        // seconds.
        WebToolsExchange x = aimed(kPointVerifyExchange, c.folder, 1);
        if (c.refusedPort) {
            x.request().port = net::unusedLoopbackPort();
        }
        runToRead(x);
        EXPECT_EQ(x.error().returnErrorCode, c.code) << c.folder;
        // Only the beginning is compared, because the rest of the text may vary and the line is
        // held to 80 characters.
        EXPECT_TRUE(x.error().returnMessage.starts_with(c.status))
            << c.folder << ": " << x.error().returnMessage;
        EXPECT_LE(x.error().returnMessage.size(), 80u);
        EXPECT_FALSE(x.state().functionOk);
        // A failed read leaves the connection flag set, because the connection itself was made;
        // only the refused port leaves it clear.
        EXPECT_EQ(x.state().connectedToHost, !c.refusedPort) << c.folder;
    }
}

TEST_F(ExchangeTest, AnOverlongAnswerIsCutAtEachProgramsSizeAndStillReadToTheEnd) {
    // The answer has 40000 characters, so both programs cut it, one to 30000 and the other to
    // 4000.
    for (const auto& [profile, size] :
         {std::pair{&kOverseasDeskExchange, 30000u}, std::pair{&kPointVerifyExchange, 4000u}}) {
        WebToolsExchange x = aimed(*profile, "/overlong");
        runToRead(x);
        EXPECT_EQ(x.error().returnErrorCode, 0) << x.error().returnMessage;
        EXPECT_EQ(x.state().inputToProcess.size(), size);
        // Zero shows that the last read found nothing more: what lies past the cut was read and
        // dropped, not left waiting.
        EXPECT_EQ(x.state().bytesRead, 0);
    }
}

TEST_F(ExchangeTest, AnEmptyAnswerLeavesNothingToProcessAndNoError) {
    net::LoopbackServer empty([](const net::ServedRequest&) { return net::Reply{}; });
    WebToolsExchange x = aimed(kPointVerifyExchange);
    x.request().port = empty.port();
    runToRead(x);
    EXPECT_EQ(x.error().returnErrorCode, 0);
    EXPECT_TRUE(x.state().inputToProcess.empty());
}

TEST_F(ExchangeTest, ReleaseStepsWithoutAConnectionOnlyShowTheirName) {
    WebToolsExchange x(kPointVerifyExchange);
    x.Disconnect();
    // The text still says "Disconnecting", the one set at the start of the step; "Disconnected"
    // appears only when there was a connection to end.
    EXPECT_EQ(x.error().returnMessage, "Disconnecting from server");
    EXPECT_EQ(x.error().returnErrorCode, 0);
}

TEST_F(ExchangeTest, TheAddressCheckClearsItsFlagsAndItsCodeWhereTheOlderProgramDoesNot) {
    WebToolsExchange x = aimed(kPointVerifyExchange);
    x.request().port = net::unusedLoopbackPort();
    x.Initialize();
    x.Connect();
    EXPECT_EQ(x.error().returnErrorCode, kConnectFailed);
    EXPECT_FALSE(x.state().connectedToHost);
    // Under this profile a new Initialize clears the code of the failed Connect, so the steps can
    // be run again on the same object.
    x.Initialize();
    EXPECT_EQ(x.error().returnErrorCode, 0);
    x.Uninitialize();
    EXPECT_FALSE(x.state().libraryInitialized);
}

TEST_F(ExchangeTest, EncodingNoneSendsTheTextAsBuiltAndUnknownTypesChangeNothing) {
    // Declared before the server whose handler writes to it, so that it is destroyed after the
    // server.
    std::string received;
    net::LoopbackServer echo([&](const net::ServedRequest& r) {
        received = r.body;
        return net::Reply{};
    });
    WebToolsExchange x = aimed(kPointVerifyExchange);
    x.request().port = echo.port();
    x.request().query = "API=Verify&XML=<A b=\"c d\"/>";
    // An unknown type raises no error; the only sign is that the text stays at "Setting Encoding
    // Type" and does not reach "Encoding Type Set".
    x.SetEncodingType("Bogus");
    EXPECT_EQ(x.error().returnErrorCode, 0);
    EXPECT_EQ(x.error().returnMessage, "Setting Encoding Type");
    runToRead(x);
    // Only the value after XML= is encoded; the & and = that separate the parameters stay as they
    // are.
    EXPECT_EQ(received, "API=Verify&XML=%3CA%20b%3D%22c%20d%22%2F%3E");
    x.SetEncodingType("None");
    EXPECT_EQ(x.error().returnMessage, "Encoding Type Set");
    // The new type takes effect at the next send, without another Initialize or Connect.
    x.SendRequest();
    EXPECT_EQ(received, "API=Verify&XML=<A b=\"c d\"/>");
}

TEST_F(ExchangeTest, TheTraceHoldsTheExchangeWithTheCredentialsMasked) {
    testkit::TempFolder dir;
    const std::string path = dir.file("cstrace.log");
    // The old content shows that enabling a trace starts the file afresh and does not append to
    // it.
    testkit::writeFile(path, "old trace");
    WebToolsExchange x = aimed(kPointVerifyExchange);
    x.EnableTrace(path, 4);
    EXPECT_EQ(x.error().returnMessage, "Enabled Trace");
    runToRead(x);
    // The trace is ended before the file is read, so that nothing is still waiting to be written.
    x.DisableTrace();
    const std::string trace = testkit::readFile(path);
    EXPECT_EQ(trace.find("old trace"), std::string::npos);
    EXPECT_EQ(trace.find("p4ss"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("someone"), std::string::npos);
    EXPECT_NE(trace.find("PASSWORD=\"********\""), std::string::npos);
    EXPECT_NE(trace.find("<IntlRateResponse>"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits; what is left must let only the owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string other = dir.file("level3.log");
    WebToolsExchange y = aimed(kPointVerifyExchange);
    // Level 3 is accepted without an error but creates no file, unlike level 4 above; level 1
    // below does try to open its file.
    y.EnableTrace(other, 3);
    EXPECT_EQ(y.error().returnErrorCode, 0);
    EXPECT_FALSE(std::filesystem::exists(other));
    y.EnableTrace(dir.file("no/such/folder/t.log"), 1);
    EXPECT_EQ(y.error().returnErrorCode, kTraceFailed);
    EXPECT_TRUE(y.error().returnMessage.starts_with("Error while Enabling Trace: "));
}

TEST(MaskCredentials, BothValuesAnywhereInTheText) {
    // The mask has eight asterisks whatever the value's length. The last value has no closing
    // quote and is masked to the end of the text, so a request that was cut off does not show it.
    EXPECT_EQ(maskCredentials("<A USERID=\"u1\" PASSWORD=\"p\"><B PASSWORD=\"q"),
              "<A USERID=\"********\" PASSWORD=\"********\"><B PASSWORD=\"********");
}

}  // namespace
}  // namespace qm::webtools
