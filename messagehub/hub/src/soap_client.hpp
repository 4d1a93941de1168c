#pragma once
// MessageHub's SOAP client: one HTTP POST of a SOAP 1.1 envelope whose body holds the
// function number and the request document's compressed form in base64; the answer's
// payload is decoded back. The server comes from the settings (https unless the address
// names another scheme); a blank address or port in a call means the configured one. Calls
// block the calling thread until the answer or a time-out.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/http.hpp"

namespace qm::hub {

struct SoapSettings {
    std::string address;  // "soap.example.com", "http://127.0.0.1"
    std::string port;     // blank: the scheme's own
    std::string path = "/MessageHub/Soap";
    bool commProhibited = false;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds timeout{60000};

    // Section "SoapServer" of the settings file: Address, Port, Path, CommProhibited,
    // ConnectTimeoutMs, TimeoutMs.
    static SoapSettings fromIni(const std::string& iniPath);
};

class SoapClient {
  public:
    // The library's failure numbers.
    enum Error : int32_t {
        kNone = 0,
        kProhibited = 1,
        kTransport = 2,   // no answer: the text names the transport's failure
        kStatus = 3,      // the server answered with an HTTP error status
        kNoPayload = 4,   // the answer held no payload (a SOAP fault's text is kept)
        kBadPayload = 5,  // the payload was not base64
    };

    explicit SoapClient(SoapSettings settings) : settings_(std::move(settings)) {}

    bool isCommProhibited() const { return settings_.commProhibited; }
    // The configured server for display and logs ("https://soap.example.com:8443"), any user
    // name and password masked; the port only when one is configured.
    std::string defaultAddress() const;
    bool ping(int32_t function, std::string_view address, std::string_view port);
    // True when an answer arrived; `answer` then holds its decoded payload.
    bool send(int32_t function, std::string_view request, std::string& answer,
              std::string_view address, std::string_view port);

    int32_t lastErrNo() const { return lastErrNo_; }
    const std::string& lastErrMsg() const { return lastErrMsg_; }
    // What went wrong with the last call in words for a log: no server at the address, the
    // connection refused, no answer in time, an error status or an answer that is no reply.
    std::string lastFailureWords() const;

  private:
    bool exchange(std::string_view operation, int32_t function, std::string_view payload,
                  std::string& answer, std::string_view address, std::string_view port);
    bool fail(Error number, std::string text, net::Failure transport = net::Failure::None);

    SoapSettings settings_;
    int32_t lastErrNo_ = kNone;
    net::Failure lastTransport_ = net::Failure::None;
    std::string lastErrMsg_;
};

// The SOAP 1.1 envelope of one call.
std::string soapEnvelope(std::string_view operation, int32_t function,
                         std::string_view payloadBase64);
// The text of the first element of that local name in an XML text (prefix ignored); none
// when it is missing.
std::optional<std::string> elementText(std::string_view xml, std::string_view localName);

}  // namespace qm::hub
