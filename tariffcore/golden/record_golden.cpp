// Records the golden ratings: rates a fresh corpus on the given rate data file with the engine
// as it stands and writes it. Run it only when a change of the ratings is meant, and say so.
//
//   record_golden build/bin/Schedula.Tps tariffcore/golden/ratings.golden [candidates]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tariffcore/golden/golden_ratings.hpp"
#include "tariffcore/src/core/engine.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: record_golden <rate data file> <golden file> [candidates]\n", stderr);
        return 2;
    }
    const int candidates = argc > 3 ? std::atoi(argv[3]) : 20000;
    qm::tariff::Engine::instance().startWith(argv[1]);
    const auto corpus = qm::tariff::golden::recordCorpus(candidates);
    if (const auto written = qm::tariff::golden::writeGolden(argv[2], corpus); !written) {
        std::fprintf(stderr, "%s\n", written.failure().text.c_str());
        return 1;
    }
    std::printf("%zu ratings recorded in %s\n", corpus.size(), argv[2]);
    return 0;
}
