/*
 * Runs single HTTP exchanges over libcurl and builds or masks their addresses. perform and probe
 * take the same path: the address is checked first, makeHandle sets up a handle, its callbacks
 * fill a Transfer and the Result behind it, and finish turns libcurl's code into the caller's
 * verdict. The flags in Transfer outrank that code, because a callback that stops a transfer for
 * size shows up only as a general write error. The Transfer and the error buffer live in the
 * caller's frame and must outlast the handle, which keeps pointers to them.
 */
#include "platform/net/http.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace qm::net {

namespace {

void globalInit() {
    // libcurl's global set-up must be finished before the first handle is made; call_once also
    // makes threads that arrive together wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    // The size test comes first, so that std::equal does not read past the end of a shorter text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The casts are needed because tolower is undefined for negative values, which a
               // plain char above 0x7F can have.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool allowedScheme(std::string_view url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlTextDeleter {
    void operator()(char* t) const { curl_free(t); }
};

// The host part of an absolute address as libcurl reads it (so a user name before '@' is no
// host); empty when the address does not parse.
std::string hostOf(std::string_view url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    const std::string u(url);
    char* raw = nullptr;
    // The order matters: the host is asked for only after the address was parsed, and raw stays
    // null on the paths that return early.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, u.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK) {
        return {};
    }
    // The text from curl_url_get belongs to the caller and has to go back through curl_free, not
    // delete.
    const std::unique_ptr<char, CurlTextDeleter> host(raw);
    return host.get();
}

// Judges the written host alone and looks no name up: a name other than localhost is refused even
// if it would resolve to this machine.
bool isLoopbackHost(std::string_view host) {
    // libcurl gives an IPv6 host with its brackets, which inet_pton does not take: "[::1]" is
    // tested as "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        const std::string inner(host.substr(1, host.size() - 2));
        in6_addr a6{};
        return ::inet_pton(AF_INET6, inner.c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
    }
    const std::string h(host);
    in_addr a4{};
    if (::inet_pton(AF_INET, h.c_str(), &a4) == 1) {
        return (ntohl(a4.s_addr) >> 24) == 127;
    }
    std::string name = h;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "localhost" || name == "localhost.";
}

// Plain HTTP sends what a request carries (the user's credentials among it) in the clear: it
// is only for a test server on this machine. Empty when the address may be used.
std::string plainHttpRefusal(std::string_view url) {
    // An address that does not parse has an empty host, which is no loopback host, so it is
    // refused rather than let through. The host comes from the parser so that a "localhost"
    // written as the user name before '@' does not count.
    if (!startsWithNoCase(url, "http://") || isLoopbackHost(hostOf(url))) {
        return {};
    }
    return "Not sent in the clear: plain http:// is only for a test server on this machine; "
           "write the host with https:// (" +
           shownUrl(url) + ")";
}

std::string trimmed(std::string_view s) {
    // Line ends are taken off the back only, blanks off both sides; tabs stay.
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) {
        s.remove_suffix(1);
    }
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    return std::string(s);
}

// What the callbacks of one exchange collect.
struct Transfer {
    // Not owned; it points to the Result in the frame of perform or probe.
    Result* result = nullptr;
    size_t limit = 0;
    size_t headerLimit = 0;
    // Records why onBody stopped the transfer, which libcurl's code alone does not tell.
    bool tooLarge = false;
    // Counts the current header block; a new status line starts the count again.
    size_t headerBytes = 0;
    bool headerTooLarge = false;
    // True while the last header line seen was the blank one that ends a block; headerTooLarge
    // relies on it.
    bool headerDone = false;
    std::stop_token stop;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Tested before appending, so the body never holds more than the limit. Exactly the limit is
    // accepted: with 1048000 bytes held and a limit of 1048576, a piece of 576 fits and one of 577
    // ends the transfer.
    if (t->result->body.size() + n > t->limit) {
        t->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    t->result->body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const std::string_view line(data, n);
    // Added and tested before a new status line resets the count, so that line is still weighed
    // together with the block before it.
    t->headerBytes += n;
    if (t->headerBytes > t->headerLimit) {
        t->headerTooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    t->headerDone = line == "\r\n" || line == "\n";
    if (line.starts_with("HTTP/")) {
        // A new status line (after 100 Continue, for one) starts the headers afresh.
        t->result->headers.clear();
        t->headerBytes = n;
        const size_t first = line.find(' ');
        // In "HTTP/1.1 500 Internal Server Error" the blanks are at 8 and 12, so the reason starts
        // at 13. If the first is missing, npos is passed on, since npos + 1 would wrap to 0 and
        // search from the start.
        const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        t->result->reason =
            second == std::string_view::npos ? std::string() : trimmed(line.substr(second + 1));
        return n;
    }
    // Splitting at the first colon keeps later ones in the value, as in an address under Location.
    // The blank line that ends the header has none and is passed over.
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        t->result->headers.push_back(
            {trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))});
    }
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK, which failureOf reports
    // as Stopped. A default stop token never asks for it.
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

// libcurl refuses a single header line beyond its own bound before the header callback sees
// it, as if memory had run out.
bool headerTooLarge(CURLcode c, const Transfer& t) {
    // Once the header is complete, running out of memory is no longer taken for a long header line
    // and falls to Receive in failureOf.
    return t.headerTooLarge || (c == CURLE_OUT_OF_MEMORY && !t.headerDone);
}

Failure failureOf(CURLcode c, const Transfer& t) {
    // The size verdicts must come before the switch: when onBody or onHeader stops the transfer,
    // the code is a write error, which the default would turn into Receive.
    if (t.tooLarge || c == CURLE_FILESIZE_EXCEEDED || headerTooLarge(c, t)) {
        return Failure::TooLarge;
    }
    switch (c) {
        case CURLE_OK:
            return Failure::None;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_FAILED_INIT:
            return Failure::BadRequest;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Failure::Resolve;
        case CURLE_COULDNT_CONNECT:
            return Failure::Connect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return Failure::Tls;
        case CURLE_SEND_ERROR:
            return Failure::Send;
        case CURLE_OPERATION_TIMEDOUT:
            return Failure::Timeout;
        case CURLE_ABORTED_BY_CALLBACK:
            return Failure::Stopped;
        default:
            return Failure::Receive;
    }
}

// The handle with what every exchange shares: limits, callbacks, no redirects, http(s) only.
Easy makeHandle(std::string_view url, const Limits& limits, Transfer& t, char* errorBuffer) {
    globalInit();
    Easy easy(curl_easy_init());
    if (!easy) {
        return easy;
    }
    CURL* c = easy.get();
    // The copy gives libcurl the terminating zero that a string_view need not have. libcurl copies
    // the text in turn, so u may end with this function.
    const std::string u(url);
    curl_easy_setopt(c, CURLOPT_URL, u.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    if (startsWithNoCase(url, "http://")) {
        // Plain HTTP is for this machine only: a proxy from http_proxy or all_proxy would
        // carry the request, credentials and all, elsewhere in the clear. Over https a proxy
        // only tunnels the encrypted exchange.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    }
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which would not go together with calls
    // from several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // curl_easy_setopt is variadic and reads a long here, hence the casts. A zero is no immediate
    // time-out: libcurl then uses its default for connecting and sets no bound on the whole
    // exchange.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeout.count()));
    // Ends the exchange early when the server announces too large a size; onBody catches an answer
    // that grows past the limit unannounced.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxAnswerBytes));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // Progress calls are off by default; without this line onProgress would not run and a stop
    // request would go unnoticed.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    return easy;
}

Result refused(std::string text) {
    Result r;
    r.failure = Failure::BadRequest;
    // Set by hand, as no transfer ran, so that code still holds a libcurl number for a failure
    // other than Status.
    r.code = CURLE_URL_MALFORMAT;
    r.text = std::move(text);
    return r;
}

std::string headerValue(const Result& r, std::string_view name) {
    for (const Header& h : r.headers) {
        // Equal sizes turn the prefix test into a whole-name comparison without regard to case;
        // the first match wins.
        if (h.name.size() == name.size() && startsWithNoCase(h.name, name)) {
            return h.value;
        }
    }
    return {};
}

// A status failure in words; a redirect says where it pointed, since it is not followed.
std::string statusText(const Result& r) {
    const std::string status =
        std::to_string(r.status) + (r.reason.empty() ? std::string() : " " + r.reason);
    if (r.status >= 300 && r.status <= 399) {
        const std::string to = headerValue(r, "Location");
        return "The server redirected the request (" + status + ")" +
               (to.empty() ? std::string() : " to " + shownUrl(to)) +
               "; redirects are not followed";
    }
    return r.reason.empty() ? "HTTP status " + std::to_string(r.status) : r.reason;
}

void finish(Result& r, CURL* c, CURLcode code, const Transfer& t, const char* errorBuffer) {
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    r.failure = failureOf(code, t);
    // Status 0 means that no answer came, as after a probe that only connects, and must not count
    // as a bad status.
    if (r.failure == Failure::None && r.status != 0 && (r.status < 200 || r.status > 299)) {
        r.failure = Failure::Status;
    }
    if (r.failure == Failure::None || r.failure == Failure::Status) {
        r.code = r.status;
        r.text = r.failure == Failure::Status ? statusText(r) : std::string();
        return;
    }
    // The status stays in r.status even here: an answer with status 200 that outgrew its limit has
    // status 200 but libcurl's error number as its code.
    r.code = static_cast<int>(code);
    // failureOf reports both sizes as TooLarge, so the header is tested again first to name the
    // right limit.
    if (headerTooLarge(code, t)) {
        r.text = "The server's header is larger than " + std::to_string(t.headerLimit) + " bytes";
    } else if (r.failure == Failure::TooLarge) {
        r.text = "The answer is larger than " + std::to_string(t.limit) + " bytes";
    } else if (errorBuffer[0] != '\0') {
        r.text = trimmed(errorBuffer);
    } else {
        r.text = curl_easy_strerror(code);
    }
}

}  // namespace

Result perform(const Request& request, const Limits& limits, std::stop_token stop) {
    if (!allowedScheme(request.url)) {
        return refused("Only http and https addresses are allowed: " + shownUrl(request.url));
    }
    if (std::string why = plainHttpRefusal(request.url); !why.empty()) {
        return refused(std::move(why));
    }
    Result r;
    Transfer t{.result = &r,
               .limit = limits.maxAnswerBytes,
               .headerLimit = limits.maxHeaderBytes,
               .stop = std::move(stop)};
    // Declared before the handle, like t, so that both are destroyed after it.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Easy easy = makeHandle(request.url, limits, t, errorBuffer);
    if (!easy) {
        return refused("The HTTP client could not be set up");
    }
    CURL* c = easy.get();
    curl_slist* raw = nullptr;
    for (const Header& h : request.headers) {
        // libcurl copies each line into the list, so the temporary string may go at once.
        raw = curl_slist_append(raw, (h.name + ": " + h.value).c_str());
    }
    // libcurl would otherwise wait for a "100 Continue" before sending a larger body.
    raw = curl_slist_append(raw, "Expect:");
    // The handle keeps only a pointer to the list, which therefore has to live until
    // curl_easy_perform has returned.
    HeaderList headers(raw);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == Method::Post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // The body is not copied either; request stays alive for the whole call. The explicit size
        // below lets a body with zero bytes go out whole.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    const CURLcode code = curl_easy_perform(c);
    finish(r, c, code, t, errorBuffer);
    return r;
}

Result probe(std::string_view url, const Limits& limits, std::stop_token stop) {
    if (!allowedScheme(url)) {
        return refused("Only http and https addresses are allowed: " + shownUrl(url));
    }
    if (std::string why = plainHttpRefusal(url); !why.empty()) {
        return refused(std::move(why));
    }
    Result r;
    Transfer t{.result = &r,
               .limit = limits.maxAnswerBytes,
               .headerLimit = limits.maxHeaderBytes,
               .stop = std::move(stop)};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Easy easy = makeHandle(url, limits, t, errorBuffer);
    if (!easy) {
        return refused("The HTTP client could not be set up");
    }
    // libcurl stops after connecting, with the TLS handshake for https, and sends no request. On
    // success finish therefore sees status 0 and leaves failure at None; the connection closes
    // with the handle.
    curl_easy_setopt(easy.get(), CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode code = curl_easy_perform(easy.get());
    finish(r, easy.get(), code, t, errorBuffer);
    return r;
}

std::string shownUrl(std::string_view url) {
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    // Ends the search at the first '/', '?' or '#' after the scheme, so an '@' in a path or query
    // is not taken for the end of user information.
    const size_t authorityEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
    // The last '@' counts, so a password that holds one is hidden whole: "me:p@w@host" becomes
    // "***@host".
    const size_t at = url.substr(0, authorityEnd).rfind('@');
    if (at == std::string_view::npos || at < hostStart) {
        return std::string(url);
    }
    return std::string(url.substr(0, hostStart)) + "***" + std::string(url.substr(at));
}

std::string makeUrl(std::string_view host, int port, std::string_view path) {
    std::string scheme = "https://";
    for (std::string_view s : {"https://", "http://"}) {
        if (startsWithNoCase(host, s)) {
            scheme = s;
            host.remove_prefix(s.size());
            break;
        }
    }
    // Slashes at the end have to go before the port is added, else it would land in the path.
    while (!host.empty() && host.back() == '/') {
        host.remove_suffix(1);
    }
    std::string url = scheme + std::string(host);
    if (port > 0) {
        url += ":" + std::to_string(port);
    }
    // An empty path also gets its slash here and yields "/".
    if (!path.starts_with('/')) {
        url += '/';
    }
    url += path;
    return url;
}

std::string_view failureName(Failure f) {
    // Indexed by the enumerator's value, so the names must keep the order of Failure, and a new
    // enumerator needs its name at the same place.
    static constexpr std::string_view kNames[] = {"None",     "BadRequest", "Resolve", "Connect",
                                                  "Tls",      "Send",       "Timeout", "Receive",
                                                  "TooLarge", "Status",     "Stopped"};
    return kNames[static_cast<size_t>(f)];
}

}  // namespace qm::net
