// The engine's start as a host program meets it: a new process loads libTariffCore.so with
// dlopen and rates one piece, beside its anchor, a new process that opens the rate data file
// with SQLite and looks up one row. Pairs of the two are run in turn, so that both meet the
// machine alike; the medians, their ratio and the resident memory the engine added are
// printed with the load average. Goal: the engine's start within 3 times the anchor. Beside
// them, a new process's dlopen of libqm_platform.so alone, which brings SQLite: the part of
// the engine's start that is loading the libraries it stands on.
//
// The first rating is the first priced Media and Library Mail query of the golden corpus.
// Then the engine's memory as a host program that prices every family holds it: a new process
// loads the library and rates one priced query of each family of the golden corpus, and
// another every query of the corpus (every family, rate case and table the corpus reaches);
// the resident memory that added (VmRSS), and of it the anonymous memory and the pages of the
// libraries, is printed as the median of the runs.
//
//   build/bench/bench_host_start [pairs]
//
// Each child is bench_host_child (host_child.cpp), run from a folder of its own that holds a
// copy of the shipped Schedula.Tps (a library reads its data file beside the program that loads
// it). The child links nothing of the suite and not SQLite, so that it loads what it times.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tariffcore/golden/golden_ratings.hpp"

namespace fs = std::filesystem;

namespace {

using qm::tariff::golden::GoldenRating;

// Runs the child and returns the first line it printed.
std::string runChild(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

std::string loadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    f >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Writes the queries in the child's file form (see host_child.cpp).
bool writeQueries(const std::string& path, const std::vector<GoldenRating>& queries) {
    std::ofstream out(path, std::ios::binary);
    for (const GoldenRating& g : queries) {
        const auto size = static_cast<uint32_t>(g.input.size());
        const char head[] = {static_cast<char>(g.kind), static_cast<char>(g.computeExtras),
                             static_cast<char>(g.result)};
        out.write(head, sizeof head);
        out.write(reinterpret_cast<const char*>(&size), sizeof size);
        out.write(reinterpret_cast<const char*>(g.input.data()), size);
    }
    return static_cast<bool>(out);
}

// The first priced query of each family of the corpus, the Media and Library Mail one first
// (the first rating of the start figures); empty without it.
std::vector<GoldenRating> familyQueries(const std::vector<GoldenRating>& corpus) {
    std::vector<GoldenRating> out;
    std::set<std::string> taken;
    for (const GoldenRating& g : corpus) {
        const std::string family = qm::tariff::golden::familyOf(g);
        if (g.result == 1 && !family.empty() && taken.insert(family).second) {
            out.insert(family == "MediaLibrary" ? out.begin() : out.end(), g);
        }
    }
    if (taken.count("MediaLibrary") == 0) {
        out.clear();
    }
    return out;
}

struct Folder {
    fs::path path;
    ~Folder() { fs::remove_all(path); }
};

int startFigures(int pairs, const std::string& host, const std::string& library,
                 const std::string& platform, const std::string& data, const std::string& first) {
    std::vector<double> engine, loads, anchor, resident, platformLoads;
    for (int i = 0; i < pairs; ++i) {
        double total = 0, load = 0, added = 0, open = 0, platformLoad = 0;
        int found = 0;
        const std::string e = runChild({host, "--engine", library, first});
        const std::string s = runChild({host, "--sqlite", data});
        const std::string p = runChild({host, "--load", platform});
        if (std::sscanf(e.c_str(), "%lf %lf %lf", &total, &load, &added) != 3 ||
            std::sscanf(s.c_str(), "%lf %d", &open, &found) != 2 || found != 1 ||
            std::sscanf(p.c_str(), "%lf", &platformLoad) != 1) {
            std::fprintf(stderr, "a child failed\n");
            return 1;
        }
        engine.push_back(total);
        loads.push_back(load);
        anchor.push_back(open);
        resident.push_back(added / 1024.0);
        platformLoads.push_back(platformLoad);
    }
    const auto [eMin, eMax] = std::minmax_element(engine.begin(), engine.end());
    const auto [aMin, aMax] = std::minmax_element(anchor.begin(), anchor.end());
    std::printf("host start, %d pairs in turn (load average %s)\n", pairs, loadAverage().c_str());
    std::printf(
        "new process, dlopen of libTariffCore.so and first rating: %.2f ms median "
        "(%.2f-%.2f; dlopen alone %.2f)\n",
        median(engine), *eMin, *eMax, median(loads));
    std::printf(
        "new process, sqlite3_open and one lookup of the same file: %.2f ms median "
        "(%.2f-%.2f)\n",
        median(anchor), *aMin, *aMax);
    std::printf(
        "of it, new process, dlopen of libqm_platform.so alone (with SQLite, which the anchor "
        "loads before its clock): %.2f ms median\n",
        median(platformLoads));
    std::printf("ratio: %.2f (goal <= 3)\n",
                median(anchor) > 0 ? median(engine) / median(anchor) : 0.0);
    std::printf("resident memory added by the engine after its first rating: %.1f MB\n",
                median(resident));
    return 0;
}

int memoryFigures(int runs, const std::string& host, const std::string& library,
                  const std::string& queries, size_t count, const char* what) {
    std::vector<double> total, anonymous, engine, platform, sqlite;
    for (int i = 0; i < runs; ++i) {
        double t = 0, a = 0, e = 0, p = 0, s = 0, rated = 0;
        const std::string out = runChild({host, "--families", library, queries});
        if (std::sscanf(out.c_str(), "%lf %lf %lf %lf %lf %lf", &t, &a, &e, &p, &s, &rated) != 6 ||
            rated != static_cast<double>(count)) {
            std::fprintf(stderr, "a child failed to rate %s\n", what);
            return 1;
        }
        total.push_back(t / 1024.0);
        anonymous.push_back(a / 1024.0);
        engine.push_back(e / 1024.0);
        platform.push_back(p / 1024.0);
        sqlite.push_back(s / 1024.0);
    }
    std::printf(
        "new process, dlopen and a rating of %s (%zu queries): %.1f MB resident added "
        "(median of %d; anonymous %.1f, libTariffCore.so %.1f, libqm_platform.so %.1f, "
        "libsqlite3 %.1f)\n",
        what, count, median(total), runs, median(anonymous), median(engine), median(platform),
        median(sqlite));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path bin = here.parent_path() / "bin";
    std::string t = (fs::temp_directory_path() / "qm-host-start-XXXXXX").string();
    const Folder folder{mkdtemp(t.data())};
    fs::copy_file(here / "bench_host_child", folder.path / "host");
    fs::permissions(folder.path / "host", fs::perms::owner_all);
    fs::copy_file(bin / "Schedula.Tps", folder.path / "Schedula.Tps");
    const std::string host = (folder.path / "host").string();
    const std::string library = (bin / "libTariffCore.so").string();
    const std::string data = (folder.path / "Schedula.Tps").string();
    const std::string first = (folder.path / "first.queries").string();
    const std::string families = (folder.path / "families.queries").string();
    const std::string everything = (folder.path / "corpus.queries").string();
    const auto corpus = qm::tariff::golden::readGolden(QM_GOLDEN_FILE);
    const std::vector<GoldenRating> each =
        corpus ? familyQueries(*corpus) : std::vector<GoldenRating>();
    if (each.empty() || !writeQueries(first, {each.front()}) || !writeQueries(families, each) ||
        !writeQueries(everything, *corpus)) {
        std::fprintf(stderr, "the golden corpus could not be read (%s)\n", QM_GOLDEN_FILE);
        return 1;
    }
    if (startFigures(pairs, host, library, (bin / "libqm_platform.so").string(), data, first) !=
        0) {
        return 1;
    }
    const int runs = std::max(5, pairs / 4);
    if (memoryFigures(runs, host, library, families, each.size(), "one query of each family") !=
        0) {
        return 1;
    }
    return memoryFigures(runs, host, library, everything, corpus->size(), "the whole corpus");
}
