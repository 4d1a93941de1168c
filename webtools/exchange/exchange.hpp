#pragma once
// The web-tools exchange as the two clients run it: small steps, each writing its name to the
// window's status line before it acts and a closing text after; a step that fails puts its
// code into StepError and an error text built from the client's last error on the status
// line. The caller looks at the code after every step and decides whether to go on.
//
// Over the HTTP client: Connect only checks that the host accepts a connection (TLS included);
// SendRequest runs the whole exchange (the request text goes as a form body, see
// query_encoding.hpp); ReadResponse hands over the answer in chunks of 2048 bytes, keeping as
// much as the program's answer holds and dropping the rest. The user id and password never
// reach the trace in the clear.
//
//   WebToolsExchange x(kPointVerifyExchange);
//   x.request().hostToCall = "https://api.example"; ... x.request().query = text;
//   x.Initialize(); x.Connect(); if (x.error().returnErrorCode == 0) x.SendRequest(); ...
//
// One object per window; the steps block their thread (a worker thread of the window).

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/net/http.hpp"

namespace qm::webtools {

struct WebToolsRequest {
    std::string hostToCall{};  // "host", "https://host" or "http://host" (plain only on request)
    int32_t port = 0;
    int32_t timeout = 60;  // seconds
    std::string resource{};
    std::string query{};  // "API=...&XML=..."
};

struct StepError {
    int32_t returnErrorCode = 0;
    std::string returnMessage{};  // the status line's field, at most 80 characters
    // The same text before that cut, as the window shows it: an error text that names a host
    // or a port runs past 80 characters, and cut there it ends mid-word.
    std::string wholeMessage{};
};

struct HttpState {
    int32_t bytesRead = 0;
    std::string inputToProcess{};  // the answer as kept
    int32_t lastError = 0;
    std::string errorDescription{};  // at most 256 characters
    bool functionOk = false;
    bool connectedToHost = false;
    bool libraryInitialized = false;
};

// What the two programs do differently.
struct ExchangeProfile {
    size_t answerCharacters;      // what the answer keeps; the rest is read and dropped
    bool clearsFlagsOnFailure;    // a failed initialise or connect clears its flag
    bool clearsFlagsOnRelease;    // disconnect and uninitialise clear theirs
    bool clearsCodeOnInitialize;  // a successful initialise clears the step code
    size_t largestAnswerBytes;    // a larger answer is a read failure
};

inline constexpr ExchangeProfile kOverseasDeskExchange{.answerCharacters = 30000,
                                                       .clearsFlagsOnFailure = false,
                                                       .clearsFlagsOnRelease = false,
                                                       .clearsCodeOnInitialize = false,
                                                       .largestAnswerBytes = 1 << 20};
inline constexpr ExchangeProfile kPointVerifyExchange{.answerCharacters = 4000,
                                                      .clearsFlagsOnFailure = true,
                                                      .clearsFlagsOnRelease = true,
                                                      .clearsCodeOnInitialize = true,
                                                      .largestAnswerBytes = 1 << 20};

// Step codes.
inline constexpr int32_t kInitializeFailed = 99;
inline constexpr int32_t kConnectFailed = 101;
inline constexpr int32_t kSendFailed = 102;
inline constexpr int32_t kReadFailed = 103;
inline constexpr int32_t kCloseFailed = 104;
inline constexpr int32_t kDisconnectFailed = 105;
inline constexpr int32_t kTraceFailed = 107;
inline constexpr int32_t kEncodingFailed = 113;

// The request text with the values of USERID and PASSWORD replaced by asterisks.
std::string maskCredentials(std::string_view text);

class WebToolsExchange {
  public:
    explicit WebToolsExchange(const ExchangeProfile& profile) : profile_(profile) {}

    WebToolsRequest& request() { return request_; }
    const StepError& error() const { return error_; }
    StepError& error() { return error_; }
    const HttpState& state() const { return state_; }
    // A stop token for the exchange's waits (the window closing).
    void setStop(std::stop_token stop) { stop_ = std::move(stop); }
    // Whether the last answer read was longer than the program keeps, so that what it keeps
    // ends where the client cut it, not where the server ended.
    bool answerCut() const { return answerCut_; }

    void Initialize();
    // Starts a fresh trace file at the path; level 0, 1, 2 or 4 (any other: no trace).
    void EnableTrace(const std::string& path, int32_t level);
    void DisableTrace();
    void Connect();
    void SetResource(std::string_view resource);
    // "None" sends the text as built, "URL" and "XML" by the query rule; any other: no change.
    void SetEncodingType(std::string_view type);
    void SendRequest();
    void ReadResponse();
    void CloseTransaction();
    void Disconnect();
    void Uninitialize();

  private:
    void status(std::string_view text);
    void fail(int32_t code, const net::Result& r);
    void ErrorText(const net::Result& r);
    void trace(int level, std::string_view line);
    std::string url() const;
    net::Limits limits() const;

    const ExchangeProfile& profile_;
    WebToolsRequest request_;
    StepError error_;
    HttpState state_;
    bool encodeByRule_ = true;
    net::Result answer_;
    bool haveAnswer_ = false;
    bool answerCut_ = false;
    std::stop_token stop_;
    std::unique_ptr<std::ofstream> trace_;
    int traceLevel_ = 0;
};

}  // namespace qm::webtools
