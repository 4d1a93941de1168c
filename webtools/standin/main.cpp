// WebToolsStandIn [port]: serves the stand-in of the web-tools interface on 127.0.0.1 until
// it is interrupted. Without a port it takes a free one; either way it prints its address.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "common/program_about.hpp"
#include "webtools/standin/standin.hpp"

int main(int argc, char** argv) {
    if (qm::common::answerAboutRequest(argc, argv, QM_PROGRAM_ABOUT)) {
        return 0;
    }
    const qm::net::Interrupts interrupts;  // before the server's threads start
    const long port = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (port < 0 || port > 65535) {
        std::fprintf(stderr, "usage: %s [port]\n", argv[0]);
        return 2;
    }
    try {
        const auto server = qm::webtools::standin::start(static_cast<uint16_t>(port));
        std::printf("Web-tools stand-in: host http://127.0.0.1 port %u\n", server->port());
        std::fflush(stdout);
        interrupts.wait();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
