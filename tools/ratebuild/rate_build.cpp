/*
 * Turns tab-separated text into typed records, table by table, and hands them to the TPS writer
 * only when the problem list is empty. A folder build first reads its files into Source values and
 * then joins the same path as a build from memory. Each source is matched to its catalogue table,
 * split into lines and cells, and stored cell by cell in a record of that table's schema. The
 * steps append to one shared problem list and mostly carry on after a fault, so one run reports
 * many faults. Lines and cells are views into the Source texts, which must stay alive and
 * unchanged during the checks.
 */
#include "tools/ratebuild/rate_build.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "tariffcore/catalog/rate_catalog.hpp"

namespace qm::ratebuild {
namespace {

using qm::tariff::RateTable;
using qm::tps::FieldType;
using qm::tps::Record;
using qm::tps::TableRows;

struct Line {
    int number;
    std::string_view text;
};

// Lines of a source without their line ends; a last line end does not open an empty line.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back({++number, line});
    }
    return lines;
}

// A line with n tabs gives n + 1 cells, and empty cells are kept: "1\t\t0.57" gives "1", "" and
// "0.57". An empty line gives one empty cell, so the result is never empty.
std::vector<std::string_view> splitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    for (;;) {
        const size_t tab = line.find('\t');
        cells.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return cells;
        }
        line = line.substr(tab + 1);
    }
}

std::string inQuotes(std::string_view v) {
    return "\"" + std::string(v) + "\"";
}

// Without a precision, to_chars gives the shortest text that reads back as the same double, so
// equal values give equal texts and different ones differ. It writes no closing zero, hence the
// length taken from r.ptr.
std::string realText(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// from_chars skips no blanks, takes no leading plus and ignores the locale. The end pointer must
// reach the end of the cell, so "313.5", where reading stops at the point, is refused and not cut
// to 313.
std::optional<std::int64_t> parseWhole(std::string_view v) {
    std::int64_t n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || r.ec != std::errc{} || r.ptr != v.data() + v.size()) {
        return std::nullopt;
    }
    return n;
}

// Reads with a decimal point whatever the locale is; "0,6" stops at the comma and is refused.
// from_chars also accepts "inf" and "nan", which is why the isfinite test is needed.
std::optional<double> parseReal(std::string_view v) {
    double d = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    if (v.empty() || r.ec != std::errc{} || r.ptr != v.data() + v.size() || !std::isfinite(d)) {
        return std::nullopt;
    }
    return d;
}

// Only blanks at the end go; leading and inner ones stay part of the text.
std::string_view clipped(std::string_view v) {
    while (!v.empty() && v.back() == ' ') {
        v.remove_suffix(1);
    }
    return v;
}

bool isKeyField(const RateTable& table, std::string_view name) {
    const auto& key = table.schema.key;
    return std::find(key.begin(), key.end(), name) != key.end();
}

// Where the columns of a source's header go in the record.
struct Header {
    // Indexed by column position, with the schema's field index as the value. A header that
    // readHeader returns holds no negative and no repeated index.
    std::vector<int> field_of_column;
};

// Checks the header line against the table; nullopt when the rows cannot be read with it.
std::optional<Header> readHeader(const RateTable& table, const Source& src,
                                 const std::vector<Line>& lines, const Options& options,
                                 std::vector<Problem>& problems) {
    const auto& schema = table.schema;
    if (lines.empty()) {
        problems.push_back({src.file, 0, "the header line is missing"});
        return std::nullopt;
    }
    // The list may already hold problems of other sources, so this header is judged by whether the
    // list grew, not by whether it is empty.
    const size_t before = problems.size();
    Header header;
    std::set<int> seen;
    for (std::string_view name : splitCells(lines.front().text)) {
        const int field = schema.fieldIndex(name);
        if (field < 0) {
            problems.push_back(
                {src.file, 1, "unknown column " + inQuotes(name) + " for table " + schema.name});
        } else if (!seen.insert(field).second) {
            problems.push_back({src.file, 1, "column " + inQuotes(name) + " is named twice"});
        }
        // Pushed even for an unknown column, where it is -1; that entry never reaches putCell
        // because the problem just added makes the function return nullopt.
        header.field_of_column.push_back(field);
    }
    // A missing key field is refused whatever the options say, since every row would then have the
    // same blank or zero in that part of its key. Other fields are demanded only with
    // every_column.
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        const auto& f = schema.fields[i];
        const bool in_key = isKeyField(table, f.name);
        if (seen.count(static_cast<int>(i)) == 0 && (in_key || options.every_column)) {
            problems.push_back(
                {src.file, 1,
                 (in_key ? "the key field " : "the field ") + inQuotes(f.name) + " has no column"});
        }
    }
    if (problems.size() != before) {
        return std::nullopt;
    }
    return header;
}

// Puts one cell into the record; an empty string when it fits, else the reason.
std::string putCell(const RateTable& table, int field, std::string_view cell, Record& row) {
    // The cast relies on readHeader having refused headers with unknown columns, so field is a
    // valid index here.
    const auto& f = table.schema.fields[static_cast<size_t>(field)];
    const std::string col = "column " + f.name + ": ";
    switch (f.type) {
        case FieldType::String: {
            // Trailing blanks are dropped before the width is measured, so 30 characters followed
            // by blanks still fit a field of width 30.
            const std::string_view text = clipped(cell);
            if (text.size() > static_cast<size_t>(f.width)) {
                return col + "text of " + std::to_string(text.size()) +
                       " characters is longer than the field's " + std::to_string(f.width);
            }
            // The field's name decides, so the check applies in every table that has this field.
            // It has two stages: the text must be a rate case at all, then one within this table's
            // own range. For a table from RATE026 to RATE028, RATE029 fails the first stage when
            // the last known case is RATE028, and RATE025 the second.
            if (f.name == qm::tariff::kRateCaseField) {
                const auto number = qm::tariff::rateCaseNumber(text);
                if (!number) {
                    return col + inQuotes(text) + " is no rate case (" +
                           qm::tariff::rateCaseId(qm::tariff::kFirstRateCase) + " to " +
                           qm::tariff::rateCaseId(qm::tariff::kLastRateCase) + ")";
                }
                if (!table.rate_cases.contains(*number)) {
                    return "rate case " + std::string(text) + " is outside the rate cases of " +
                           table.schema.name + " (" +
                           qm::tariff::rateCaseId(table.rate_cases.first) + " to " +
                           qm::tariff::rateCaseId(table.rate_cases.last) + ")";
                }
            }
            row.setString(field, text);
            return {};
        }
        case FieldType::Long:
        case FieldType::Short:
        case FieldType::Byte: {
            const auto n = parseWhole(cell);
            if (!n) {
                return col + inQuotes(cell) + " is not a whole number";
            }
            // The cell was read as 64 bits so that a value such as 2147483648 gets here and is
            // reported as not fitting, instead of being cut by the cast below. A Byte is unsigned,
            // 0 to 255.
            const std::int64_t lo = f.type == FieldType::Long    ? INT32_MIN
                                    : f.type == FieldType::Short ? INT16_MIN
                                                                 : 0;
            const std::int64_t hi = f.type == FieldType::Long    ? INT32_MAX
                                    : f.type == FieldType::Short ? INT16_MAX
                                                                 : UINT8_MAX;
            if (*n < lo || *n > hi) {
                return col + inQuotes(cell) + " does not fit the field";
            }
            row.setLong(field, static_cast<std::int32_t>(*n));
            return {};
        }
        case FieldType::Real: {
            const auto d = parseReal(cell);
            if (!d) {
                return col + inQuotes(cell) + " is not a number";
            }
            // Bounds are optional: a REAL field without them takes any finite number. A value such
            // as 1e300 parses well and is stopped only here.
            if (f.bounds && !f.bounds->contains(*d)) {
                return col + "price " + std::string(cell) + " is outside " +
                       realText(f.bounds->lowest) + " to " + realText(f.bounds->highest);
            }
            row.setReal(field, *d);
            return {};
        }
        // Leaves the switch for the refusal below it, as these kinds have no text form here.
        case FieldType::Blob:
        case FieldType::VarBlob:
            break;
    }
    return col + "a field of this kind cannot be given in a text source";
}

// The key of a row as text, exact for REAL keys, for the uniqueness check and its message.
std::string keyText(const RateTable& table, const Record& row) {
    // The values come from the filled record, not from the cells, so different spellings of one
    // value meet: weights "1" and "1.0" both give "RATE028, 1" after the rate case. Call it only
    // once every cell of the row was stored.
    std::string text;
    for (const auto& k : table.schema.key) {
        const int i = table.schema.fieldIndex(k);
        const auto type = table.schema.fields[static_cast<size_t>(i)].type;
        text += text.empty() ? "" : ", ";
        text += type == FieldType::String ? row.getString(i)
                : type == FieldType::Real ? realText(row.getReal(i))
                                          : std::to_string(row.getLong(i));
    }
    return text;
}

void readRows(const RateTable& table, const Source& src, const std::vector<Line>& lines,
              const Header& header, TableRows& out, std::vector<Problem>& problems) {
    // Lives for one source only, so keys are compared within a table and not across tables.
    std::map<std::string, int> first_line_of_key;
    for (size_t l = 1; l < lines.size(); ++l) {
        const Line& line = lines[l];
        if (line.text.empty()) {
            problems.push_back({src.file, line.number, "empty line"});
            continue;
        }
        const auto cells = splitCells(line.text);
        // Must come before the cell loop, which uses the same index for cells and header columns.
        if (cells.size() != header.field_of_column.size()) {
            problems.push_back({src.file, line.number,
                                std::to_string(cells.size()) + " cells where the header names " +
                                    std::to_string(header.field_of_column.size()) + " columns"});
            continue;
        }
        // A new record for each row, so a field without a column keeps its initial value and
        // nothing carries over from the row before.
        Record row(table.schema);
        bool sound = true;
        for (size_t c = 0; c < cells.size(); ++c) {
            // The loop goes on after a bad cell, so each bad cell of a row is listed.
            const std::string reason = putCell(table, header.field_of_column[c], cells[c], row);
            if (!reason.empty()) {
                problems.push_back({src.file, line.number, reason});
                sound = false;
            }
        }
        // A row with a bad cell is dropped before its key is noted, so a later row with the same
        // key is not called a duplicate of it.
        if (!sound) {
            continue;
        }
        const std::string key = keyText(table, row);
        // emplace leaves an existing entry alone, so a third row with the same key also names the
        // first line and not the second.
        const auto [it, fresh] = first_line_of_key.emplace(key, line.number);
        if (!fresh) {
            problems.push_back(
                {src.file, line.number,
                 "duplicate key (" + key + "), first given on line " + std::to_string(it->second)});
            continue;
        }
        out.rows.push_back(std::move(row));
    }
}

}  // namespace

std::string describe(const Problem& p) {
    return p.file + (p.line > 0 ? ":" + std::to_string(p.line) : std::string{}) + ": " + p.reason;
}

std::string sourceFileName(std::string_view table) {
    std::string name(table);
    std::replace(name.begin(), name.end(), '$', '_');
    return name + ".tsv";
}

// Works in two passes: the first gives each source to its table, the second walks the catalogue
// and checks the contents. Problems with table names and second sources therefore come before
// those of headers and rows, whatever the order of the sources.
std::vector<TableRows> checkSources(const std::vector<Source>& sources, const Options& options,
                                    std::vector<Problem>& problems) {
    const auto& tables = qm::tariff::rateTables();
    // One slot per catalogue table, at the same index. The pointers refer to elements of the
    // caller's vector.
    std::vector<const Source*> source_of(tables.size(), nullptr);
    for (const Source& src : sources) {
        const RateTable* table = qm::tariff::findRateTableEntry(src.table);
        if (table == nullptr) {
            problems.push_back(
                {src.file, 0, "no table of the rate data file is named " + inQuotes(src.table)});
            continue;
        }
        // The pointer difference is an index only because findRateTableEntry points into the same
        // contiguous list that rateTables() returns.
        const auto index = static_cast<size_t>(table - tables.data());
        if (source_of[index] != nullptr) {
            problems.push_back({src.file, 0,
                                "a second source for table " + src.table + " (the first is " +
                                    source_of[index]->file + ")"});
            continue;
        }
        source_of[index] = &src;
    }

    std::vector<TableRows> out;
    for (size_t i = 0; i < tables.size(); ++i) {
        const RateTable& table = tables[i];
        const Source* src = source_of[i];
        if (src == nullptr) {
            if (options.every_table) {
                // There is no file to name, so the problem carries the name a folder build would
                // look for.
                problems.push_back({sourceFileName(table.schema.name), 0,
                                    "no source for table " + table.schema.name});
            }
            continue;
        }
        const auto lines = splitLines(src->text);
        const auto header = readHeader(table, *src, lines, options, problems);
        TableRows rows{table.schema, {}};
        if (header) {
            readRows(table, *src, lines, *header, rows, problems);
            // Counts lines, not stored rows: a source whose rows were all refused has its own
            // problems already. A source without any line fails in readHeader instead.
            if (options.rows_required && lines.size() == 1) {
                problems.push_back({src->file, 0, "the table has a header but no rows"});
            }
        }
        // Added even when the header was refused, with no rows, so the result alone does not tell
        // whether the source was sound.
        out.push_back(std::move(rows));
    }
    return out;
}

namespace {

// The text of one source file; nullopt with the reason for anything but a regular file of at
// most kLargestSourceBytes (a link is followed, so a link to a device is refused too).
std::optional<std::string> readSource(const std::filesystem::path& path, std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        why = ec ? "cannot read the file: " + ec.message() : "not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        why = "cannot read the file";
        return std::nullopt;
    }
    // Read in pieces up to one past the limit, so that a file that grows while it is read (or
    // a device behind a link) is caught too.
    std::string text;
    char piece[1 << 16];
    // The test is on gcount and not on the stream, because the last, short read sets the fail
    // state and still delivers bytes. The next read then delivers none and ends the loop. The text
    // can pass the limit by at most one piece.
    while (text.size() <= kLargestSourceBytes && in.read(piece, sizeof piece).gcount() > 0) {
        text.append(piece, static_cast<size_t>(in.gcount()));
    }
    // Reaching the end also sets the fail state, so only bad() tells a real read error from a
    // normal end.
    if (in.bad()) {
        why = "cannot read the file";
        return std::nullopt;
    }
    if (text.size() > kLargestSourceBytes) {
        why = "larger than the " + std::to_string(kLargestSourceBytes / (1024 * 1024)) +
              " MiB a source may hold";
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::vector<Source> readSourceFolder(const std::filesystem::path& folder,
                                     std::vector<Problem>& problems) {
    // Built from the catalogue's names rather than by turning '_' back into '$', so a file is
    // accepted only when its whole name matches a table.
    std::map<std::string, std::string> table_of_file;
    for (const auto& t : qm::tariff::rateTables()) {
        table_of_file.emplace(sourceFileName(t.schema.name), t.schema.name);
    }
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // When the folder cannot be opened the iterator starts at its end, the loop does not run, and
    // ec is tested after it.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".tsv") {
            files.push_back(entry.path());
        }
    }
    if (ec) {
        problems.push_back({folder.string(), 0, "cannot read the folder: " + ec.message()});
        return {};
    }
    // The directory gives its entries in no fixed order; sorting makes the order of the problems
    // repeatable.
    std::sort(files.begin(), files.end());

    std::vector<Source> sources;
    for (const auto& path : files) {
        const auto table = table_of_file.find(path.filename().string());
        if (table == table_of_file.end()) {
            problems.push_back({path.string(), 0, "the file belongs to no table"});
            continue;
        }
        std::string why;
        std::optional<std::string> text = readSource(path, why);
        if (!text) {
            problems.push_back({path.string(), 0, why});
            continue;
        }
        sources.push_back({table->second, path.string(), std::move(*text)});
    }
    return sources;
}

namespace {

// Writes only when neither the earlier steps nor the checks found anything wrong.
Outcome checkAndWrite(const std::vector<Source>& sources, const std::string& output,
                      const Options& options, std::vector<Problem> problems) {
    Outcome outcome;
    // Runs even when reading the folder found problems, so faults in the readable files are listed
    // in the same run. With every_table on, a file that could not be read is then also reported as
    // a table without a source.
    const auto tables = checkSources(sources, options, problems);
    outcome.problems = std::move(problems);
    if (!outcome.problems.empty()) {
        return outcome;
    }
    outcome.write = qm::tps::writeFile(output, tables);
    // The counts stay 0 unless the file was written. A table with a header only counts as a table
    // with no rows.
    if (outcome.write.ok()) {
        outcome.tables = static_cast<int>(tables.size());
        for (const auto& t : tables) {
            outcome.rows += static_cast<long>(t.rows.size());
        }
    }
    return outcome;
}

}  // namespace

Outcome build(const std::vector<Source>& sources, const std::string& output,
              const Options& options) {
    return checkAndWrite(sources, output, options, {});
}

Outcome buildFolder(const std::filesystem::path& folder, const std::string& output,
                    const Options& options) {
    std::vector<Problem> problems;
    // Must be complete before the list is moved into checkAndWrite, since it appends to that list.
    const auto sources = readSourceFolder(folder, problems);
    return checkAndWrite(sources, output, options, std::move(problems));
}

}  // namespace qm::ratebuild
