/*
 * Reads what the downloaded version control file says about one product and measures how far the
 * running version lags behind it. readVersionFile borrows a tool from the XML library, loads the
 * file into it, collects the entry's fields and the download stamp into a VersionState, and gives
 * the tool back. downloadedVersionInfo later copies that state into the caller's group and has
 * supersededLevel compare the two versions as whole numbers. An effective date of 0 is the mark,
 * throughout, that no version is known.
 */
#include "tether/src/version_file.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>

#include "common/version_control.hpp"
#include "markupstore/markupstore.h"
#include "platform/runtime/fixed_text.hpp"

namespace qm::tether {
namespace {

constexpr int32_t kOwner = 6;

// Calls visit(child) for each child of the element, in order.
void eachChild(const MarkupCalls& m, int32_t tool, int32_t element,
               const std::function<void(const XPE&)>& visit) {
    if (m.firstChild == nullptr || m.nextChild == nullptr || element == 0) {
        return;
    }
    // One XPE serves as both request and answer: the calls fill in the child found, and the next
    // call starts from the same group.
    XPE x = xpeFor(tool, element);
    for (bool more = m.firstChild(&x, sizeof x) != 0; more; more = m.nextChild(&x, sizeof x) != 0) {
        visit(x);
        // The parent is put back before nextChild, so the step addresses this element whatever the
        // last call left in the field.
        x.ADDRESSEDELEMENTHANDLE = element;
    }
}

// Text that does not start with a number gives 0, which readEntry treats as a missing value.
int32_t wholeNumber(const XPE& e) {
    return static_cast<int32_t>(std::atol(std::string(e.VALUE.view()).c_str()));
}

// Product 7 gives ProductVersions\ProdNo007. The product has at most three digits, so the path is
// 25 characters and fits the buffer. A result of 0 means no entry, and eachChild then visits
// nothing.
int32_t productEntry(const MarkupCalls& m, int32_t tool, uint8_t product) {
    char path[40];
    std::snprintf(path, sizeof path, "ProductVersions\\ProdNo%03u", static_cast<unsigned>(product));
    XPE found = xpeFor(tool, 0);
    if (m.firstMatch == nullptr || m.firstMatch(tool, path, &found, sizeof found) == 0) {
        return 0;
    }
    return found.SUBJECTELEMENTHANDLE;
}

void readEntry(const MarkupCalls& m, int32_t tool, uint8_t product, VersionState& s) {
    eachChild(m, tool, productEntry(m, tool, product), [&](const XPE& child) {
        if (child.NAME == "LatestVersion") {
            s.latest = child.VALUE.str().substr(0, 20);
        } else if (child.NAME == "EffectiveDate") {
            s.effectiveDate = wholeNumber(child);
        } else if (child.NAME == "WebPageUrl") {
            s.homePage = child.VALUE.str().substr(0, 255);
        }
    });
    // A partial entry is dropped whole, and the download stamp is then not read either.
    if (s.latest.empty() || s.effectiveDate == 0 || s.homePage.empty()) {
        s = {};
        return;
    }
    const int32_t envelope = m.identHandle != nullptr ? m.identHandle(tool) : 0;
    eachChild(m, tool, envelope, [&](const XPE& child) {
        if (child.NAME == "DateDownloaded") {
            s.downloadDate = wholeNumber(child);
        } else if (child.NAME == "TimeDownloaded") {
            s.downloadTime = wholeNumber(child);
        }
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
    if (m.loadFromQmzFile != nullptr &&
        m.loadFromQmzFile(tool, path.c_str(), common::kVersionFileMaxText) != 0) {
        readEntry(m, tool, product, s);
    }
    // The tool is given back whether or not the file could be loaded.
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
    // The caller must set version and size beforehand; a group that does not match is left
    // untouched.
    if (g.VERSIONNO != GRPDOWNLOADEDVERSIONTYPE::kVersion ||
        g.GROUPSIZE != GRPDOWNLOADEDVERSIONTYPE::kSize) {
        return 0;
    }
    if (state.effectiveDate == 0) {
        std::memset(static_cast<void*>(&g), 0, sizeof g);
        g.LATESTVERSION.clear();
        g.PRODUCTWEBPAGEURL.clear();
        g.THISVERSION.clear();
        // The clearing wiped these two as well; restored, they let the caller pass the same group
        // again.
        g.VERSIONNO = GRPDOWNLOADEDVERSIONTYPE::kVersion;
        g.GROUPSIZE = GRPDOWNLOADEDVERSIONTYPE::kSize;
        return 0;
    }
    g.VERSIONEFFECTIVEDATE = state.effectiveDate;
    g.LATESTVERSION = state.latest;
    g.PRODUCTWEBPAGEURL = state.homePage;
    g.DATETHISWASDOWNLOADED = state.downloadDate;
    g.THISVERSION = running;
    // Compares the texts as the group holds them, so both must be stored before this line.
    g.ISSUPERSEDED = supersededLevel(g.THISVERSION.view(), g.LATESTVERSION.view());
    return 1;
}

}  // namespace qm::tether
