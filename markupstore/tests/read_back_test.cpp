// Whatever a tool loads, it writes in a form that reads back as the same document, or it
// refuses it at load with an error; and no text, however built, keeps a load from ending.
// The documents that broke this are kept as files in reproducers/ (also seeds for fuzzing).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "markupstore/src/tool.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::markup {
namespace {

const std::filesystem::path kReproducers = QM_MARKUP_REPRODUCERS;

bool load(cXmlTool& tool, const std::filesystem::path& file) {
    if (file.extension() == ".ini") {
        return tool.LoadIniFile(file.string(), "Settings");
    }
    return tool.LoadXmlCString(testkit::readFile(file.string()));
}

struct Outcome {
    const char* file;
    int32_t refusal;  // 0: it loads
};

TEST(ReadBack, EachReproducerIsRefusedOrReadsBackAsWritten) {
    const Outcome outcomes[] = {
        {"slashes_end_tag.xml", 6006},    // an end tag first
        {"slashes_start_tag.xml", 6008},  // a root named "a" and 64 slashes, never ended
        {"text_under_root.xml", 0},       // the root's value ">"
        {"empty.xml", 6003},              // zero length
        {"key_no_name.ini", 8007},        // "/" would be written as the tag "<Z_/>"
    };
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kReproducers)) {
        const std::string name = entry.path().filename().string();
        const Outcome* want = nullptr;
        for (const Outcome& o : outcomes) {
            want = name == o.file ? &o : want;
        }
        ASSERT_NE(want, nullptr) << name << " has no outcome here";
        ++seen;
        cXmlTool tool;
        const bool loaded = load(tool, entry.path());
        EXPECT_EQ(tool.ErrNo(), want->refusal) << name << ": " << tool.ErrMsg();
        if (!loaded) {
            EXPECT_NE(want->refusal, 0) << name << ": " << tool.ErrMsg();
            EXPECT_FALSE(tool.ErrMsg().empty()) << name;
            continue;
        }
        const auto written = tool.GetXmlForm();
        ASSERT_TRUE(written) << name;
        cXmlTool again;
        ASSERT_TRUE(again.LoadXmlCString(*written)) << name << ": " << again.ErrMsg();
        EXPECT_EQ(again.GetXmlForm(), written) << name;
        std::vector<TreeRow> first;
        std::vector<TreeRow> second;
        tool.FillTreeQueue(first, true);
        again.FillTreeQueue(second, true);
        ASSERT_EQ(first.size(), second.size()) << name;
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].NAME, second[i].NAME) << name;
            EXPECT_EQ(first[i].VALUE, second[i].VALUE) << name;
        }
    }
    EXPECT_EQ(seen, std::size(outcomes));
}

TEST(ReadBack, TextDirectlyUnderTheRootKeepsItsValue) {
    const char* const documents[] = {"<a>y\n\t>\n</a>", "<R>\n  two words \n</R>",
                                     "<R k='1'>\nv\n</R>"};
    for (const char* in : documents) {
        cXmlTool tool;
        ASSERT_TRUE(tool.LoadXmlCString(in)) << in;
        const std::string value(tool.Root()->Value());
        ASSERT_FALSE(value.empty()) << in;
        const auto written = tool.GetXmlForm();
        ASSERT_TRUE(written);
        cXmlTool again;
        ASSERT_TRUE(again.LoadXmlCString(*written)) << *written;
        EXPECT_EQ(again.Root()->Value(), value) << *written;
        EXPECT_EQ(tool.OutputSize(false), static_cast<int64_t>(written->size())) << in;
    }
}

// An element ends at the end tag that closes it, the root as any other, however often its
// name comes back inside it; a document is loaded whole or refused.
TEST(ReadBack, ANameThatComesBackInsideItsElementKeepsEverything) {
    struct Case {
        const char* text;
        const char* body;  // the written form after the declaration
    };
    const Case cases[] = {
        {"<Settings><Settings>on</Settings><Width>330</Width></Settings>",
         "<Settings>\r\n  <Settings>on</Settings>\r\n  <Width>330</Width>\r\n</Settings>\r\n"},
        {"<a><a>\n></a\n></a>", "<a>\r\n  <a>></a>\r\n</a>\r\n"},
        {"<r>\n<b><b><r>1</r></b></b>\n<b k='<r '>2</b>\n</r>",
         "<r>\r\n  <b>\r\n    <b>\r\n      <r>1</r>\r\n    </b>\r\n  </b>\r\n"
         "  <b k='<r '>2</b>\r\n</r>\r\n"},
        {"<R>v</R>", "<R>\r\n  v\r\n</R>\r\n"},
    };
    for (const Case& c : cases) {
        cXmlTool tool;
        ASSERT_TRUE(tool.LoadXmlCString(c.text)) << c.text << ": " << tool.ErrMsg();
        const auto written = tool.GetXmlForm();
        ASSERT_TRUE(written) << c.text;
        EXPECT_EQ(*written, std::string(cXmlReader::XmlDeclaration()) + "\r\n" + c.body);
        cXmlTool again;
        ASSERT_TRUE(again.LoadXmlCString(*written)) << *written << ": " << again.ErrMsg();
        EXPECT_EQ(again.GetXmlForm(), written) << c.text;
    }
}

TEST(ReadBack, IniNamesThatWouldNotReadBackAreRefused) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        int32_t number;  // 0: it loads
    };
    const Case cases[] = {
        {"[Main]\n/=A=2\n", 8007},
        {"[Main]\nab/=1\n", 8007},
        {"[Main]\na\\b=1\n", 8007},
        {"[Main]\n" + std::string(200, 'k') + "=1\n", 8007},
        {"[Main/]\nK=1\n", 8006},
        {"[Ma\\in]\nK=1\n", 8006},
        {"[Main]\na/b=1\nTel Fax=2\n-x=3\n", 0},
        // The reader takes an XML text up to its first NUL: one in a name or value is refused,
        // one in a comment goes with the comment.
        {"[Se\0cond Section]\nA=1\n"s, 8006},
        {"[Main]\nK\0ey=1\n"s, 8007},
        {"[Main]\nK=v\0w\n"s, 8007},
        {";\xc1\0a comment\n[Main]\nK=1\n"s, 0},
        // Names of the root come back inside it.
        {"Settings=1\n", 0},
        {"[Settings]\nSettings=1\nWidth=330\n", 0},
    };
    testkit::TempFolder dir;
    for (const Case& c : cases) {
        testkit::writeFile(dir.file("n.ini"), c.text);
        cXmlTool tool;
        EXPECT_EQ(tool.LoadIniFile(dir.file("n.ini"), "Settings"), c.number == 0) << c.text;
        EXPECT_EQ(tool.ErrNo(), c.number) << c.text << ": " << tool.ErrMsg();
        if (c.number != 0) {
            continue;
        }
        cXmlTool again;
        ASSERT_TRUE(again.LoadXmlCString(*tool.GetXmlForm())) << c.text;
        EXPECT_EQ(again.GetXmlForm(), tool.GetXmlForm()) << c.text;
        std::vector<TreeRow> first;
        std::vector<TreeRow> second;
        tool.FillTreeQueue(first, true);
        again.FillTreeQueue(second, true);
        EXPECT_EQ(first.size(), second.size()) << c.text;
    }
}

// After a "/>" that ends no tag, the reader leaves the rest of the line as it stands, so a bare
// tag there would become an element whose name ends in '/'; written at the head of a line, that
// tag would be read back as another element, so such a document is refused. A run of slashes
// belongs to the name and reads back as written.
TEST(ReadBack, ANameEndingInTheSlashOfABareTagIsRefused) {
    struct Case {
        const char* text;
        bool loads;
    };
    const Case cases[] = {
        {"/>/xml v ?x <aRt/>/S1 at</R> /S/Si", false},
        {"<r>\n<a>x /> <b/>y</b/></a>\n</r>", false},
        {"<r>\n<a><c /> <b/>y</b/></a>\n</r>", false},
        {"<r>\n<a><c /> <b//>y</b//></a>\n</r>", true},
        {"<r>\n<a><c /> <b></b></a>\n</r>", true},
    };
    for (const Case& c : cases) {
        cXmlTool tool;
        ASSERT_EQ(tool.LoadXmlCString(c.text), c.loads) << c.text << ": " << tool.ErrMsg();
        if (!c.loads) {
            EXPECT_EQ(tool.ErrNo() / 1000, 6) << c.text << ": " << tool.ErrMsg();
            EXPECT_FALSE(tool.ErrMsg().empty()) << c.text;
            continue;
        }
        const auto written = tool.GetXmlForm();
        ASSERT_TRUE(written) << c.text;
        cXmlTool again;
        ASSERT_TRUE(again.LoadXmlCString(*written)) << *written << ": " << again.ErrMsg();
        EXPECT_EQ(again.GetXmlForm(), written) << c.text;
    }
}

// An empty text may arrive as no bytes at all (a null pointer and a size of 0): it is the empty
// text, never a read through the pointer.
TEST(ReadBack, AnEmptyTextWithoutBytesIsAZeroLengthText) {
    cXmlTool tool;
    EXPECT_FALSE(tool.LoadXmlCString(std::string_view()));
    EXPECT_EQ(tool.ErrNo(), 6003);
    EXPECT_FALSE(tool.LoadQmzCString(nullptr, 0));
    EXPECT_NE(tool.ErrNo(), 0);
    cXmlReader reader;
    EXPECT_TRUE(reader.ReadInXmlCString(std::string_view()));
    EXPECT_TRUE(reader.InputLines().empty());
    EXPECT_EQ(reader.InputXmlTextSize(), 0);
}

}  // namespace
}  // namespace qm::markup
