/*
 * Keeps the countries as a keyed table in a file and edits them only in the user's own copy.
 * Adding, changing and erasing share one path: it makes the copy if there is none, opens it for
 * writing, finds the row by name where one is given, and then runs the caller's step on the table.
 * The store keeps no table between calls, only the two file paths and the texts of the last
 * outcome. The builder at the end makes such a file from plain text lines.
 */
#include "webtools/overseas/countries.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/runtime/file_replace.hpp"
#include "platform/tps/table.hpp"
#include "platform/tps/writer.hpp"

namespace qm::webtools::overseas {

namespace {

// The table within the file, as in "COU.TPS\!COU"; the last part must match the table name in
// countrySchema().
std::string address(const std::string& path) {
    return path + "\\!COU";
}

// The carriage return goes too: the builder splits at line feeds alone, so a CR LF line would
// otherwise end in a code of three characters.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    return s;
}

void fill(tps::Record& r, const Country& c) {
    // The record may still hold a fetched row, so it is emptied before the new values go in.
    r.clear();
    r.setString("COUNTRY", c.name);
    r.setString("CODE", c.code);
}

}  // namespace

const tps::TableSchema& countrySchema() {
    static const tps::TableSchema schema{
        .name = "COU",
        .prefix = "COU",
        .fields = {tps::str("COUNTRY", 100), tps::str("CODE", 2)},
        .key = {"COUNTRY"},
    };
    return schema;
}

// Looked up at each call, so the first edit turns later reads to the copy. A check that fails
// counts as no copy.
const std::string& CountriesStore::path() const {
    std::error_code ignored;
    return std::filesystem::exists(files_.own, ignored) ? files_.own : files_.shipped;
}

std::vector<Country> CountriesStore::list() {
    std::vector<Country> out;
    tps::Table t(countrySchema());
    const std::string file = path();
    if (!t.open(address(file))) {
        error_ = t.errorText();
        fault_ = tps::fileFaultOf(t.status(), file, countrySchema().name);
        return out;
    }
    t.setToStart();
    while (t.next()) {
        out.push_back({t.record().getString("COUNTRY"), t.record().getString("CODE")});
    }
    // next() is false both at the end of the rows and when a read fails; this code marks the plain
    // end.
    if (t.errorCode() != tps::kRecordNotAvailable) {
        error_ = t.errorText();
        fault_ = tps::fileFaultOf(t.status(), file);
        out.clear();  // never half a list
        return out;
    }
    error_.clear();
    // A table without rows is a fault but no error: errorText() is empty then, and only fault()
    // tells.
    fault_ = out.empty() ? "holds no countries" : "";
    return out;
}

bool CountriesStore::makeOwnCopy() {
    std::error_code e;
    if (std::filesystem::exists(files_.own, e)) {
        return true;
    }
    std::string list;
    if (rt::readWholeFile(files_.shipped, list) != rt::ReadResult::Ok) {
        error_ =
            "The list of countries " + files_.shipped + " cannot be read: " + std::strerror(errno);
        return false;
    }
    std::filesystem::create_directories(std::filesystem::path(files_.own).parent_path(), e);
    // e is tested rather than the call's result, which is also false when the folder exists
    // already. With e clear, the failure is replaceFile's and its reason is taken from errno.
    if (e || !rt::replaceFile(files_.own, list)) {
        error_ = "Your own list of countries cannot be made as " + files_.own + ": " +
                 (e ? e.message() : std::string(std::strerror(errno)));
        return false;
    }
    return true;
}

// act works on the table's current record and returns false on failure, leaving the reason in the
// table's error code. The own copy is made before anything else, so it remains even if a later
// step fails.
template <class F>
bool CountriesStore::write(std::string_view name, std::string_view written, F&& act) {
    if (!makeOwnCopy()) {
        return false;
    }
    tps::Table t(countrySchema());
    const auto failed = [&](const std::string& why) {
        error_ = "The list of countries " + files_.own + " was not changed: " + why;
        return false;
    };
    if (!t.open(address(files_.own), tps::Access::ReadWrite)) {
        return failed(t.errorText());
    }
    // The name is the key: with it set, fetch() brings in the row that act then rewrites or
    // erases. A new row has nothing to fetch.
    if (!name.empty()) {
        t.record().clear();
        t.record().setString("COUNTRY", name);
        if (!t.fetch()) {
            return failed(t.errorText());
        }
    }
    if (!act(t)) {
        if (t.errorCode() == tps::kDuplicateKey) {
            error_ = std::string(written) + " is already in the list of countries.";
            return false;
        }
        return failed(t.errorText());
    }
    error_.clear();
    return true;
}

bool CountriesStore::add(const Country& c) {
    return write("", c.name, [&](tps::Table& t) {
        fill(t.record(), c);
        return t.add();
    });
}

bool CountriesStore::change(std::string_view name, const Country& c) {
    if (c.name != name) {
        // The row moves to its new name only when no other row holds it: the old one is
        // taken away before the new one is added.
        const std::vector<Country> all = list();
        if (std::any_of(all.begin(), all.end(),
                        [&](const Country& x) { return x.name == c.name; })) {
            error_ = c.name + " is already in the list of countries.";
            return false;
        }
    }
    return write(name, c.name, [&](tps::Table& t) {
        // With the name unchanged the key is too, so the fetched row is rewritten in place and
        // only its code can differ.
        if (c.name == name) {
            fill(t.record(), c);
            return t.put();
        }
        // A new name is a new key: the row moves to it.
        if (!t.erase()) {
            return false;
        }
        fill(t.record(), c);
        return t.add();
    });
}

bool CountriesStore::erase(std::string_view name) {
    return write(name, name, [](tps::Table& t) { return t.erase(); });
}

bool buildCountriesFile(const std::string& path, std::string_view lines, std::string& error) {
    tps::FileBuilder b(path);
    b.addTable(countrySchema());
    tps::Record row(countrySchema());
    size_t at = 0;
    int lineNo = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        if (end == std::string_view::npos) {
            end = lines.size();
        }
        const std::string_view line = trim(lines.substr(at, end - at));
        // For a last line without a line feed, end is the size of the text, so this steps past it
        // and ends the loop.
        at = end + 1;
        // Skipped lines count as well, so the number in an error is the line's place in the text.
        ++lineNo;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const size_t bar = line.find('|');
        // The first bar divides the line: "Peru | PE" gives "Peru" and "PE", while "Peru|PE|x" is
        // refused because "PE|x" has four characters.
        if (bar == std::string_view::npos || trim(line.substr(bar + 1)).size() != 2) {
            error = "line " + std::to_string(lineNo) + ": not \"Name|CC\"";
            return false;
        }
        fill(row,
             {std::string(trim(line.substr(0, bar))), std::string(trim(line.substr(bar + 1)))});
        b.add(row);
    }
    if (!b.commit()) {
        error = b.status().text + " " + b.status().detail;
        return false;
    }
    return true;
}

}  // namespace qm::webtools::overseas
