#include "packaging/tests/document_paths.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <regex>
#include <sstream>
#include <utility>

namespace qm::installtest {

namespace fs = std::filesystem;

namespace {

// The folders the programs keep things in, for one user, and the program folder.
enum class Keeper { Settings, Private, Shelf, ProductData, Documents, Runtime, ProgramFolder };

struct KnownFile {
    const char* name;
    std::initializer_list<Keeper> keptIn;
};

// The files the documents name by name, and where the programs keep each.
const KnownFile kKnownFiles[] = {
    {"CustInfo.Tps", {Keeper::Shelf}},
    {"CustInfoSaved003.Tps", {Keeper::Shelf}},
    {"QmkModules.Tps", {Keeper::Shelf}},
    {"VersionControl.Qmz", {Keeper::Shelf}},
    {"Steelyard.Ini", {Keeper::Private}},
    {"COU.TPS", {Keeper::ProgramFolder, Keeper::Private}},  // the shipped list, the user's copy
    {"ConciergeStatistics.Ini", {Keeper::ProductData}},
    {"AlmanacStatistics.Ini", {Keeper::ProductData}},
    {"Concierge.Htm", {Keeper::ProductData}},
    {"Almanac.Htm", {Keeper::ProductData}},
    {"CoreData707.ini", {Keeper::Settings}},
    {"TariffCore.ini", {Keeper::Settings}},
    {"MessageHub.ini", {Keeper::Settings}},
    {"OverseasDeskSys.INI", {Keeper::Settings}},
    {"Annex.INI", {Keeper::Settings}},
    {"Registry.ini", {Keeper::Settings}},
    {"QMKInstall.Ini", {Keeper::Settings, Keeper::ProgramFolder}},
    {"Schedula.Tps", {Keeper::ProgramFolder}},
    {"ZoneChart.tps", {Keeper::ProgramFolder}},
    {"ZcExceptions.txt", {Keeper::ProgramFolder}},
    {"UsersGuide.html", {Keeper::ProgramFolder}},
};

const KnownFile* knownFile(const std::string& name) {
    for (const KnownFile& f : kKnownFiles) {
        if (name == f.name) {
            return &f;
        }
    }
    return nullptr;
}

bool keptIn(const KnownFile& f, Keeper k) {
    return std::find(f.keptIn.begin(), f.keptIn.end(), k) != f.keptIn.end();
}

std::vector<std::pair<Keeper, std::string>> userFolders(const Installation& at) {
    const UserFolders& u = at.user;
    return {{Keeper::Settings, u.settings},
            {Keeper::Private, u.privateFolder},
            {Keeper::Shelf, u.shelf},
            {Keeper::ProductData, u.productData},
            {Keeper::Documents, u.documents},
            {Keeper::Runtime, u.runtime},
            {Keeper::ProgramFolder, (at.prefix / "lib/quillmark").string()}};
}

std::string folderName(Keeper k, const Installation& at) {
    for (const auto& [keeper, folder] : userFolders(at)) {
        if (keeper == k) {
            return folder;
        }
    }
    return {};
}

std::string withoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') {
        p.pop_back();
    }
    return p;
}

bool startsWith(const std::string& s, const std::string& head) {
    return s.rfind(head, 0) == 0;
}

std::string firstComponent(const std::string& p) {
    return p.substr(0, p.find('/'));
}

// The word without the quotes, brackets and punctuation that surround it in the text.
std::string trimmed(const std::string& word) {
    const std::string lead = "(\"'`[";
    const std::string trail = ")\"'`],;:.";
    size_t a = 0;
    size_t b = word.size();
    while (a < b && lead.find(word[a]) != std::string::npos) {
        ++a;
    }
    while (b > a && trail.find(word[b - 1]) != std::string::npos) {
        --b;
    }
    return word.substr(a, b - a);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(trimmed(w));
    }
    return out;
}

// The paths among the words of a piece of text: a setting's value counts as its path
// ("PrivateDir=%UserData%/Private"); addresses and options do not.
std::vector<std::string> pathsIn(const std::string& text) {
    std::vector<std::string> out;
    for (std::string w : words(text)) {
        if (const size_t eq = w.rfind('='); eq != std::string::npos) {
            w = trimmed(w.substr(eq + 1));
        }
        if (w.find('/') == std::string::npos || w.find("://") != std::string::npos ||
            w.front() == '-' || w.front() == '<') {
            continue;
        }
        out.push_back(w);
    }
    return out;
}

// The texts between each open and close mark, with where each starts.
std::vector<std::pair<size_t, std::string>> spans(const std::string& text, const std::string& open,
                                                  const std::string& close) {
    std::vector<std::pair<size_t, std::string>> out;
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        const size_t begin = at + open.size();
        const size_t end = text.find(close, begin);
        if (end == std::string::npos) {
            break;
        }
        out.emplace_back(begin, text.substr(begin, end - begin));
        at = end + close.size();
    }
    return out;
}

void addPaths(std::vector<NamedPath>& out, const std::string& text, const std::string& document,
              const std::string& context, bool aboutAFolder) {
    for (const std::string& p : pathsIn(text)) {
        out.push_back({p, document, context, aboutAFolder});
    }
}

// A path of the user's written as the documents write them ("~/...", "$XDG_DATA_HOME/...",
// "%UserData%/...", "Private/..."), in full; nothing when it is none.
std::optional<std::string> userPath(const std::string& p, const Installation& at) {
    const std::string& home = at.user.home;
    const std::string data = home + "/.local/share/quillmark";
    const std::pair<std::string, std::string> roots[] = {
        {"~", home},
        {"$HOME", home},
        {"$XDG_CONFIG_HOME", home + "/.config"},
        {"$XDG_DATA_HOME", home + "/.local/share"},
        {"$XDG_CACHE_HOME", home + "/.cache"},
        {"%UserData%", data},
        {"$XDG_RUNTIME_DIR", fs::path(at.user.runtime).parent_path().string()},
        {"Private", data + "/Private"},
        {"Data", data + "/Data"},
    };
    const std::string head = firstComponent(p);
    for (const auto& [written, full] : roots) {
        if (head == written) {
            return withoutTrailingSlash(full + p.substr(head.size()));
        }
    }
    return std::nullopt;
}

// Which folder of the user's the path is, or lies in (the deepest), with the rest of it.
std::optional<std::pair<Keeper, std::string>> placeOf(const std::string& full,
                                                      const Installation& at) {
    std::optional<std::pair<Keeper, std::string>> best;
    size_t bestLength = 0;
    for (const auto& [keeper, folder] : userFolders(at)) {
        if (folder.empty()) {
            continue;
        }
        if (full == folder) {
            return std::make_pair(keeper, std::string());
        }
        if (startsWith(full, folder + "/") && folder.size() > bestLength) {
            best = std::make_pair(keeper, full.substr(folder.size() + 1));
            bestLength = folder.size();
        }
    }
    return best;
}

std::string userPathFault(const std::string& written, const std::string& full,
                          const Installation& at) {
    // The desktop's own file that names the documents folder, the runtime folder a program
    // takes when the shared one is refused, and the windows' page sizes the programs keep.
    const std::string& home = at.user.home;
    if (full == home + "/.config/user-dirs.dirs" ||
        full == home + "/.cache/quillmark/runtime-<host>" ||
        full == home + "/.cache/quillmark/page-sizes") {
        return {};
    }
    const auto place = placeOf(full, at);
    if (!place || place->first == Keeper::ProgramFolder) {
        return written + " (" + full + ") is no folder that the programs keep things in";
    }
    const auto& [keeper, rest] = *place;
    if (rest.empty()) {
        return {};
    }
    const KnownFile* known = knownFile(rest);
    if (known == nullptr) {
        return written + ": " + rest + " in " + folderName(keeper, at) +
               " is not among the files the check knows where the programs keep (add it to "
               "kKnownFiles with its folder)";
    }
    if (!keptIn(*known, keeper)) {
        return written + ": the programs do not keep " + rest + " in " + folderName(keeper, at) +
               " but in " + folderName(*known->keptIn.begin(), at);
    }
    return {};
}

}  // namespace

std::vector<NamedPath> pathsInMarkdown(const std::string& text, const std::string& document) {
    std::vector<NamedPath> out;
    std::vector<std::string> paragraph;
    const auto flush = [&] {
        std::string joined;
        for (const std::string& line : paragraph) {
            if (line.rfind('|', 0) == 0) {
                // A table row: the paths of its last cell are where the row says it is.
                const size_t where = line.rfind('|', line.size() >= 2 ? line.size() - 2 : 0);
                for (const auto& [at, code] : spans(line, "`", "`")) {
                    addPaths(out, code, document, line, at > where);
                }
            } else {
                joined += line + "\n";
            }
        }
        for (const auto& [at, code] : spans(joined, "`", "`")) {
            addPaths(out, code, document, joined, false);
        }
        paragraph.clear();
    };
    std::istringstream in(text);
    bool fenced = false;
    for (std::string line; std::getline(in, line);) {
        // Blocks of commands to type are no statements of where things are.
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            continue;
        }
        if (fenced) {
            continue;
        }
        if (line.empty()) {
            flush();
        } else {
            paragraph.push_back(line);
        }
    }
    flush();
    return out;
}

std::vector<NamedPath> pathsInHtml(const std::string& text, const std::string& document) {
    std::vector<NamedPath> out;
    for (const auto& span : spans(text, "<code>", "</code>")) {
        const size_t at = span.first;
        const std::string& code = span.second;
        // Its row, where the last cell says where things are; otherwise its paragraph or item.
        const size_t row = text.rfind("<tr>", at);
        const size_t lastRowEnd = text.rfind("</tr>", at);
        if (row != std::string::npos && (lastRowEnd == std::string::npos || lastRowEnd < row)) {
            const size_t rowEnd = text.find("</tr>", at);
            addPaths(out, code, document, text.substr(row, rowEnd - row),
                     at > text.rfind("<td>", rowEnd));
            continue;
        }
        const auto before = [&](const char* mark) {
            const size_t found = text.rfind(mark, at);
            return found == std::string::npos ? size_t{0} : found;
        };
        const size_t from = std::max(before("<p>"), before("<li>"));
        const size_t to = std::min(text.find("</p>", at), text.find("</li>", at));
        addPaths(out, code, document, text.substr(from, to - from), false);
    }
    return out;
}

std::vector<NamedPath> pathsInManPage(const std::string& text, const std::string& document) {
    // The page's text without its fonts and escapes.
    std::string plain = text;
    for (const auto& [escape, meant] : {std::pair<std::string, std::string>{"\\-", "-"},
                                        {"\\fI", ""},
                                        {"\\fR", ""},
                                        {"\\fB", ""},
                                        {"\\fP", ""},
                                        {"\\(dq", "\""},
                                        {"\\ ", " "}}) {
        for (size_t at = plain.find(escape); at != std::string::npos;
             at = plain.find(escape, at + meant.size())) {
            plain.replace(at, escape.size(), meant);
        }
    }
    // Items (.TP, then the tag line, then what it says) and the paragraphs between them.
    std::vector<NamedPath> out;
    std::vector<std::string> block;
    const auto flush = [&] {
        std::string context;
        for (const std::string& line : block) {
            context += line + "\n";
        }
        const bool item = !block.empty() && block.front() == ".TP";
        for (size_t i = 0; i < block.size(); ++i) {
            std::string line = block[i];
            if (line.rfind('.', 0) == 0) {
                const size_t space = line.find(' ');
                line = space == std::string::npos ? "" : line.substr(space + 1);
            }
            addPaths(out, line, document, context, item && i == 1);
        }
        block.clear();
    };
    std::istringstream in(plain);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".\\\"", 0) == 0) {
            continue;
        }
        if (line == ".TP" || line.rfind(".SH", 0) == 0 || line.rfind(".SS", 0) == 0) {
            flush();
        }
        block.push_back(line);
    }
    flush();
    return out;
}

std::string pathFault(const NamedPath& named, const Installation& at) {
    const std::string p = withoutTrailingSlash(named.path);
    // The system's own paths the documents name: the serial and pseudo-terminal devices, the
    // shared-memory folder, the runtime folder without XDG_RUNTIME_DIR, and examples of a
    // prefix and of an administrator's folders; what only looks like a path: the programs'
    // argument /debug, a date's picture, and paths on the web servers.
    static const std::regex kSystem(
        R"(^(/dev/(tty(S|USB|ACM)([0-9]+|\*|\(n-1)|pts/\*|shm)|/tmp|/tmp/quillmark-<uid>|/usr/local|/srv/quillmark|/etc/udev/rules\.d)$)"
        R"(|^(/debug|mm/dd/yyyy|/postalexplorer|/MessageHub/Soap)$)"
        // the package file that the user installed from, in the folder he is in
        R"(|^\./quillmark_[0-9.]+_[a-z0-9]+\.deb$)");
    if (std::regex_match(p, kSystem)) {
        return {};
    }
    if (const auto full = userPath(p, at)) {
        return userPathFault(named.path, *full, at);
    }
    const auto installed = [&](const fs::path& under) -> std::string {
        return fs::exists(fs::symlink_status(at.prefix / under))
                   ? std::string()
                   : named.path + " is not installed (no " + (at.prefix / under).string() + ")";
    };
    // The prefix of the package and the default one of cmake --install.
    if (startsWith(p, "/usr/local/")) {
        return installed(p.substr(11));
    }
    if (startsWith(p, "/usr/")) {
        return installed(p.substr(5));
    }
    if (startsWith(p, "/etc/")) {
        return installed(p.substr(1));
    }
    if (startsWith(p, "PREFIX/")) {
        return installed(p.substr(7));
    }
    const std::string head = firstComponent(p);
    if (head == "lib" || head == "share" || head == "bin" || head == "etc") {
        return installed(p);  // "under the installation's prefix"
    }
    if (startsWith(p, "build/bin/")) {
        const std::string name = p.substr(10);
        if (!fs::exists(at.build / "bin" / name)) {
            return named.path + ": the build makes no " + name;
        }
        if (!fs::exists(at.prefix / "lib/quillmark" / name) &&
            named.context.find("the package does not hold it") == std::string::npos) {
            return named.path +
                   " is a file of the build that the package does not hold, and "
                   "the text does not say so (\"the package does not hold it\")";
        }
        return {};
    }
    if (head == "build" || startsWith(head, "build-")) {
        return {};  // the folders of the builds and what their tests leave there
    }
    if (head == "Reference") {
        return {};  // manuals the user installs; the package holds none
    }
    if (fs::exists(at.source / p)) {
        return {};
    }
    // A folder of a module, named in the module's row or paragraph ("`tariffcore/` ... its
    // engine's parts under `src/`").
    for (const std::string& other : pathsIn(named.context)) {
        const std::string base = withoutTrailingSlash(other);
        if (base != p && fs::is_directory(at.source / base) && fs::exists(at.source / base / p)) {
            return {};
        }
    }
    return named.path +
           " is neither installed, nor a folder of the user's, nor of the build or the source";
}

std::string rowFault(const std::vector<NamedPath>& row, const Installation& at) {
    std::optional<Keeper> about;
    for (const NamedPath& named : row) {
        const auto full =
            named.aboutAFolder ? userPath(withoutTrailingSlash(named.path), at) : std::nullopt;
        const auto place = full ? placeOf(*full, at) : std::nullopt;
        if (!place || !place->second.empty()) {
            continue;
        }
        if (about && *about != place->first) {
            return "the row names two folders for one thing: " + folderName(*about, at) + " and " +
                   named.path + " (" + *full + ")";
        }
        about = place->first;
    }
    if (!about || row.empty()) {
        return {};
    }
    // The files it names by name lie there.
    std::string text = row.front().context;
    text = std::regex_replace(text, std::regex("<[^>]*>"), " ");
    for (const std::string& word : words(text)) {
        const KnownFile* known = knownFile(word);
        if (known != nullptr && !keptIn(*known, *about)) {
            return "says " + word + " lies in " + folderName(*about, at) +
                   ", where the programs keep it in " + folderName(*known->keptIn.begin(), at);
        }
    }
    return {};
}

std::vector<std::string> knownProgramFilesMissing(const fs::path& programFolder) {
    std::vector<std::string> missing;
    for (const KnownFile& f : kKnownFiles) {
        if (keptIn(f, Keeper::ProgramFolder) && !fs::is_regular_file(programFolder / f.name)) {
            missing.emplace_back(f.name);
        }
    }
    return missing;
}

}  // namespace qm::installtest
