/*
 * Answers SOAP calls on a loopback server with a ping reply, a preset payload or a fault, and
 * keeps a record of each call. One mutex guards the settings and the record, since callers change
 * and read them while requests arrive. Two free functions convert documents between XML and the
 * compressed form.
 */
#include "messagehub/standin/soap_standin.hpp"

#include "common/gstring.hpp"
#include "markupstore/markupstore.h"
#include "messagehub/hub/src/base64.hpp"
#include "messagehub/hub/src/soap_client.hpp"
#include "platform/runtime/text.hpp"

namespace qm::hub {

// server_ is the last member and so starts after the state that its handler reads through this.
SoapStandIn::SoapStandIn(std::string answer)
    : answer_(std::move(answer)),
      server_([this](const net::ServedRequest& r) { return answerCall(r); }) {}

void SoapStandIn::setAnswer(std::string answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

void SoapStandIn::setDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

void SoapStandIn::setFault(bool fault) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
}

// Returns a copy made under the lock, so the caller can go through it while further calls arrive.
std::vector<StandInCall> SoapStandIn::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// A body without a Ping element counts as a Request; a missing number becomes 0 and a missing or
// undecodable payload becomes empty.
net::Reply SoapStandIn::answerCall(const net::ServedRequest& request) {
    std::lock_guard lock(mutex_);
    StandInCall call;
    call.operation = elementText(request.body, "Ping") ? "Ping" : "Request";
    call.function = rt::toLong(elementText(request.body, "FunctionNo").value_or("0"));
    call.payload = base64Decode(elementText(request.body, "Payload").value_or("")).value_or("");
    call.soapAction = request.header("SOAPAction");
    // Recorded before the fault check, so calls answered with status 500 are listed too.
    calls_.push_back(call);
    if (request.method != "POST" || fault_) {
        return {.status = 500,
                .reason = "Internal Server Error",
                .body =
                    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                    "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode>"
                    "<faultstring>Stand-in fault</faultstring></soap:Fault></soap:Body>"
                    "</soap:Envelope>",
                .delay = delay_};
    }
    const std::string payload = call.operation == "Ping" ? std::string() : answer_;
    return {.body = soapEnvelope(call.operation + "Response", call.function, base64Encode(payload)),
            .delay = delay_};
}

namespace {

constexpr int32_t kStandInSlotOwner = 77;

// Takes the length from the string object, because compressed bytes may include zeros.
std::string text(const common::cGString& g) {
    return std::string(g.StringPtr(), static_cast<size_t>(g.StringSize()));
}

}  // namespace

std::string qmzOfXml(std::string_view xml) {
    const int32_t tool = MARKUP_LOCK_ALLOCATE(kStandInSlotOwner);
    common::cGString out;
    // The load call takes a C string, and a string_view need not end in a zero.
    const std::string source(xml);
    if (MARKUP_LOADXMLFROMCSTRING(tool, source.c_str(), static_cast<int32_t>(source.size())) != 0) {
        MARKUP_GETQMZFORMGSTRING(tool, &out);
    }
    // Reached whether or not the load worked, so the slot is given back; after a failed load the
    // result is empty.
    MARKUP_DISPOSETOOL(tool);
    return text(out);
}

std::string xmlOfQmz(std::string_view qmz) {
    const int32_t tool = MARKUP_LOCK_ALLOCATE(kStandInSlotOwner);
    common::cGString in;
    in.LoadMemory(qmz.data(), static_cast<int32_t>(qmz.size()));
    common::cGString out;
    if (MARKUP_LOADQMZFROMGSTRING(tool, &in) != 0) {
        MARKUP_GETXMLFORMGSTRING(tool, &out);
    }
    MARKUP_DISPOSETOOL(tool);
    return text(out);
}

}  // namespace qm::hub
