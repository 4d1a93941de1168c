// A 10 MB document read into the element tree and written back as XML text, on one core.
// Throughput counts the document's bytes once per round trip.
#include <benchmark/benchmark.h>

#include <string>

#include "markupstore/src/tool.hpp"

namespace {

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

}  // namespace
