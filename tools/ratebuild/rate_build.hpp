#pragma once
// Builds the rate data file Schedula.Tps from tab-separated text sources, one per table of the
// rate catalogue. Every row is checked against its table before anything is written: known
// columns, the key fields present, values that fit their field, rate cases the table holds and
// keys that stand once. Any problem refuses the whole build and leaves an existing output file
// as it was; a good build replaces the output in one rename.
//
// Source format: the first line names the columns by the fields' own names ("RTTBLCODE",
// "WEIGHT", "POSTAGE:Z12"), tab-separated, in any order; each further line is one row with one
// cell per column. A LONG cell is a whole number, a REAL cell a decimal number, a STRING cell
// any text that fits the field (trailing blanks are not stored). A line ending in CR LF is
// read like one ending in LF. A price (a REAL field outside the key) lies within the
// catalogue's kPriceBounds, as the engine reads it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tps/status.hpp"
#include "platform/tps/writer.hpp"

namespace qm::ratebuild {

// One thing wrong with the sources. line is 1 for the header, 0 for the file as a whole.
struct Problem {
    std::string file;
    int line = 0;
    std::string reason;
};
// "file:line: reason" ("file: reason" for line 0).
std::string describe(const Problem& p);

// The text of one source and the table it fills. file names the source in problems.
struct Source {
    std::string table;
    std::string file;
    std::string text;
};

struct Options {
    // Every table of the catalogue must have a source (the shipped file); fixtures leave it
    // off and get only the tables they give.
    bool every_table = true;
    // Every field of a table must be a column of its source; fixtures may leave it off, and
    // a field without a column is then blank or zero in every row.
    bool every_column = true;
    // Every source must hold rows: a table with a header only would build, and every rating of
    // its family would then fail. Fixtures may leave it off to test exactly that.
    bool rows_required = true;
};

// The largest source the builder reads; a source that never ends (a link to a device) or
// a file that is no source at all is refused before it fills the memory.
inline constexpr std::uintmax_t kLargestSourceBytes = 64u * 1024u * 1024u;

struct Outcome {
    std::vector<Problem> problems;  // checks of the sources; nothing was written when any
    qm::tps::Status write;          // the writer's result, when the sources were sound
    int tables = 0;
    long rows = 0;

    bool ok() const { return problems.empty() && write.ok(); }
};

// The file that holds the source of a table: the table name with each '$' made '_' (no table
// name holds '_'), and ".tsv": "FCM$RetlLetter" -> "FCM_RetlLetter.tsv".
std::string sourceFileName(std::string_view table);

// Checks the sources and turns them into rows, in the catalogue's order of tables. Problems
// are appended to `problems`; the rows are only meaningful when none were added.
std::vector<qm::tps::TableRows> checkSources(const std::vector<Source>& sources,
                                             const Options& options,
                                             std::vector<Problem>& problems);

// Reads every *.tsv file of the folder as the source of the table whose file it is (see
// sourceFileName); a .tsv file that belongs to no table is a problem. Other files are ignored.
std::vector<Source> readSourceFolder(const std::filesystem::path& folder,
                                     std::vector<Problem>& problems);

// Checks the sources and, when they are sound, writes the whole file at output.
Outcome build(const std::vector<Source>& sources, const std::string& output,
              const Options& options = {});
Outcome buildFolder(const std::filesystem::path& folder, const std::string& output,
                    const Options& options = {});

}  // namespace qm::ratebuild
