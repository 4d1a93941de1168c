// WebToolsStandIn [port]: serves the stand-in of the web-tools interface on 127.0.0.1 until
// it is interrupted. Without a port it takes a free one; either way it prints its address.

#include <cstdio>
#include <optional>

#include "common/program_about.hpp"
#include "webtools/standin/standin.hpp"

int main(int argc, char** argv) {
    if (qm::common::answerAboutRequest(argc, argv, QM_PROGRAM_ABOUT)) {
        return 0;
    }
    const std::optional<uint16_t> port = argc > 1 ? qm::net::portArgument(argv[1]) : uint16_t{0};
    if (!port || argc > 2) {
        std::fprintf(stderr, "usage: %s [port]\n", argv[0]);
        return 2;
    }
    return qm::net::serveUntilInterrupted(
        [&] { return qm::webtools::standin::start(*port); },
        [](const qm::net::LoopbackServer& server) {
            std::printf("Web-tools stand-in: host http://127.0.0.1 port %u\n", server.port());
        });
}
