#pragma once
// Recorded ratings: a corpus of rate and periodicals queries with the engine's answer to each,
// kept as one packed file (platform/compress), so that a change to the engine can be checked
// against every byte it used to write. The corpus covers every family and rate case with
// queries that are priced and queries that are refused; recordCorpus() draws it from a fixed
// seed, keeping the queries whose outcomes are new, and the tool record_golden writes it.
//
//   rt::Result<std::vector<GoldenRating>> corpus = readGolden(path);
//   for (const GoldenRating& g : *corpus) { GoldenRating now = g; rate(now); ... }

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/result.hpp"

namespace qm::tariff::golden {

enum class Kind : uint8_t { Rate = 1, Periodicals = 2 };

// One query as the caller fills it, and the engine's answer.
struct GoldenRating {
    Kind kind = Kind::Rate;
    uint8_t computeExtras = 0;  // the flag of TARIFF_COMPUTERATE
    std::vector<uint8_t> input;
    uint8_t result = 0;
    std::vector<uint8_t> output;
};

// Rates g.input through the exported entry of its kind, filling result and output.
void rate(GoldenRating& g);

// Draws `candidates` queries from the fixed seed and keeps those that reach an outcome not yet
// kept often enough, rated on the engine as it stands.
std::vector<GoldenRating> recordCorpus(int candidates);

// A failure says why the file could not be written.
rt::Result<void> writeGolden(const std::string& path, const std::vector<GoldenRating>& corpus);
// A failure says whether the file is missing, damaged or not of this layout, and where.
rt::Result<std::vector<GoldenRating>> readGolden(const std::string& path);

// The family that prices the query ("Periodicals", "Priority", ...), by its kind and mail
// class; empty for a class that no family serves.
std::string familyOf(const GoldenRating& g);

// A line for a report: the key text, completion code and diagnostic of an answer.
std::string describe(const GoldenRating& g);
// The offset of the first byte where two answers differ, or -1 when they are equal.
long firstDifference(const GoldenRating& expected, const GoldenRating& actual);

}  // namespace qm::tariff::golden
