#pragma once
// A small HTTP client over libcurl for the suite's network exchanges (web tools, SOAP).
//
// Only http:// and https:// addresses are accepted, redirects are not followed, TLS peers are
// verified, plain http:// goes only to this machine and always directly (never through a proxy
// that the environment names: what it carries would leave the machine in the clear), every exchange
// has a connect time-out and an overall time-out, and an answer larger than its limit is refused
// while it arrives, never held whole. A status outside 200..299 is a failure of its own, with the
// answer kept for the caller to read.
//
//   qm::net::Request r{.method = qm::net::Method::Post, .url = makeUrl("api.example", 0, "/x"),
//                      .headers = {{"Content-Type", "text/xml"}}, .body = xml};
//   qm::net::Result got = qm::net::perform(r, {.timeout = std::chrono::seconds(30)});
//   if (!got.ok()) { trace(got.text); }
//
// Safe from any thread; each call uses a handle of its own.

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace qm::net {

enum class Method { Get, Post };

struct Header {
    std::string name;
    std::string value;
    friend bool operator==(const Header&, const Header&) = default;
};

struct Request {
    Method method = Method::Get;
    std::string url;  // absolute, http:// or https://
    std::vector<Header> headers{};
    std::string body{};  // sent with Post
};

struct Limits {
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds timeout{60000};  // the whole exchange, connect included
    size_t maxAnswerBytes = size_t{1} << 20;   // a larger answer fails with TooLarge
    size_t maxHeaderBytes = 64 * 1024;         // the same for the answer's header lines
};

enum class Failure {
    None,
    BadRequest,  // not an http or https address, or the client could not be set up
    Resolve,     // the host name is not known
    Connect,     // nobody accepts connections there (refused, unreachable)
    Tls,         // the secure connection could not be made or its peer not verified
    Send,        // the request could not be sent
    Timeout,     // a time-out ran out
    Receive,     // the answer broke off or could not be read
    TooLarge,    // the answer or its header outgrew its limit
    Status,      // the server answered with a status outside 200..299 (a redirect, too: the
                 // text says where to, and that redirects are not followed)
    Stopped,     // the caller's stop token asked for it
};

struct Result {
    Failure failure = Failure::None;
    // The failure's number: the HTTP status for None and Status, else the transport's own
    // error number (libcurl's CURLcode).
    int code = 0;
    std::string text;    // what went wrong, one line; empty on success
    int status = 0;      // the HTTP status of the answer, 0 when none arrived
    std::string reason;  // the status line's text ("Internal Server Error")
    std::vector<Header> headers{};
    std::string body{};

    bool ok() const { return failure == Failure::None; }
};

// Runs one exchange to its end (or its first failure).
Result perform(const Request& request, const Limits& limits, std::stop_token stop = {});

// Only opens the connection to the address's host and port (the TLS handshake included for
// https) and closes it again: tells early whether the host can be reached at all.
Result probe(std::string_view url, const Limits& limits, std::stop_token stop = {});

// "https://host:port/path". A host written with "http://" or "https://" keeps that scheme;
// one without takes https. A port of 0 or less leaves the scheme's own port. A path without a
// leading "/" gets one.
std::string makeUrl(std::string_view host, int port, std::string_view path);

// The address as it may be written to a log or shown: any user information before the host
// ("user:password@") replaced by "***@", so that no credential of an address reaches a trace,
// a log or a window. Everything else stays as written; a text that is no address stays whole.
//   shownUrl("http://me:pw@host:8080/x") == "http://***@host:8080/x"
std::string shownUrl(std::string_view url);

// The name of a failure, for traces ("Connect").
std::string_view failureName(Failure f);

}  // namespace qm::net
