#pragma once
// A stand-in for the maker's SOAP server on the loopback interface, for the tests and for
// trying MessageHub without the real server: it answers Ping, and a version download with
// the answer it is set to give.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/loopback_server.hpp"

namespace qm::hub {

struct StandInCall {
    std::string operation;  // "Ping" or "Request"
    int32_t function = 0;
    std::string payload;  // decoded
    std::string soapAction;
};

class SoapStandIn {
  public:
    // The decoded payload to answer a request with (a version download's answer).
    explicit SoapStandIn(std::string answer = {});

    void setAnswer(std::string answer);
    // Waited before every answer.
    void setDelay(std::chrono::milliseconds delay);
    // Answers every call with a SOAP fault and HTTP 500.
    void setFault(bool fault);

    // "http://127.0.0.1" and the port, as MessageHub's settings take them.
    std::string address() const { return "http://127.0.0.1"; }
    std::string port() const { return std::to_string(server_.port()); }
    std::vector<StandInCall> calls() const;

  private:
    net::Reply answerCall(const net::ServedRequest& request);

    mutable std::mutex mutex_;
    std::string answer_;
    std::chrono::milliseconds delay_{0};
    bool fault_ = false;
    std::vector<StandInCall> calls_;
    net::LoopbackServer server_;  // last: stopped before the state above goes
};

// A document's compressed form, for the answers the stand-in is set to give, and the XML text
// of a compressed document (empty when it does not load). They claim a document slot of the
// XML library for the call.
std::string qmzOfXml(std::string_view xml);
std::string xmlOfQmz(std::string_view qmz);

}  // namespace qm::hub
