// Random and mutated documents and forms: the library must neither crash nor hang on any of
// them, and whatever it accepts it writes in a form that reads back to the same text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/gstring.hpp"
#include "markupstore/markupstore.h"
#include "markupstore/src/scanner.hpp"
#include "markupstore/src/tool.hpp"

namespace qm::markup {
namespace {

// With five seeds this makes 10000 inputs for each test. Fixed seeds bring the same inputs back
// when the same build runs again.
constexpr int kInputsPerSeed = 2000;
constexpr uint32_t kSeeds[] = {1, 2, 3, 4, 5};

const std::vector<std::string> kSeedsXml = {
    "<?xml version=\"1.0\"?>\n<Doc a='1'>\n  <A>1</A>\n  <B k=\"v\"><C/></B>\n</Doc>\n",
    "<R>\n<!-- c -->\n<QMK-IDENT:Envelope><x>1</x></QMK-IDENT:Envelope>\n<e x='1'/>\n</R>",
    "<QMK-WRAP:Envelope><QMK-WRAP:Body><d>v</d></QMK-WRAP:Body></QMK-WRAP:Envelope>",
    "<a>\r\n\t<b>t\tail</b>\r\n<c >x</c>\n</a>",
};

// Mostly markup characters, so that random text often forms pieces of tags, quotes and comments.
constexpr std::string_view kAlphabet = "<>/!-= \"'\t\r\n\\?a1Q:";

class Mutator {
  public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    // Takes the text by value, so the seed documents stay intact. One to four steps are applied.
    std::string mutate(std::string s) {
        const int steps = 1 + static_cast<int>(below(4));
        for (int i = 0; i < steps; ++i) {
            step(s);
        }
        return s;
    }

    std::string randomText() {
        // The length runs from 0 to 199, so empty text is among the inputs.
        std::string s(below(200), ' ');
        for (auto& c : s) {
            c = kAlphabet[below(kAlphabet.size())];
        }
        return s;
    }

    // Gives 0 to n - 1. The test for zero avoids a division by zero.
    size_t below(size_t n) { return n == 0 ? 0 : rng_() % n; }

  private:
    void step(std::string& s) {
        // May equal the size, which insert and erase accept as the end of the text; anything
        // larger would make them throw.
        const size_t at = below(s.size() + 1);
        switch (below(6)) {
            case 0:
                if (!s.empty()) {
                    // Flips a single bit, which can also produce control characters and bytes
                    // outside ASCII.
                    s[below(s.size())] ^= static_cast<char>(1 << below(8));
                }
                break;
            case 1:
                s.insert(at, 1, kAlphabet[below(kAlphabet.size())]);
                break;
            case 2:
                s.erase(at, below(8));
                break;
            case 3:
                // Repeats up to 15 characters of the text at another place. substr makes a copy,
                // so inserting into the same string is fine.
                s.insert(at, s.substr(below(s.size() + 1), below(16)));
                break;
            case 4:
                // Cuts the text at a random length, possibly to nothing, but does not make it
                // longer.
                s.resize(below(s.size() + 1));
                break;
            default:
                if (!s.empty()) {
                    s[below(s.size())] = kAlphabet[below(kAlphabet.size())];
                }
                break;
        }
    }

    std::mt19937 rng_;
};

std::string written(cXmlTool& tool) {
    // A failed write becomes a visible text in the comparison instead of an access to an empty
    // optional.
    return tool.GetXmlForm().value_or("<failed>");
}

// What one loaded document must satisfy: its written form reads back to the same form.
void checkAccepted(cXmlTool& tool, const std::string& input) {
    // The comparison starts from the first written form, not from the input, because writing
    // changes the notation: <C/> comes out as <C></C>.
    const std::string out = written(tool);
    EXPECT_EQ(tool.OutputSize(false), static_cast<int64_t>(out.size()));
    cXmlTool again;
    ASSERT_TRUE(again.LoadXmlCString(out))
        << "input: " << input << "\nwritten: " << out << "\nerror: " << again.ErrMsg();
    EXPECT_EQ(written(again), out) << input;
}

TEST(Fuzz, MutatedXmlNeverBreaksTheLoader) {
    int accepted = 0;
    for (uint32_t seed : kSeeds) {
        Mutator m(seed);
        for (int i = 0; i < kInputsPerSeed; ++i) {
            // Every fifth input is random text, 400 of the 2000 for each seed; the others are
            // mutated seed documents.
            const std::string input =
                i % 5 == 0 ? m.randomText() : m.mutate(kSeedsXml[m.below(kSeedsXml.size())]);
            cXmlTool tool;
            if (tool.LoadXmlCString(input)) {
                ++accepted;
                checkAccepted(tool, input);
            } else {
                // A refused load must give a reason and leave the tool empty.
                EXPECT_NE(tool.ErrNo(), 0) << input;
                EXPECT_EQ(tool.Status(), kStatusEmpty);
            }
        }
    }
    // More than 200 of the 10000 inputs must load. Without this bound the test would still pass if
    // everything were refused.
    EXPECT_GT(accepted, kInputsPerSeed / 10) << "the mutations still reach the tree builder";
}

TEST(Fuzz, MutatedQmzFormsAreReadOrRefused) {
    std::vector<std::string> forms;
    for (const auto& xml : kSeedsXml) {
        cXmlTool tool;
        ASSERT_TRUE(tool.LoadXmlCString(xml));
        forms.push_back(*tool.GetQmzForm());
    }
    int accepted = 0;
    for (uint32_t seed : kSeeds) {
        Mutator m(seed);
        for (int i = 0; i < kInputsPerSeed; ++i) {
            const std::string form = m.mutate(forms[m.below(forms.size())]);
            cXmlTool tool;
            // The size is passed along because a mutated form can contain zero bytes.
            if (tool.LoadQmzCString(form.data(), static_cast<int32_t>(form.size()))) {
                ++accepted;
                checkAccepted(tool, form);
            } else {
                EXPECT_NE(tool.ErrNo(), 0);
            }
        }
    }
    EXPECT_GT(accepted, 0) << "mutations that miss the form's checks are read";
}

TEST(Fuzz, MutatedQmxFormsAreReadOrRefused) {
    std::vector<std::string> forms;
    for (const auto& xml : kSeedsXml) {
        common::cGString in, form;
        in.AllocateLoad(xml.data(), static_cast<int32_t>(xml.size()), 3);
        ASSERT_EQ(QMXFORM_COMPRESSSTRING(&in, &form), 1);
        // Built from pointer and size, so a zero byte in the form does not end the copy.
        forms.emplace_back(form.StringPtr(), static_cast<size_t>(form.StringSize()));
    }
    for (uint32_t seed : kSeeds) {
        Mutator m(seed);
        for (int i = 0; i < kInputsPerSeed; ++i) {
            const std::string mutated = m.mutate(forms[m.below(forms.size())]);
            common::cGString damaged, back;
            damaged.AllocateLoad(mutated.data(), static_cast<int32_t>(mutated.size()), 3);
            // A refused form must leave no output behind. For an accepted one nothing is compared,
            // since damage may have changed the text.
            if (QMXFORM_DECOMPRESS(&damaged, &back) == 0) {
                EXPECT_EQ(back.StringSize(), 0);
            }
        }
    }
}

TEST(Fuzz, ScannerSpansAnywhere) {
    for (uint32_t seed : kSeeds) {
        Mutator m(seed);
        for (int i = 0; i < kInputsPerSeed; ++i) {
            const std::string text = m.mutate(kSeedsXml[m.below(kSeedsXml.size())]);
            const auto n = static_cast<int32_t>(text.size());
            ContentScan scan;
            scan.XMLSTR = text;
            // Both bounds run from 0 to size + 1, one step outside the valid positions at each
            // end, and the begin may lie behind the end. The scanner has to cope with all of
            // these.
            scan.INX_B = static_cast<int32_t>(m.below(text.size() + 2));
            scan.INX_E = static_cast<int32_t>(m.below(text.size() + 2));
            if (cXmlScanner::FindElement(scan) && scan.IDENTCODE == kScanElement) {
                EXPECT_LE(scan.STARTTAG_E, n);
                EXPECT_LE(scan.CONT_E, n);
                // The remainder may end one position past the text; the tag and content ends may
                // not.
                EXPECT_LE(scan.REM_E, n + 1);
            }
            TagIdent tag;
            // Starts anywhere, including at the very end, where the piece is empty.
            cXmlScanner::IdentifyTag(text.substr(m.below(text.size() + 1)), tag);
            cXmlScanner attributes;
            // The answer is not looked at: the call only has to return.
            attributes.ValidAttribList(text);
        }
    }
}

}  // namespace
}  // namespace qm::markup
