// Documents read into the element tree and written back as XML text, on one core. The round
// trip counts a 10 MB document's bytes once per round; the other three count the bytes of a
// 21 MB document (a large statistics file) once per load, once per XML form built in memory,
// and once per file written (whole blocks, one flush to disk and the rename).
//
// bench/markup_lxml.py writes the same document with lxml, for a side-by-side figure.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "markupstore/src/tool.hpp"

namespace {

// The same text as markup_lxml.py makes: keep the two alike.
std::string document(size_t bytes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Statistics Version='3'>\r\n";
    for (int i = 0; xml.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        xml += "  <Session Id=\"" + n +
               "\" Kind='daily'>\r\n"
               "    <Program>TariffDesk</Program>\r\n"
               "    <Started>2022/07/10 09:05:07</Started>\r\n"
               "    <Ratings>" +
               n +
               "</Ratings>\r\n"
               "    <Note>priced " +
               n +
               " pieces at retail and commercial prices</Note>\r\n"
               "    <Empty></Empty>\r\n"
               "  </Session>\r\n";
    }
    return xml + "</Statistics>\r\n";
}

constexpr size_t kLarge = 21 * 1024 * 1024;

void BM_ReadAndWriteTenMegabytes(benchmark::State& state) {
    const std::string xml = document(10 * 1024 * 1024);
    qm::markup::cXmlTool tool;
    for (auto _ : state) {
        if (!tool.LoadXmlCString(xml)) {
            state.SkipWithError(tool.ErrMsg().c_str());
            break;
        }
        auto out = tool.GetXmlForm();
        benchmark::DoNotOptimize(out);
        if (!out || out->size() != xml.size()) {
            state.SkipWithError("the document did not come back whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(xml.size()));
}
// The first round trip of a process is several times slower: it touches every page of its
// memory for the first time. Two seconds of rounds let the rounds that are reported run on
// memory the process already has, as a program that reads documents does.
BENCHMARK(BM_ReadAndWriteTenMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LoadTwentyOneMegabytes(benchmark::State& state) {
    const std::string xml = document(kLarge);
    qm::markup::cXmlTool tool;
    for (auto _ : state) {
        if (!tool.LoadXmlCString(xml)) {
            state.SkipWithError(tool.ErrMsg().c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_LoadTwentyOneMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A tool holding the large document, loaded once for the writing benchmarks.
qm::markup::cXmlTool& largeTool() {
    static qm::markup::cXmlTool* tool = [] {
        auto* t = new qm::markup::cXmlTool();
        t->LoadXmlCString(document(kLarge));
        return t;
    }();
    return *tool;
}

void BM_XmlFormInMemoryTwentyOneMegabytes(benchmark::State& state) {
    qm::markup::cXmlTool& tool = largeTool();
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = tool.GetXmlForm();
        if (!out) {
            state.SkipWithError(tool.ErrMsg().c_str());
            break;
        }
        bytes = out->size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_XmlFormInMemoryTwentyOneMegabytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Into a folder of its own under TMPDIR (or /tmp), replacing the file each round.
void BM_XmlFileTwentyOneMegabytes(benchmark::State& state) {
    qm::markup::cXmlTool& tool = largeTool();
    const std::filesystem::path base = getenv("TMPDIR") != nullptr ? getenv("TMPDIR") : "/tmp";
    std::string folder = (base / "bench_markup_XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no folder for the file");
        return;
    }
    const std::string file = folder + "/Statistics.xml";
    for (auto _ : state) {
        if (!tool.WriteXmlFile(file)) {
            state.SkipWithError(tool.ErrMsg().c_str());
            break;
        }
    }
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(file));
    std::filesystem::remove_all(folder);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_XmlFileTwentyOneMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
