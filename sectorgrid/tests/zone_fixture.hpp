#pragma once
// Small zone data files for the library's tests, built with the zone builder, and a library
// set up over them as a host program's load would set it up.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/hooks.hpp"
#include "sectorgrid/catalog/exceptions_seal.hpp"
#include "sectorgrid/src/zone_library.hpp"
#include "testkit/temp_folder.hpp"
#include "tools/zonebuild/zone_build.hpp"

namespace qm::sectorgrid::fixture {

inline int32_t aug2019() {
    return rt::date(8, 1, 2019);
}

// Names, matrices and one publication starting 1 August 2019 (matrix, name and exception
// set 1) that the tests change as they need.
class ZoneFiles {
  public:
    ZoneFiles() { data.publications.push_back({1, 1, 1, aug2019()}); }

    // A named prefix ("ZIP nnn", state "ST"), with its type code.
    ZoneFiles& name(const std::string& zip3, uint8_t typeCode = 0, const std::string& text = {},
                    const std::string& state = "ST") {
        data.names.push_back({1, zip3, typeCode, text.empty() ? "ZIP " + zip3 : text, state});
        return *this;
    }
    ZoneFiles& unnamed(const std::string& zip3) {
        data.names.push_back({1, zip3, 0, "", ""});
        return *this;
    }
    // The matrix row of an origin in a set; destinations not given are zone 0.
    zonebuild::MatrixRow& matrix(const std::string& zip3, int16_t set = 1) {
        for (auto& m : data.matrices) {
            if (m.zip3 == zip3 && m.set == set) {
                return m;
            }
        }
        data.matrices.push_back({set, zip3, {}});
        return data.matrices.back();
    }

    // Writes ZoneChart.tps (and the exceptions file when given, sealed as its builder seals
    // it) into the folder.
    void writeTo(const std::string& folder) const {
        ASSERT_TRUE(zonebuild::writeZoneFile(folder + "/ZoneChart.tps", data).ok());
        if (!exceptions.empty()) {
            ASSERT_TRUE(rt::replaceFile(folder + "/ZcExceptions.txt",
                                        zones::sealExceptions(exceptions), 0644));
        }
    }

    zonebuild::ZoneData data;
    std::string exceptions;  // the text of ZcExceptions.txt under its seal; none when empty
};

// Writes an exceptions file as the zone builder writes it: the text under its seal line.
inline void writeSealedExceptions(const std::string& path, const std::string& text) {
    ASSERT_TRUE(rt::replaceFile(path, zones::sealExceptions(text), 0644));
}

// One exception line in its columns.
inline std::string exceptionLine(const char* origStart, const char* origEnd, const char* destStart,
                                 const char* destEnd, const char* zone, const char* mailType) {
    return std::string(origStart) + origEnd + destStart + destEnd + zone + mailType + "\r\n";
}

// Trace lines, kept while the object lives.
class TraceLog {
  public:
    TraceLog() : hook_([this](const std::string& line) { lines.push_back(line); }) {}
    bool has(const std::string& part) const {
        for (const auto& l : lines) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> lines;

  private:
    rt::ScopedDebugHook hook_;
};

// A library loaded from a program folder (and perhaps a product folder).
inline std::unique_ptr<ZoneLibrary> loadLibrary(const std::string& programFolder,
                                                const std::string& productFolder = {},
                                                std::vector<std::string> arguments = {}) {
    auto lib = std::make_unique<ZoneLibrary>(
        Folders{programFolder + "/", productFolder.empty() ? "" : productFolder + "/"});
    lib->setup(rt::CommandLine("host", std::move(arguments)));
    return lib;
}

// A cleared query group with its inputs.
inline TYPZCQUERY zoneQuery(int32_t date, const std::string& from, const std::string& to,
                            uint8_t flag = 0) {
    TYPZCQUERY q = clearedZoneQuery();
    q.EFFECTIVEDATE = date;
    q.FROMZIP5 = from;
    q.TOZIP5 = to;
    q.USPSEXCEPTIONFLAG = flag;
    return q;
}

// A library over the files, in a folder of its own.
struct LoadedFiles {
    explicit LoadedFiles(const ZoneFiles& files, std::vector<std::string> arguments = {}) {
        files.writeTo(dir.path().string());
        library = loadLibrary(dir.path().string(), {}, std::move(arguments));
    }
    TYPZCQUERY compute(const std::string& from, const std::string& to, int32_t date = aug2019(),
                       uint8_t flag = 0) {
        TYPZCQUERY q = zoneQuery(date, from, to, flag);
        library->computeZone(q);
        return q;
    }
    testkit::TempFolder dir;
    std::unique_ptr<ZoneLibrary> library;
};

}  // namespace qm::sectorgrid::fixture
