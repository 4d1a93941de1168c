// ratebuild SOURCE-FOLDER OUTPUT-FILE: builds the rate data file from its text sources. On any
// problem it lists them (file, line, reason), writes nothing and ends with 1.

#include <cstdio>
#include <string>

#include "tools/ratebuild/rate_build.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ratebuild SOURCE-FOLDER OUTPUT-FILE\n");
        return 2;
    }
    const auto outcome = qm::ratebuild::buildFolder(argv[1], argv[2]);
    constexpr size_t kShown = 50;
    for (size_t i = 0; i < outcome.problems.size() && i < kShown; ++i) {
        std::fprintf(stderr, "%s\n", qm::ratebuild::describe(outcome.problems[i]).c_str());
    }
    if (outcome.problems.size() > kShown) {
        std::fprintf(stderr, "... and %zu more problems\n", outcome.problems.size() - kShown);
    }
    if (!outcome.problems.empty()) {
        std::fprintf(stderr, "ratebuild: %s not written\n", argv[2]);
        return 1;
    }
    if (!outcome.write.ok()) {
        std::fprintf(stderr, "ratebuild: cannot write %s: %d %s (%s)\n", argv[2],
                     outcome.write.code, outcome.write.text.c_str(), outcome.write.detail.c_str());
        return 1;
    }
    std::printf("ratebuild: %s: %d tables, %ld rows\n", argv[2], outcome.tables, outcome.rows);
    return 0;
}
