// Documents of many kinds, loaded by every path the library reads XML by and written back, then
// read by lxml beside their originals: what the library loads it writes as it was, and in a
// form another XML reader takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "markupstore/src/tool.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::markup {
namespace {

namespace fs = std::filesystem;
using testkit::TempFolder;

const fs::path kTests = QM_MARKUP_TESTS;

// The committed documents, each showing one way white space runs over lines.
std::vector<fs::path> fixtures() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kTests / "documents")) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Up to `most` XML documents of the machine's own, of a size a test reads at once, spread over
// all that are found (they are listed in order first, so that a run takes the same ones).
std::vector<fs::path> machineDocuments(const fs::path& root, size_t most) {
    static const std::set<std::string> kinds = {".xml", ".svg",  ".ui",     ".xsd", ".xsl",
                                                ".rng", ".page", ".policy", ".xslt"};
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, ec),
         end;
         it != end; it.increment(ec)) {
        if (ec) {
            break;
        }
        std::error_code sizeEc;
        if (it->is_regular_file(sizeEc) && kinds.contains(it->path().extension().string()) &&
            it->file_size(sizeEc) <= 128 * 1024 && !sizeEc) {
            found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    if (found.size() <= most) {
        return found;
    }
    std::vector<fs::path> spread;
    for (size_t i = 0; i < most; ++i) {
        spread.push_back(found[i * found.size() / most]);
    }
    return spread;
}

// The QMZ form of a file's text, in a file beside the written forms.
std::string qmzFormOf(const fs::path& source, const TempFolder& folder, size_t n) {
    const std::string path = folder.file("source" + std::to_string(n) + ".qmz");
    cXmlReader writer;
    const std::string text = testkit::readFile(source.string());
    return writer.CompressToQmz(path, text, false, nullptr, nullptr, 0) ? path : std::string();
}

struct Outcome {
    size_t loaded = 0;
    std::string refused;  // each document refused and why, a line each
    std::string pairs;    // original TAB written, a line each
};

// Each document loaded from its file, from its text and from its QMZ form: the three give one
// written form, which goes to a file for lxml.
Outcome loadAndWrite(const std::vector<fs::path>& documents, const TempFolder& folder) {
    Outcome out;
    for (size_t n = 0; n < documents.size(); ++n) {
        const fs::path& source = documents[n];
        cXmlTool fromFile;
        if (!fromFile.LoadXmlFile(source.string())) {
            // Refused whole, which loses nothing.
            out.refused += source.string() + ": " + fromFile.ErrMsg() + "\n";
            continue;
        }
        ++out.loaded;
        const std::string written = folder.file("written" + std::to_string(n) + ".xml");
        EXPECT_TRUE(fromFile.WriteXmlFile(written)) << source << ": " << fromFile.ErrMsg();
        const std::string form = fromFile.GetXmlForm().value_or("");
        cXmlTool fromText;
        EXPECT_TRUE(fromText.LoadXmlCString(testkit::readFile(source.string()))) << source;
        EXPECT_EQ(fromText.GetXmlForm().value_or(""), form) << source << " from its text";
        cXmlTool fromQmz;
        const std::string qmz = qmzFormOf(source, folder, n);
        EXPECT_TRUE(!qmz.empty() && fromQmz.LoadQmzFile(qmz)) << source << ": " << fromQmz.ErrMsg();
        EXPECT_EQ(fromQmz.GetXmlForm().value_or(""), form) << source << " from its QMZ form";
        out.pairs += source.string() + "\t" + written + "\n";
    }
    return out;
}

// What lxml finds different between each original and its written form; empty when nothing.
std::string secondReaderDifferences(const std::string& pairs, const TempFolder& folder) {
    const std::string list = folder.file("pairs.txt");
    testkit::writeFile(list, pairs);
    const std::string report =
        testkit::commandOutput("/usr/bin/python3 '" + (kTests / "same_documents.py").string() +
                               "' '" + list + "' 2>&1; echo \"exit $?\"");
    return report == "exit 0\n" ? std::string() : report;
}

TEST(RealDocuments, TheCommittedOnesAreWrittenAsTheyWere) {
    const TempFolder folder;
    const std::vector<fs::path> documents = fixtures();
    ASSERT_GE(documents.size(), 5U);
    const Outcome out = loadAndWrite(documents, folder);
    EXPECT_EQ(out.refused, "") << "every committed document loads";
    EXPECT_EQ(secondReaderDifferences(out.pairs, folder), "");
}

TEST(RealDocuments, TheMachinesOwnAreWrittenAsTheyWere) {
    const std::vector<fs::path> documents = machineDocuments("/usr/share", 400);
    if (documents.size() < 20) {
        GTEST_SKIP() << "too few XML documents under /usr/share";
    }
    const TempFolder folder;
    const Outcome out = loadAndWrite(documents, folder);
    // Most of them are plain data, which the library takes; a library that refused them all
    // would prove nothing here.
    EXPECT_GE(out.loaded * 2, documents.size()) << out.loaded << " of " << documents.size();
    EXPECT_EQ(secondReaderDifferences(out.pairs, folder), "");
}

}  // namespace
}  // namespace qm::markup
