#include "tether/src/version_file.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>

#include "markupstore/markupstore.h"
#include "platform/runtime/fixed_text.hpp"

namespace qm::tether {
namespace {

constexpr int32_t kOwner = 6;
constexpr std::string_view kIdentEnvelope = "QMK-IDENT:Envelope";
// Deeper than any version file: a walk never runs away on a strange document.
constexpr int kMaxDepth = 64;

// The element-properties group of the navigation calls, cleared for one walk.
XPE properties(int32_t tool, int32_t parent) {
    XPE x;
    std::memset(static_cast<void*>(&x), 0, sizeof x);
    x.VERSIONNO = 1;
    x.GROUPSIZE = sizeof(XPE);
    x.TOOLNO = tool;
    x.ADDRESSEDELEMENTHANDLE = parent;
    x.NAME.clear();
    x.VALUE.clear();
    return x;
}

// Calls visit(child) for each child of parent, in order, until it answers false.
void eachChild(const MarkupCalls& m, int32_t tool, int32_t parent,
               const std::function<bool(const XPE&)>& visit) {
    if (m.firstChild == nullptr || m.nextChild == nullptr || parent == 0) {
        return;
    }
    XPE x = properties(tool, parent);
    for (bool more = m.firstChild(&x, sizeof x) != 0; more; more = m.nextChild(&x, sizeof x) != 0) {
        XPE child = x;
        if (!visit(child)) {
            return;
        }
        x.ADDRESSEDELEMENTHANDLE = parent;
    }
}

// The first element, in document order, named `name` whose parent is named `parentName`.
int32_t findUnder(const MarkupCalls& m, int32_t tool, int32_t element, std::string_view elementName,
                  std::string_view parentName, std::string_view name, int depth) {
    int32_t found = 0;
    if (depth > kMaxDepth) {
        return 0;
    }
    eachChild(m, tool, element, [&](const XPE& child) {
        if (child.NAME == name && rt::clipView(elementName) == parentName) {
            found = child.SUBJECTELEMENTHANDLE;
        } else if (child.HASCHILDREN != 0) {
            found = findUnder(m, tool, child.SUBJECTELEMENTHANDLE, child.NAME.view(), parentName,
                              name, depth + 1);
        }
        return found == 0;
    });
    return found;
}

int32_t wholeNumber(const XPE& e) {
    return static_cast<int32_t>(std::atol(std::string(e.VALUE.view()).c_str()));
}

int32_t identEnvelope(const MarkupCalls& m, int32_t tool, int32_t root) {
    if (m.identHandle != nullptr) {
        return m.identHandle(tool);
    }
    int32_t found = 0;
    eachChild(m, tool, root, [&](const XPE& child) {
        found = child.NAME == kIdentEnvelope ? child.SUBJECTELEMENTHANDLE : 0;
        return found == 0;
    });
    return found;
}

void readEntry(const MarkupCalls& m, int32_t tool, uint8_t product, VersionState& s) {
    const int32_t root = m.documentRoot != nullptr ? m.documentRoot(tool) : 0;
    char name[16];
    std::snprintf(name, sizeof name, "ProdNo%03u", static_cast<unsigned>(product));
    XPE top = properties(tool, root);
    const bool named = root != 0 && m.properties != nullptr && m.properties(&top, sizeof top) != 0;
    const std::string rootName = named ? top.NAME.str() : std::string();
    const int32_t entry =
        root == 0 ? 0 : findUnder(m, tool, root, rootName, "ProductVersions", name, 0);
    eachChild(m, tool, entry, [&](const XPE& child) {
        if (child.NAME == "LatestVersion") {
            s.latest = child.VALUE.str().substr(0, 20);
        } else if (child.NAME == "EffectiveDate") {
            s.effectiveDate = wholeNumber(child);
        } else if (child.NAME == "WebPageUrl") {
            s.homePage = child.VALUE.str().substr(0, 255);
        }
        return true;
    });
    if (s.latest.empty() || s.effectiveDate == 0 || s.homePage.empty()) {
        s = {};
        return;
    }
    eachChild(m, tool, identEnvelope(m, tool, root), [&](const XPE& child) {
        if (child.NAME == "DateDownloaded") {
            s.downloadDate = wholeNumber(child);
        } else if (child.NAME == "TimeDownloaded") {
            s.downloadTime = wholeNumber(child);
        }
        return true;
    });
    if (s.downloadDate == 0 || s.downloadTime == 0) {
        s.downloadDate = 0;
        s.downloadTime = 0;
    }
}

}  // namespace

VersionState readVersionFile(const MarkupCalls& m, const std::string& path, uint8_t product) {
    VersionState s;
    const int32_t tool = m.lockAllocate != nullptr ? m.lockAllocate(kOwner) : 0;
    if (tool == 0) {
        return s;
    }
    if (m.loadFromQmzFile != nullptr && m.loadFromQmzFile(tool, path.c_str()) != 0) {
        readEntry(m, tool, product, s);
    }
    if (m.disposeTool != nullptr) {
        m.disposeTool(tool);
    }
    return s;
}

int64_t versionNumber(std::string_view text) {
    int64_t n = 0;
    int digits = 0;
    for (char c : rt::clipView(text)) {
        if (std::isdigit(static_cast<unsigned char>(c)) && digits < 18) {
            n = n * 10 + (c - '0');
            ++digits;
        }
    }
    return n;
}

uint8_t supersededLevel(std::string_view running, std::string_view latest) {
    int64_t a = versionNumber(running);
    int64_t b = versionNumber(latest);
    if (b <= a) {
        return 0;
    }
    uint8_t level = 1;
    while (level < 4) {
        a /= 100;
        b /= 100;
        if (b <= a) {
            break;
        }
        ++level;
    }
    return level;
}

uint8_t downloadedVersionInfo(const VersionState& state, std::string_view running,
                              GRPDOWNLOADEDVERSIONTYPE& g) {
    if (g.VERSIONNO != GRPDOWNLOADEDVERSIONTYPE::kVersion ||
        g.GROUPSIZE != GRPDOWNLOADEDVERSIONTYPE::kSize) {
        return 0;
    }
    if (state.effectiveDate == 0) {
        std::memset(static_cast<void*>(&g), 0, sizeof g);
        g.LATESTVERSION.clear();
        g.PRODUCTWEBPAGEURL.clear();
        g.THISVERSION.clear();
        g.VERSIONNO = GRPDOWNLOADEDVERSIONTYPE::kVersion;
        g.GROUPSIZE = GRPDOWNLOADEDVERSIONTYPE::kSize;
        return 0;
    }
    g.VERSIONEFFECTIVEDATE = state.effectiveDate;
    g.LATESTVERSION = state.latest;
    g.PRODUCTWEBPAGEURL = state.homePage;
    g.DATETHISWASDOWNLOADED = state.downloadDate;
    g.THISVERSION = running;
    g.ISSUPERSEDED = supersededLevel(g.THISVERSION.view(), g.LATESTVERSION.view());
    return 1;
}

}  // namespace qm::tether
