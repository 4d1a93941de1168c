#pragma once
// A stand-in of the maker's web site on the loopback interface, for trying the shells' and the
// launchers' online items without the network, and for their tests: each page that an item
// opens (the latest version, the software updates, suggestions, learning, the support
// session's and the question's forms, the knowledge base) is a small page that names itself;
// any other path is "404 Not Found". A site told to fail answers every page with
// "500 Internal Server Error", as a site that is down behind its front does.
//
//   auto site = qm::shells::standin::startMakerSite();
//   // CoreData707.ini: [WebSites] MakerSite=http://127.0.0.1:PORT, SupportPortal the same
//
// The pages are answered on the server's threads.

#include <cstdint>
#include <memory>

#include "platform/net/loopback_server.hpp"

namespace qm::shells::standin {

enum class Answers {
    Pages,   // each known page, as the site serves it
    Errors,  // every request answered with a server error
};

// The answer of the site to one request.
net::Reply makerSitePage(const net::ServedRequest& request, Answers answers = Answers::Pages);

// The site listening on a loopback port (0: any free one). Throws std::runtime_error when the
// port cannot be had.
std::unique_ptr<net::LoopbackServer> startMakerSite(uint16_t port = 0,
                                                    Answers answers = Answers::Pages);

}  // namespace qm::shells::standin
