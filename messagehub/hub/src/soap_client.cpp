/*
 * Turns one call into an HTTP POST of a SOAP envelope and the reply into decoded bytes or a
 * numbered failure. Both ping and send go through exchange, which clears the last-error fields,
 * posts, sorts the outcome and ends either in a filled answer or in fail. Those fields describe
 * the latest exchange alone, so lastFailureWords has to be read before the next call on the same
 * client. The settings are read once from the ini file and decide the server, the time-outs and
 * whether communication is allowed.
 */
#include "messagehub/hub/src/soap_client.hpp"

#include "messagehub/hub/src/base64.hpp"
#include "platform/net/http.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/ini.hpp"
#include "platform/runtime/text.hpp"

namespace qm::hub {

namespace {

constexpr std::string_view kNamespace = "urn:quillmark:messagehub";

// Only a number above zero replaces the fallback: ConnectTimeoutMs=2500 gives 2500 ms, while 0 or
// a negative number leaves the default in force.
std::chrono::milliseconds millis(const std::string& ini, std::string_view key,
                                 std::chrono::milliseconds fallback) {
    const int32_t value = rt::toLong(rt::iniRead(ini, "SoapServer", key, ""));
    return value > 0 ? std::chrono::milliseconds(value) : fallback;
}

}  // namespace

SoapSettings SoapSettings::fromIni(const std::string& iniPath) {
    SoapSettings s;
    s.address = rt::clip(rt::iniRead(iniPath, "SoapServer", "Address", ""));
    s.port = rt::clip(rt::iniRead(iniPath, "SoapServer", "Port", ""));
    const std::string path = rt::clip(rt::iniRead(iniPath, "SoapServer", "Path", ""));
    // The struct already holds a default path, which a blank ini entry must not overwrite. Address
    // and port have no such default and stay blank.
    if (!path.empty()) {
        s.path = path;
    }
    s.commProhibited = rt::toLong(rt::iniRead(iniPath, "SoapServer", "CommProhibited", "0")) != 0;
    // The member's own initial value is passed as the fallback, so the default times are kept in
    // one place, the struct.
    s.connectTimeout = millis(iniPath, "ConnectTimeoutMs", s.connectTimeout);
    s.timeout = millis(iniPath, "TimeoutMs", s.timeout);
    return s;
}

std::string soapEnvelope(std::string_view operation, int32_t function,
                         std::string_view payloadBase64) {
    // Nothing is escaped here, so the operation must be a plain XML name and the payload must
    // already be base64, whose characters need no escaping in XML.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body><" +
           std::string(operation) + " xmlns=\"" + std::string(kNamespace) + "\"><FunctionNo>" +
           std::to_string(function) + "</FunctionNo><Payload>" + std::string(payloadBase64) +
           "</Payload></" + std::string(operation) + "></soap:Body></soap:Envelope>";
}

// A light scan, not an XML parser: it goes from one '<' to the next and compares the name after
// any prefix. For <soap:faultstring>Busy</soap:faultstring> the name becomes faultstring and the
// result is Busy. The text ends at the first "</" and entities are returned undecoded, so it suits
// elements that hold plain text.
std::optional<std::string> elementText(std::string_view xml, std::string_view localName) {
    size_t from = 0;
    while ((from = xml.find('<', from)) != std::string_view::npos) {
        // For a closing tag the '/' is found at once, which gives an empty name that matches no
        // element asked for.
        const size_t nameEnd = xml.find_first_of(" >/", from + 1);
        if (nameEnd == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view name = xml.substr(from + 1, nameEnd - from - 1);
        if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
            name = name.substr(colon + 1);
        }
        const size_t tagEnd = xml.find('>', nameEnd);
        if (name == localName && tagEnd != std::string_view::npos) {
            // A self-closing element counts as present with empty text, which callers can tell
            // from a missing one.
            if (xml[tagEnd - 1] == '/') {
                return std::string();
            }
            const size_t close = xml.find("</", tagEnd + 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            return std::string(xml.substr(tagEnd + 1, close - tagEnd - 1));
        }
        // The name's end lies past the '<' just handled, so each round moves forward and the loop
        // ends.
        from = nameEnd;
    }
    return std::nullopt;
}

std::string SoapClient::defaultAddress() const {
    // The port is part of the server in use: two hubs on one host differ by it alone.
    std::string shown = net::shownUrl(settings_.address);
    while (!shown.empty() && shown.back() == '/') {
        shown.pop_back();
    }
    if (rt::toLong(settings_.port) > 0) {
        shown += ":" + settings_.port;
    }
    return shown;
}

// Returns false so that exchange can record a failure and leave in one statement. Without a
// transport argument the transport failure is reset to None.
bool SoapClient::fail(Error number, std::string text, net::Failure transport) {
    lastErrNo_ = number;
    lastErrMsg_ = std::move(text);
    lastTransport_ = transport;
    return false;
}

std::string SoapClient::lastFailureWords() const {
    struct Words {
        net::Failure failure;
        const char* words;
    };
    // Transport failures not listed here fall through to the general wording at the end of the
    // function.
    static constexpr Words kTransportWords[] = {
        {net::Failure::Resolve, "no server of that name"},
        {net::Failure::Connect, "no server accepts the connection (refused or unreachable)"},
        {net::Failure::Timeout, "the server did not answer in time"},
        {net::Failure::Tls, "the secure connection could not be made"},
        {net::Failure::TooLarge, "the answer is larger than a reply may be"},
        {net::Failure::BadRequest, "the address cannot be used"},
    };
    switch (lastErrNo_) {
        case kNone:
            return {};
        case kProhibited:
            return lastErrMsg_;
        case kStatus:
            return "the server answered with an error (" + lastErrMsg_ + ")";
        case kNoPayload:
        case kBadPayload:
            return "a bad answer (" + lastErrMsg_ + ")";
        default:
            break;
    }
    for (const Words& w : kTransportWords) {
        if (w.failure == lastTransport_) {
            return std::string(w.words) + "; " + lastErrMsg_;
        }
    }
    return "the exchange broke off; " + lastErrMsg_;
}

// The decoded answer is dropped, but the ping still needs a complete exchange: a reply without a
// decodable payload counts as a failure.
bool SoapClient::ping(int32_t function, std::string_view address, std::string_view port) {
    std::string answer;
    return exchange("Ping", function, "", answer, address, port);
}

bool SoapClient::send(int32_t function, std::string_view request, std::string& answer,
                      std::string_view address, std::string_view port) {
    return exchange("Request", function, base64Encode(request), answer, address, port);
}

bool SoapClient::exchange(std::string_view operation, int32_t function, std::string_view payload,
                          std::string& answer, std::string_view address, std::string_view port) {
    // Clearing first keeps the answer or error of an earlier call from being taken for this one's.
    answer.clear();
    lastErrNo_ = kNone;
    lastErrMsg_.clear();
    lastTransport_ = net::Failure::None;
    if (settings_.commProhibited) {
        return fail(kProhibited, "Communication is switched off");
    }
    // The address decides for both values: when it is blank, the configured address and port are
    // used as a pair.
    const std::string host = rt::clip(address).empty() ? settings_.address : rt::clip(address);
    const std::string portText = rt::clip(address).empty() ? settings_.port : rt::clip(port);
    net::Request request{.method = net::Method::Post,
                         .url = net::makeUrl(host, rt::toLong(portText), settings_.path),
                         .headers = {{"Content-Type", "text/xml; charset=utf-8"},
                                     {"SOAPAction", "\"" + std::string(kNamespace) + "#" +
                                                        std::string(operation) + "\""}},
                         .body = soapEnvelope(operation, function, payload)};
    const net::Result got = net::perform(
        request, {.connectTimeout = settings_.connectTimeout, .timeout = settings_.timeout});
    // An HTTP error status is handled apart from the other failures because its body may carry a
    // SOAP fault. The fault's text is preferred to the HTTP reason, as in "HTTP 500 Busy".
    if (got.failure == net::Failure::Status) {
        const auto fault = elementText(got.body, "faultstring");
        return fail(kStatus,
                    "HTTP " + std::to_string(got.status) + " " + fault.value_or(got.reason));
    }
    if (!got.ok()) {
        return fail(kTransport, std::string(net::failureName(got.failure)) + ": " + got.text,
                    got.failure);
    }
    const auto text = elementText(got.body, "Payload");
    // A fault can also arrive with a success status; its text then becomes the message.
    if (!text) {
        return fail(kNoPayload, elementText(got.body, "faultstring").value_or("No payload"));
    }
    auto decoded = base64Decode(*text);
    if (!decoded) {
        return fail(kBadPayload, "The payload is not base64");
    }
    // The answer is filled only after decoding succeeded, so it stays empty on each failing path.
    answer = std::move(*decoded);
    return true;
}

}  // namespace qm::hub
