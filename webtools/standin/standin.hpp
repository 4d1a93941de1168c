#pragma once
// A local stand-in of the postal service's web-tools interface, for the tests and for a user
// without an account: international rates ("API=IntlRate") and address validation
// ("API=Verify") answered from a few rules and a small address book, on the loopback
// interface only. The first folder of the resource path chooses how it answers:
//
//   /shippingAPI.dll               good answers
//   /rooterror/shippingAPI.dll     an Error element directly under the answer's root
//   /bareerror/shippingAPI.dll     an Error element as the whole answer
//   /packageerror/shippingAPI.dll  an Error element inside Package (rates) or Address
//   /nomaxweight/shippingAPI.dll   the second service of a rate answer without MaxWeight
//   /slow/shippingAPI.dll          a good answer after 5 seconds
//   /fail500/shippingAPI.dll       status 500
//   /overlong/shippingAPI.dll      a good answer padded to 40000 characters
//   /huge/shippingAPI.dll          an answer of 2 MiB
//   /redirect/shippingAPI.dll      status 302, no address to go to
//   /garbage/shippingAPI.dll       bytes that are not XML
//   /cutshort/shippingAPI.dll      the first half of a good answer
//   /deep/shippingAPI.dll          an Error whose Description nests 70,000 elements
//   /bighead/shippingAPI.dll       an answer whose header lines come to 256 KiB
//
// Point a program at it with the host "http://127.0.0.1" and the port it prints.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/loopback_server.hpp"

namespace qm::webtools::standin {

// The answer to one request.
net::Reply answer(const net::ServedRequest& request);

// The stand-in listening on a loopback port (0: any free one).
std::unique_ptr<net::LoopbackServer> start(uint16_t port = 0);

// The value of one element of an XML text, entities decoded; empty when it is missing.
std::string elementText(std::string_view xml, std::string_view name);

}  // namespace qm::webtools::standin
