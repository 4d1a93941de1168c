#pragma once
// Version control files for tests, written as the communications program stores them: the
// server's answer with the identifier envelope of the download stamp, in the QMZ form. The
// XML library's calls come linked in (unit tests) or looked up in the loaded library (host).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "markupstore/markupstore.h"
#include "platform/runtime/queue.hpp"

namespace qm::tether::test {

struct VersionWriter {
    decltype(&MARKUP_LOCK_ALLOCATE) allocate;
    decltype(&MARKUP_LOADXMLFROMCSTRING) loadXml;
    decltype(&MARKUP_IDENT_ADDDATAELEMENTS) addIdent;
    decltype(&MARKUP_WRITEOUT) writeOut;
    decltype(&MARKUP_DISPOSETOOL) dispose;
};

#ifdef QM_TETHER_LINKED_MARKUP
inline VersionWriter linkedWriter() {
    return {&MARKUP_LOCK_ALLOCATE, &MARKUP_LOADXMLFROMCSTRING, &MARKUP_IDENT_ADDDATAELEMENTS,
            &MARKUP_WRITEOUT, &MARKUP_DISPOSETOOL};
}
#endif

struct Stamped {
    std::string date;
    std::string time;
};

inline void writeVersionFile(const VersionWriter& w, const std::string& path,
                             const std::string& body, const Stamped& stamp) {
    const int32_t tool = w.allocate(99);
    ASSERT_NE(tool, 0);
    const std::string xml = "<VersionAnswer>" + body + "</VersionAnswer>";
    ASSERT_EQ(w.loadXml(tool, xml.c_str(), static_cast<int32_t>(xml.size())), 1);
    rt::RegisteredQueue<MARKUPADDELEMENTQTYP> rows;
    for (const auto& [name, value] :
         {std::pair{"DateDownloaded", stamp.date}, std::pair{"TimeDownloaded", stamp.time},
          std::pair{"DownloadingProgramNo", std::string("25")}}) {
        MARKUPADDELEMENTQTYP row;
        row.NAME = name;
        row.VALUE = value;
        rows.queue().add(row);
    }
    ASSERT_EQ(w.addIdent(tool, "", rows.handle()), 1);
    ASSERT_EQ(w.writeOut(tool, path.c_str(), 0), 1);
    w.dispose(tool);
}

inline std::string product(int n, const std::string& children) {
    char name[16];
    std::snprintf(name, sizeof name, "ProdNo%03d", n);
    return std::string("<") + name + ">" + children + "</" + name + ">";
}

inline const std::string kFullEntry =
    "<LatestVersion>3.02.06.01</LatestVersion><EffectiveDate>81234</EffectiveDate>"
    "<WebPageUrl>www.quillmark.example/concierge</WebPageUrl>";

}  // namespace qm::tether::test
