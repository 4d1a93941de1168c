#include "platform/qtui/src/page_sizes.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/runtime/file_replace.hpp"

namespace qm::qtui::detail {

namespace {

// FNV-1a: the signature only tells tables apart, it guards nothing.
class Fingerprint {
  public:
    void add(std::string_view bytes) {
        for (const char c : bytes) {
            hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        }
        add('\0');
    }
    void add(char c) { hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL; }
    void add(int64_t n) { add(std::to_string(n)); }
    std::string text() const {
        char out[17];
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash_));
        return out;
    }

  private:
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

std::string signatureOf(const std::string& line) {
    return line.substr(0, line.find('\t'));
}

std::optional<PageHintMap> parse(const std::string& line) {
    PageHintMap pages;
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, field, '\t');  // the signature
    while (std::getline(fields, field, '\t')) {
        std::istringstream in(field);
        int64_t id = 0;
        int w = 0;
        int h = 0;
        int mw = 0;
        int mh = 0;
        std::string rest;
        if (!(in >> id >> w >> h >> mw >> mh) || (in >> rest) || id < 1 || w < 0 || h < 0 ||
            mw < 0 || mh < 0) {
            return std::nullopt;
        }
        pages[static_cast<win::ControlId>(id)] = {QSize(w, h), QSize(mw, mh)};
    }
    return pages;
}

std::string lineOf(const std::string& signature, const PageHintMap& pages) {
    std::string line = signature;
    for (const auto& [id, p] : pages) {
        line += '\t' + std::to_string(id) + ' ' + std::to_string(p.hint.width()) + ' ' +
                std::to_string(p.hint.height()) + ' ' + std::to_string(p.least.width()) + ' ' +
                std::to_string(p.least.height());
    }
    return line;
}

std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The user's own folder or file at path gets mode (when it is there at all); false when it is
// someone else's or cannot be changed.
bool keptPrivate(const std::string& path, mode_t mode) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return errno == ENOENT;
    }
    if (st.st_uid != ::geteuid() || S_ISLNK(st.st_mode)) {
        return false;
    }
    return (st.st_mode & 07777) == mode || ::chmod(path.c_str(), mode) == 0;
}

}  // namespace

std::string pageSignature(const win::Window& w, double du, double dv, const QString& style) {
    Fingerprint f;
    f.add(static_cast<int64_t>(w.count()));
    for (size_t i = 1; i <= w.count(); ++i) {
        const win::Control& c = w.control(static_cast<win::ControlId>(i));
        f.add(static_cast<int64_t>(c.kind));
        f.add(static_cast<int64_t>(c.parent));
        // A window in its narrow form has the same controls in other cells.
        for (const int n : {c.cell.row, c.cell.column, c.cell.rowSpan, c.cell.columnSpan}) {
            f.add(static_cast<int64_t>(n));
        }
        f.add(c.label);
        f.add(c.text);
        f.add(static_cast<int64_t>(c.hidden));
    }
    // The dialog units as the font measures them, to a thousandth of a pixel.
    f.add(static_cast<int64_t>(du * 1000 + 0.5));
    f.add(static_cast<int64_t>(dv * 1000 + 0.5));
    f.add(style.toStdString());
    return f.text();
}

std::optional<PageHintMap> PageSizeFile::find(const std::string& signature) const {
    const std::vector<std::string> lines = linesOf(path_);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (signatureOf(*it) == signature) {
            return parse(*it);
        }
    }
    return std::nullopt;
}

bool PageSizeFile::store(const std::string& signature, const PageHintMap& pages) const {
    std::vector<std::string> kept;
    for (const std::string& line : linesOf(path_)) {
        if (signatureOf(line) != signature && parse(line)) {
            kept.push_back(line);
        }
    }
    if (kept.size() >= kWindows) {
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(kWindows - 1));
    }
    kept.push_back(lineOf(signature, pages));
    std::string text;
    for (const std::string& line : kept) {
        text += line;
        text += '\n';
    }
    // The user's alone, as every folder and file the suite keeps for its user; replaced whole,
    // so that another program of the suite that reads or writes it meanwhile sees the old file
    // or the new one, never a mixture. Its content counts only while the programs run: a
    // crash loses nothing that the next opening does not make again.
    // A folder or file an older version made for everyone to read is made the user's again.
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    if (!folder.empty() && (!rt::makeFolders(folder) || !keptPrivate(folder, 0700))) {
        return false;
    }
    if (!keptPrivate(path_, 0600) || !rt::replaceFile(path_, text, 0600, rt::Flush::Later)) {
        return false;
    }
    return true;
}

}  // namespace qm::qtui::detail
