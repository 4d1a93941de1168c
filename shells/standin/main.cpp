// MakerSiteStandIn [--errors] [port]: serves the stand-in of the maker's web site on 127.0.0.1
// until it is interrupted, for trying the shells' and launchers' online items. Without a port
// it takes a free one; either way it prints the setting that points the suite at it.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "common/program_about.hpp"
#include "shells/standin/maker_site.hpp"

int main(int argc, char** argv) {
    if (qm::common::answerAboutRequest(argc, argv, QM_PROGRAM_ABOUT)) {
        return 0;
    }
    const qm::net::Interrupts interrupts;  // before the server's threads start
    auto answers = qm::shells::standin::Answers::Pages;
    long port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--errors") {
            answers = qm::shells::standin::Answers::Errors;
        } else {
            char* end = nullptr;
            port = std::strtol(argv[i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                std::fprintf(stderr, "usage: %s [--errors] [port]\n", argv[0]);
                return 2;
            }
        }
    }
    try {
        const auto site = qm::shells::standin::startMakerSite(static_cast<uint16_t>(port), answers);
        std::printf(
            "Maker's site stand-in on http://127.0.0.1:%u\nPoint the suite at it in "
            "CoreData707.ini of the settings folder:\n[WebSites]\nMakerSite=http://127.0.0.1:%u\n"
            "SupportPortal=http://127.0.0.1:%u\n",
            site->port(), site->port(), site->port());
        std::fflush(stdout);
        interrupts.wait();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
