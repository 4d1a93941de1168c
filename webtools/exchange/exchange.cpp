/*
 * Runs one web-tools conversation as separate steps that share the request, the status texts, the
 * flags and one stored answer. SendRequest does the whole HTTP exchange and parks the result in
 * answer_; ReadResponse then copies its body into inputToProcess, and CloseTransaction drops it. A
 * failing step goes through fail and ErrorText, which build the error text out of the status the
 * step wrote on entry. Initialize can clear the step code, and only if the profile says so; a
 * later step that succeeds leaves an earlier code standing, so callers check it after every step.
 */
#include "webtools/exchange/exchange.hpp"

#include "webtools/exchange/text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "webtools/exchange/query_encoding.hpp"

namespace qm::webtools {

namespace {

constexpr size_t kStatusWidth = 80;
constexpr size_t kDescriptionWidth = 256;
constexpr size_t kChunk = 2048;

// Which step a failed exchange belongs to: what broke before the service could answer is the
// send's, what broke while (or after) it answered is the read's.
bool failedBeforeAnswer(net::Failure f) {
    // Any other value, success included, gives false; SendRequest then keeps the result and
    // ReadResponse reports a failure in it.
    switch (f) {
        case net::Failure::BadRequest:
        case net::Failure::Resolve:
        case net::Failure::Connect:
        case net::Failure::Tls:
        case net::Failure::Send:
            return true;
        default:
            return false;
    }
}

bool validTraceLevel(int32_t level) {
    return level == 0 || level == 1 || level == 2 || level == 4;
}

}  // namespace

std::string maskCredentials(std::string_view text) {
    std::string out(text);
    // The fixed eight asterisks also hide the value's length: USERID="ab" becomes
    // USERID="********". The search resumes at the start of the mask because the old end position
    // no longer fits the changed text. A value without a closing quote is masked to the end of the
    // text.
    for (std::string_view key : {"USERID=\"", "PASSWORD=\""}) {
        size_t at = 0;
        while ((at = out.find(key, at)) != std::string::npos) {
            const size_t begin = at + key.size();
            const size_t end = out.find('"', begin);
            if (end == std::string::npos) {
                out.replace(begin, std::string::npos, "********");
                break;
            }
            out.replace(begin, end - begin, "********");
            at = begin;
        }
    }
    return out;
}

// Level 0 passes every trace level, so each status text lands in the trace whenever one is open.
void WebToolsExchange::status(std::string_view text) {
    error_.returnMessage = std::string(text.substr(0, std::min(text.size(), kStatusWidth)));
    error_.wholeMessage = std::string(text);
    trace(0, text);
}

// Reads the step's name from returnMessage, so it must run before any other status call. With
// "Connecting to Host" there, code 7 and text "refused", the line becomes "Error while Connecting
// to Host: 7 - refused", which then replaces the step's name.
void WebToolsExchange::ErrorText(const net::Result& r) {
    state_.lastError = r.code;
    state_.errorDescription = r.text.substr(0, std::min(r.text.size(), kDescriptionWidth));
    const std::string text = "Error while " + std::string(trimRight(error_.returnMessage)) + ": " +
                             std::to_string(state_.lastError) + " - " +
                             std::string(trimRight(state_.errorDescription));
    status(text);
    state_.functionOk = false;
}

void WebToolsExchange::fail(int32_t code, const net::Result& r) {
    error_.returnErrorCode = code;
    ErrorText(r);
}

void WebToolsExchange::trace(int level, std::string_view line) {
    // Levels add up: a trace at level 2 also gets the lines of levels 0 and 1.
    if (trace_ && level <= traceLevel_) {
        *trace_ << line << '\n';
        trace_->flush();
    }
}

std::string WebToolsExchange::url() const {
    return net::makeUrl(trimRight(request_.hostToCall), request_.port, request_.resource);
}

net::Limits WebToolsExchange::limits() const {
    // A timeout of zero or less counts as one second. The same span bounds the connecting and the
    // whole call.
    const auto seconds = std::chrono::seconds(std::max<int32_t>(request_.timeout, 1));
    return {.connectTimeout = seconds,
            .timeout = seconds,
            .maxAnswerBytes = profile_.largestAnswerBytes};
}

void WebToolsExchange::Initialize() {
    status("Initializing SocketTool Library");
    state_.functionOk = true;
    // The HTTP client needs no set-up of its own that can fail here.
    state_.libraryInitialized = true;
    if (profile_.clearsCodeOnInitialize) {
        error_.returnErrorCode = 0;
    }
    status("SocketTool Library Initialized");
}

void WebToolsExchange::EnableTrace(const std::string& path, int32_t level) {
    status("Enabling Trace");
    // A refused level returns before the file or a running trace is touched, and the status stays
    // at "Enabling Trace".
    if (!validTraceLevel(level)) {
        return;
    }
    // The mode given to open counts only when it creates the file; an old file left in place would
    // keep its own permissions. A failed removal is ignored, as open then decides.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    // The trace is the user's own: made readable by its owner only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        net::Result r;
        // errno is taken first, since building the text below may change it.
        r.code = errno;
        r.text = "The trace file " + path + " cannot be created";
        return fail(kTraceFailed, r);
    }
    ::close(fd);
    // Appends to the file just created, so the stream needs no creation mode of its own. The
    // assignment closes an earlier trace.
    trace_ = std::make_unique<std::ofstream>(path, std::ios::app);
    traceLevel_ = level;
    status("Enabled Trace");
}

void WebToolsExchange::DisableTrace() {
    trace_.reset();
}

void WebToolsExchange::Connect() {
    status("Connecting to Host");
    const net::Result r = net::probe(url(), limits(), stop_);
    if (!r.ok()) {
        // Without this clearing, a true flag from an earlier connect outlives the failure, so the
        // step code is what tells whether this connect worked.
        if (profile_.clearsFlagsOnFailure) {
            state_.connectedToHost = false;
        }
        return fail(kConnectFailed, r);
    }
    state_.connectedToHost = true;
    status("Connected to Host");
}

void WebToolsExchange::SetResource(std::string_view resource) {
    request_.resource = std::string(trimRight(resource));
}

void WebToolsExchange::SetEncodingType(std::string_view type) {
    status("Setting Encoding Type");
    const std::string_view t = trimRight(type);
    // Matched with exact case after trailing blanks are cut. "URL" and "XML" both switch on the
    // same escaping rule.
    if (t != "None" && t != "URL" && t != "XML") {
        return;
    }
    encodeByRule_ = t != "None";
    status("Encoding Type Set");
}

void WebToolsExchange::SendRequest() {
    status("Sending request to Host");
    // Cleared before sending, so that after a failed send ReadResponse reports a missing request
    // instead of handing out the previous answer.
    haveAnswer_ = false;
    const std::string body = encodeByRule_ ? formBody(request_.query) : request_.query;
    trace(1, "POST " + net::shownUrl(url()));
    // The unescaped query is traced because the masking looks for a literal =" after the key,
    // which the escaped body no longer contains.
    trace(2, maskCredentials(request_.query));
    net::Result r =
        net::perform({.method = net::Method::Post,
                      .url = url(),
                      .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                      .body = body},
                     limits(), stop_);
    if (failedBeforeAnswer(r.failure)) {
        return fail(kSendFailed, r);
    }
    // The result may still hold a failure that came while the service answered; this step counts
    // as done and ReadResponse reports it.
    answer_ = std::move(r);
    haveAnswer_ = true;
    status("Request sent to server");
}

void WebToolsExchange::ReadResponse() {
    status("Reading data from server");
    state_.bytesRead = 1;
    state_.inputToProcess.clear();
    answerCut_ = false;
    if (!haveAnswer_) {
        net::Result none;
        none.code = -1;
        none.text = "No request was sent";
        return fail(kReadFailed, none);
    }
    if (!answer_.ok()) {
        return fail(kReadFailed, answer_);
    }
    trace(4, answer_.body);
    std::string_view rest = answer_.body;
    // The 1 set above lets the loop start, and an empty chunk ends it with bytesRead at 0. With
    // 4000 characters kept, a 5000-byte answer comes as chunks of 2048, 2048, 904 and 0: the first
    // is kept whole, the second gives 1952 bytes and sets answerCut_, the third gives none.
    while (state_.bytesRead > 0) {
        const std::string_view chunk = rest.substr(0, std::min(rest.size(), kChunk));
        rest.remove_prefix(chunk.size());
        state_.bytesRead = static_cast<int32_t>(chunk.size());
        // The inner min keeps the unsigned subtraction from wrapping below zero.
        const size_t room = profile_.answerCharacters -
                            std::min(profile_.answerCharacters, state_.inputToProcess.size());
        state_.inputToProcess.append(chunk.substr(0, std::min(room, chunk.size())));
        answerCut_ = answerCut_ || chunk.size() > room;
    }
    status("End of reading read from server");
}

void WebToolsExchange::CloseTransaction() {
    status("Closing transaction");
    // Only the stored HTTP result goes; inputToProcess stays for the caller to parse.
    haveAnswer_ = false;
    answer_ = {};
    status("Transaction closed");
}

void WebToolsExchange::Disconnect() {
    status("Disconnecting from server");
    if (!state_.connectedToHost) {
        return;
    }
    if (profile_.clearsFlagsOnRelease) {
        state_.connectedToHost = false;
    }
    status("Disconnected from server");
}

void WebToolsExchange::Uninitialize() {
    status("Unitialize library");
    state_.functionOk = true;
    if (profile_.clearsFlagsOnRelease) {
        state_.libraryInitialized = false;
    }
    // Blanks the status line; the step code is left as it was.
    status("");
}

}  // namespace qm::webtools
