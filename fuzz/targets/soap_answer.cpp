// A SOAP answer as the server may send it: the payload and the fault text are found by
// their element names and the payload is decoded from base64 as the client does. A payload
// that decodes is encoded back to a text that decodes to the same bytes.

#include <string>

#include "fuzz/check.hpp"
#include "messagehub/hub/src/base64.hpp"
#include "messagehub/hub/src/soap_client.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm::hub;
    using qm::fuzz::require;
    const std::string_view body = qm::fuzz::textOf(data, size);
    elementText(body, "faultstring");
    const auto payload = elementText(body, "Payload");
    for (const std::string_view text : {payload ? std::string_view(*payload) : body, body}) {
        if (const auto decoded = base64Decode(text)) {
            const auto again = base64Decode(base64Encode(*decoded));
            require(again && *again == *decoded, "base64 gives back what it took");
        }
    }
    return 0;
}
