// A web-tools answer as the server may send it, checked for whether it reads at all and read
// by the answer parser in both its forms and with each of its options. An answer that reads
// whole also reads as cut by the client, parsing the same answer twice gives the same lists,
// and a killed parser holds nothing.

#include "fuzz/check.hpp"
#include "webtools/exchange/answer_check.hpp"
#include "webtools/exchange/parse_xml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm::webtools;
    using qm::fuzz::require;
    const std::string_view answer = qm::fuzz::textOf(data, size);
    require(unreadableAnswer(answer, false).has_value() || !unreadableAnswer(answer, true),
            "an answer that reads whole reads as cut by the client too");
    for (const ParserForm form : {ParserForm::Older, ParserForm::Newer}) {
        cParseXML p(form);
        p.displayResponseTree = true;
        p.dataBreaksToSpace = size % 2 == 1;
        p.qualifierStartLevel = static_cast<int>(size % 3);
        p.Parse(answer);
        const auto records = p.records();
        const auto fields = p.fields();
        p.Parse(answer);
        require(p.records() == records && p.fields() == fields, "the same answer, the same lists");
        p.Kill();
        require(p.records().empty() && p.fields().empty(), "a killed parser holds nothing");
    }
    return 0;
}
