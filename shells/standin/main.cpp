// MakerSiteStandIn [--errors] [port]: serves the stand-in of the maker's web site on 127.0.0.1
// until it is interrupted, for trying the shells' and launchers' online items. Without a port
// it takes a free one; either way it prints the setting that points the suite at it.

#include <cstdio>
#include <optional>
#include <string_view>

#include "common/program_about.hpp"
#include "shells/standin/maker_site.hpp"

int main(int argc, char** argv) {
    if (qm::common::answerAboutRequest(argc, argv, QM_PROGRAM_ABOUT)) {
        return 0;
    }
    auto answers = qm::shells::standin::Answers::Pages;
    std::optional<uint16_t> port = 0;
    for (int i = 1; i < argc && port; ++i) {
        if (std::string_view(argv[i]) == "--errors") {
            answers = qm::shells::standin::Answers::Errors;
        } else {
            port = qm::net::portArgument(argv[i]);
        }
    }
    if (!port) {
        std::fprintf(stderr, "usage: %s [--errors] [port]\n", argv[0]);
        return 2;
    }
    return qm::net::serveUntilInterrupted(
        [&] { return qm::shells::standin::startMakerSite(*port, answers); },
        [](const qm::net::LoopbackServer& site) {
            std::printf(
                "Maker's site stand-in on http://127.0.0.1:%u\nPoint the suite at it in "
                "CoreData707.ini of the settings folder:\n[WebSites]\nMakerSite=http://"
                "127.0.0.1:%u\nSupportPortal=http://127.0.0.1:%u\n",
                site.port(), site.port(), site.port());
        });
}
