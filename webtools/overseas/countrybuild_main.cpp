// countrybuild <countries.txt> <COU.TPS>: builds the countries file from its text list.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "webtools/overseas/countries.hpp"

// Reads the whole text list into memory and hands it to buildCountriesFile(), whose error names
// the line at fault. The exit code is 2 for a wrong argument count, 1 for a failed read or build,
// else 0.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <countries.txt> <COU.TPS>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s cannot be read\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!qm::webtools::overseas::buildCountriesFile(argv[2], text.str(), error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
