#pragma once
// The rate engine's own test programs (which link the engine's inner classes) pointed at a rate
// data file: a fixture file built for one test suite, or the file the build ships.
//
//   struct MediaTables { static std::vector<TableText> tables() { return {mediaTable()}; } };
//   class MediaMail : public RateFileSuite<MediaTables> {};
//   TEST_F(MediaMail, Rates) { ... TARIFF_COMPUTERATE(&q, 0) ... }

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tariffcore/src/core/engine.hpp"
#include "testkit/process.hpp"
#include "testkit/rate_file.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::testkit {

// A fixture file built in a temporary folder; the engine rates on it from construction until
// the object goes (then the engine closes its tables).
class EngineOnRateFile {
  public:
    explicit EngineOnRateFile(const std::vector<TableText>& tables) { start(tables); }
    explicit EngineOnRateFile(const std::vector<FixtureTable>& tables) { start(tables); }
    ~EngineOnRateFile() { qm::tariff::Engine::instance().epilogue(); }
    EngineOnRateFile(const EngineOnRateFile&) = delete;
    EngineOnRateFile& operator=(const EngineOnRateFile&) = delete;

    const std::string& path() const { return path_; }

  private:
    template <class Tables>
    void start(const Tables& tables) {
        writeRateFile(path_, tables);
        qm::tariff::Engine::instance().startWith(path_);
    }

    TempFolder folder_;
    std::string path_ = folder_.file("Schedula.Tps");
};

// A test suite over one fixture file built once from `Tables::tables()` (a vector of TableText
// or FixtureTable); every test points the engine at it first.
template <class Tables>
class RateFileSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TempFolder>();
        writeRateFile(path(), Tables::tables());
    }
    static void TearDownTestSuite() { folder_.reset(); }
    void SetUp() override { qm::tariff::Engine::instance().startWith(path()); }

    static std::string path() { return folder_->file("Schedula.Tps"); }

  private:
    static inline std::unique_ptr<TempFolder> folder_;
};

// The rate data file that the build puts beside the programs.
inline std::string shippedRateFile() {
    const std::string file = binFile("Schedula.Tps");
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    return file;
}

// Ratings on the rate data file shipped with the suite.
class ShippedRateData : public ::testing::Test {
  protected:
    void SetUp() override { qm::tariff::Engine::instance().startWith(shippedRateFile()); }
};

}  // namespace qm::testkit
