// The zone exceptions file, any text: the list comes out sorted by set, and a lookup of each
// exception's own start codes stays in its set.

#include <algorithm>
#include <string>

#include "fuzz/check.hpp"
#include "sectorgrid/src/exceptions.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qm::fuzz::require;
    const auto list = qm::sectorgrid::ExceptionList::parse(qm::fuzz::textOf(data, size));
    if (!list) {
        return 0;
    }
    const auto& e = list->entries();
    require(std::is_sorted(e.begin(), e.end(),
                           [](const auto& a, const auto& b) { return a.set < b.set; }),
            "the exceptions are sorted by set");
    for (const auto& x : e) {
        for (const bool only01 : {false, true}) {
            const std::string from(x.origStart.raw());
            const std::string to(x.destStart.raw());
            if (const auto* hit = list->find(x.set, from, to, only01)) {
                require(hit->set == x.set, "a lookup stays in its set");
            }
        }
    }
    return 0;
}
