// Documents through a tool: loaded from XML text, QMZ and INI, and written back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>

#include "markupstore/src/tool.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::markup {
namespace {

using testkit::readFile;
using testkit::TempFolder;
using testkit::writeFile;

// Written ahead of each document in place of whatever declaration the input had; with its CR LF it
// takes 40 bytes.
constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Uses EXPECT and an empty fallback because a function that returns a value cannot use ASSERT;
// after a failure the caller's comparison fails too, and the tool's own message has been printed.
std::string written(cXmlTool& tool) {
    const auto xml = tool.GetXmlForm();
    EXPECT_TRUE(xml) << tool.ErrMsg();
    return xml.value_or("");
}

// The written form puts children on lines of their own, indents by two blanks a level, ends lines
// with CR LF and spells an empty element as a start and an end tag. Attribute text is copied as it
// stands, down to the two blanks between a and b in the third case, while blanks around a value
// are dropped.
TEST(RoundTrip, TheWrittenFormIsTheCanonicalText) {
    struct Case {
        const char* what;
        std::string in;
        std::string out;  // after the declaration
    };
    const Case cases[] = {
        {"the example document", "<Doc>\n<A>1</A>\n<B><C/></B>\n</Doc>",
         "<Doc>\r\n  <A>1</A>\r\n  <B>\r\n    <C></C>\r\n  </B>\r\n</Doc>\r\n"},
        {"a root alone", "<R>\n</R>", "<R></R>\r\n"},
        {"declaration, comments and attributes",
         "<?xml version=\"1.0\"?>\r\n<!-- head -->\r\n<R v='1'>\r\n\t<K a=\"x\"  b='y'>  two words "
         "</K>\r\n<E x='1'/>\r\n</R>\r\n",
         "<R v='1'>\r\n  <K a=\"x\"  b='y'>two words</K>\r\n  <E x='1'></E>\r\n</R>\r\n"},
        {"values are written as they are", "<R>\n<V>a & b</V>\n</R>",
         "<R>\r\n  <V>a & b</V>\r\n</R>\r\n"},
        {"a one-line document keeps its root's value", "<R>v</R>", "<R>\r\n  v\r\n</R>\r\n"},
        {"the content on the lines of the root's tags", "<R><A>1</A>\n<B>2</B> </R>",
         "<R>\r\n  <A>1</A>\r\n  <B>2</B>\r\n</R>\r\n"},
        {"a child named like the root's start", "<Root>\n<RootInfo>1</RootInfo>\n</Root>",
         "<Root>\r\n  <RootInfo>1</RootInfo>\r\n</Root>\r\n"},
        // The document text is put together over the lines it is read from, unless a line
        // grew and was moved: both ways must give the same text.
        {"a bare tag at a line's head grows its line", "<R>\n<E />\n<F>2</F>\n<G a='1'>3</G>\n</R>",
         "<R>\r\n  <E></E>\r\n  <F>2</F>\r\n  <G a='1'>3</G>\r\n</R>\r\n"},
        {"instructions and comments are left out, before, inside and after the root",
         "<?xml version=\"1.0\"?> <R a='1'><A>1</A>\n<?pi here?>\n<!-- gone -->\n<B>2</B>\n"
         "</R>\n<?pi after?>\n<!-- after -->\n",
         "<R a='1'>\r\n  <A>1</A>\r\n  <B>2</B>\r\n</R>\r\n"},
    };
    for (const auto& c : cases) {
        cXmlTool tool;
        ASSERT_TRUE(tool.LoadXmlCString(c.in)) << c.what << ": " << tool.ErrMsg();
        EXPECT_EQ(tool.Status(), kStatusLoadedXml);
        const std::string out = written(tool);
        EXPECT_EQ(out, std::string(kDecl) + c.out) << c.what;
        // The size is announced without rendering into a buffer here, so it has to match the
        // rendered text to the byte, declaration and line ends included.
        EXPECT_EQ(tool.OutputSize(false), static_cast<int64_t>(out.size())) << c.what;
        cXmlTool again;
        ASSERT_TRUE(again.LoadXmlCString(out)) << c.what;
        // Writing must be a fixed point: loading the output and writing it again may not add
        // indentation or change a value.
        EXPECT_EQ(written(again), out) << c.what << ": a written document reads back equal";
    }
}

// A refused load reports one number for the stage that failed and a message that can carry the
// inner codes: "Parse error #9" for "<R >" is the sub code that IdentifyTag gives for a blank
// right before the '>'. For a fault in a child the message also names its path, here R\A.
TEST(RoundTrip, LoadErrors) {
    struct Case {
        std::string in;
        int32_t number;
        std::string text;
    };
    const Case cases[] = {
        {"", 6003, "Zero-length XML CString"},
        {"<?xml version=\"1.0\"?>\n<!-- only a comment -->", 6011, "No XML text was identified"},
        {"text before\n<R></R>", 6004, "Append Line: First char not <"},
        {"<R>\n<1>\n</R>", 6010, "Root Init Err#3: Parse Contents Err#:2001"},
        {"<R >\n</R>", 6005, "Append Line #1: Parse error #9"},
        {"</R>", 6006, "Append Line: Illegal stop tag"},
        {"<R k=1>\n</R>", 6010, "Root Init Err#2: Syntax error in tag attribute"},
        // A document is taken whole or refused.
        {"<R>\n<A>1</A>", 6008, "Append Line: No end tag for the root <R>"},
        {"<R>\n<A>1</A>\n</R> rest", 6008, "Append Line: Text after the end tag of the root <R>"},
        {"<R></R>\n<After>3</After>", 6008, "Append Line: Text after the end tag of the root <R>"},
        {"<R>\n<A>1</A>\n  x</R>", 6010, "Root Init Err#3: Parse Contents Err#:1002"},
        {"<R>\n<A>a<?b</A>\n</R>", 6010,
         "Root Init Err#6: Child Init Failed for R\\A\r\nChild Init Err#3: Parse Contents "
         "Err#:2001"},
        // Refused at the first level too deep, with one error, before any element is built.
        {"<R>" + repeated("<a>", 160000) + repeated("</a>", 160000) + "</R>", 6010,
         "Root Init Err#9: The document is too deep: its elements nest more than 1000 levels"},
    };
    for (const auto& c : cases) {
        cXmlTool tool;
        EXPECT_FALSE(tool.LoadXmlCString(c.in)) << c.in;
        EXPECT_EQ(tool.ErrNo(), c.number) << c.in;
        EXPECT_EQ(tool.ErrMsg(), c.text) << c.in;
        // A refusal leaves neither a partial tree nor queued lines behind, so the same tool can
        // take another document.
        EXPECT_EQ(tool.Status(), kStatusEmpty);
        EXPECT_TRUE(tool.Reader().InputLines().empty());
    }
}

// Takes one document through files and memory in both forms. The XML text written first is the
// reference that the QMZ copies must give back after loading.
TEST(RoundTrip, FilesOfBothForms) {
    TempFolder dir;
    const std::string xml = "<Doc>\r\n<A>1</A>\r\n</Doc>\r\n";
    writeFile(dir.file("in.xml"), xml);
    cXmlTool tool;
    ASSERT_TRUE(tool.LoadXmlFile(dir.file("in.xml")));
    EXPECT_EQ(tool.LoadedFileName(), dir.file("in.xml"));
    ASSERT_TRUE(tool.WriteXmlFile(dir.file("out.xml")));
    const std::string text = readFile(dir.file("out.xml"));
    EXPECT_EQ(text, std::string(kDecl) + "<Doc>\r\n  <A>1</A>\r\n</Doc>\r\n");

    ASSERT_TRUE(tool.WriteQmzFile(dir.file("out.Qmz")));
    cXmlTool fromQmz;
    ASSERT_TRUE(fromQmz.LoadQmzFile(dir.file("out.Qmz")));
    EXPECT_EQ(written(fromQmz), text);

    const auto form = tool.GetQmzForm();
    ASSERT_TRUE(form);
    // The form in memory and the file must hold the same bytes, so either can be stored in place
    // of the other.
    EXPECT_EQ(*form, readFile(dir.file("out.Qmz")));
    cXmlTool fromMemory;
    // The length is passed along because a compressed form can hold NUL bytes and cannot be
    // measured as a C string.
    ASSERT_TRUE(fromMemory.LoadQmzCString(form->data(), static_cast<int32_t>(form->size())));
    EXPECT_EQ(written(fromMemory), text);

    std::string small(form->size(), '\0');  // no room for the blank after the form
    // The buffer must be at least one byte larger than the form; at exactly its size the call
    // returns 0 and sets an error instead of giving a cut form.
    EXPECT_EQ(tool.GetQmzFormCString(small.data(), static_cast<int32_t>(small.size())), 0);
    EXPECT_EQ(tool.ErrNo(), 13004);
    EXPECT_EQ(tool.ErrMsg(), "QMZ form output failed");
}

TEST(RoundTrip, FileLoadErrorsNameTheFile) {
    TempFolder dir;
    const std::string none = dir.file("none.xml");
    cXmlTool tool;
    EXPECT_FALSE(tool.LoadXmlFile(none));
    EXPECT_EQ(tool.ErrNo(), 5002);
    // The message is cut at 255 characters. It holds the path twice, so a long temporary folder
    // name can reach that limit, and the expected text is cut the same way.
    EXPECT_EQ(tool.ErrMsg(), ("Read Failed for XML file: \"" + none +
                              "\"\r\nXMLInput Err#17001: No XML file: \"" + none + "\"")
                                 .substr(0, 255));
    EXPECT_FALSE(tool.LoadQmzFile(none));
    EXPECT_EQ(tool.ErrNo(), 4002);
    EXPECT_EQ(tool.ErrMsg(), "Read/Decompression Failed for QMZ file: \"" + none + "\"");
    const char junk[] = "not a form at all, but long enough to hold a trailer";
    EXPECT_FALSE(tool.LoadQmzCString(junk, sizeof junk));
    EXPECT_EQ(tool.ErrNo(), 7002);
    EXPECT_EQ(tool.ErrMsg(), "Read Failed for QMZ CString: QMZ string decompression failed");
    // The failed loads have left the tool empty, so there is nothing to write; the file and the
    // in-memory call report this under different numbers.
    EXPECT_FALSE(tool.WriteXmlFile(dir.file("x.xml")));
    EXPECT_EQ(tool.ErrNo(), 10001);
    EXPECT_EQ(tool.ErrMsg(), "No loaded XML to write out");
    EXPECT_FALSE(tool.GetXmlForm());
    EXPECT_EQ(tool.ErrNo(), 13001);
}

TEST(RoundTrip, AWriteThatCannotCreateItsFileFails) {
    TempFolder dir;
    cXmlTool tool;
    ASSERT_TRUE(tool.ConstructRoot("R"));
    // The folders no/such do not exist, so the file cannot be created even though the document
    // itself is ready.
    const std::string bad = dir.file("no/such/x.xml");
    EXPECT_FALSE(tool.WriteXmlFile(bad));
    EXPECT_EQ(tool.ErrNo(), 10004);
    EXPECT_EQ(tool.ErrMsg(), "Write failed for \"" + bad + "\"");
    EXPECT_FALSE(tool.WriteQmzFile(bad));
    EXPECT_EQ(tool.ErrNo(), 13004);
    EXPECT_EQ(tool.ErrMsg(), "Output failed to file: " + bad);
}

// A document of several of the writer's blocks and a part of one: the file holds the XML
// form byte for byte; a write that fails on the way leaves the old file whole.
TEST(RoundTrip, ALargeDocumentIsWrittenWholeOrNotAtAll) {
    std::string xml = "<Doc>\n";
    // Grows the text past three blocks. The value lengths run from 0 to 299, so rows end at
    // varying places relative to the block boundaries.
    for (int i = 0; xml.size() < 3 * cXmlReader::kOutputBlock + 1000; ++i) {
        xml +=
            "<Row n='" + std::to_string(i) + "'><V>" + std::string(i % 300, 'v') + "</V></Row>\n";
    }
    xml += "</Doc>\n";
    cXmlTool tool;
    ASSERT_TRUE(tool.LoadXmlCString(xml)) << tool.ErrMsg();
    const std::string form = written(tool);
    // Guards the test's own premise: if the form filled its last block exactly, the final part
    // block would go untested.
    ASSERT_NE(form.size() % cXmlReader::kOutputBlock, 0u);
    TempFolder dir;
    const std::string out = dir.file("out.xml");
    writeFile(out, "previous");
    // The form is longer than three blocks, so a limit of two lets the write begin and then fail
    // on the way. The lambda turns its check into 0 or 1, and that number comes back as rc.
    const int rc = testkit::inChildWithFileLimit(cXmlReader::kOutputBlock * 2, [&] {
        return !tool.WriteXmlFile(out) && tool.ErrNo() == 10004 ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readFile(out), "previous");
    ASSERT_TRUE(tool.WriteXmlFile(out)) << tool.ErrMsg();
    EXPECT_EQ(readFile(out), form);
    // No temporary file may remain beside the document after the failed and the successful write.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"out.xml"}));
}

// Trailing blanks of the name are dropped, but a blank inside it is refused with 9003 and a
// leading digit with 9002.
TEST(RoundTrip, ConstructRoot) {
    cXmlTool tool;
    ASSERT_TRUE(tool.ConstructRoot("Report  "));
    EXPECT_EQ(tool.Status(), kStatusRootBuilt);
    EXPECT_EQ(written(tool), std::string(kDecl) + "<Report></Report>\r\n");
    // 38 for the declaration, 2 for its CR LF, 17 for "<Report></Report>" and 2 for the last CR
    // LF, 59 in all.
    EXPECT_EQ(tool.OutputSize(false), 38 + 2 + 17 + 2);
    EXPECT_FALSE(tool.ConstructRoot("two words"));
    EXPECT_EQ(tool.ErrNo(), 9003);
    EXPECT_EQ(tool.ErrMsg(), "Illegal Root Name: two words");
    EXPECT_FALSE(tool.ConstructRoot("9lives"));
    EXPECT_EQ(tool.ErrNo(), 9002);
    // A refused name also discards the root built before it; the tool does not fall back to
    // Report.
    EXPECT_EQ(tool.Status(), kStatusEmpty);
}

// A key ahead of the first section becomes a child of the root itself. Names that XML tags cannot
// take are adapted: the blank in "ab cd" turns into an underscore and "1st" gets the prefix Z_.
// Comments, enclosing quotes and blanks around the equals sign go, while the blank inside "Ann
// Lee" stays.
TEST(RoundTrip, AnIniFileBecomesSectionsAndKeys) {
    TempFolder dir;
    writeFile(dir.file("a.ini"),
              "Top=1\n[Main]\nName = Ann Lee\n; comment\nPort=8080\n[ab cd]\n1st=x\nE=\"\"\n"
              "Q=\"quoted value\"\n");
    cXmlTool tool;
    ASSERT_TRUE(tool.LoadIniFile(dir.file("a.ini"), "Root")) << tool.ErrMsg();
    EXPECT_EQ(tool.Status(), kStatusLoadedIni);
    EXPECT_EQ(written(tool),
              std::string(kDecl) +
                  "<Root>\r\n  <Top>1</Top>\r\n  <Main>\r\n    <Name>Ann Lee</Name>\r\n"
                  "    <Port>8080</Port>\r\n  </Main>\r\n  <ab_cd>\r\n"
                  "    <Z_1st>x</Z_1st>\r\n    <E></E>\r\n"
                  "    <Q>quoted value</Q>\r\n  </ab_cd>\r\n</Root>\r\n");
    // Children keep the order of the file, so Top has index 0 and Main index 1; path parts are
    // joined by a backslash.
    EXPECT_EQ(tool.Root()->Children().at(1).CHILDREF->Path(), "Root\\Main");
}

TEST(RoundTrip, IniErrors) {
    struct Case {
        std::string text;
        std::string root;
        int32_t number;
        std::string message;
    };
    const Case cases[] = {
        {"[a]\nK=1\n", "Root", 8006, "Illegal section name syntax"},
        {"[Sec]\nno equals sign\n", "Root", 8007, "Section name does not start with a letter"},
        {"[Sec]\nK=\"\n", "Root", 8007, "Section name does not start with a letter"},
        {"[Sec]\nK=\"open\n", "Root", 8007, "Section name does not start with a letter"},
        {"[Sec]\nK=a<b\n", "Root", 8007, "Section name does not start with a letter"},
        {"[Sec]\nK=\"a>b\"\n", "Root", 8007, "Section name does not start with a letter"},
        {"[Sec]\nK=1\n", "1Root", 8004, "Illegal Root Name: 1Root"},
        {"[Sec]\nK=1\n", "Ro ot", 8005, "Illegal Root Name: Ro ot"},
        {"; only a comment\n", "Root", 8003, ""},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        writeFile(dir.file("e.ini"), c.text);
        cXmlTool tool;
        EXPECT_FALSE(tool.LoadIniFile(dir.file("e.ini"), c.root)) << c.text;
        EXPECT_EQ(tool.ErrNo(), c.number) << c.text;
        // An empty expected message means that just the number is checked, as for the file holding
        // nothing but a comment.
        if (!c.message.empty()) {
            EXPECT_EQ(tool.ErrMsg(), c.message) << c.text;
        }
    }
}

// Handles and cached elements belong to one loaded document. Loading again or calling Clear drops
// them, so a caller must not carry an element pointer over either call.
TEST(RoundTrip, ALoadStartsFromAnEmptyTool) {
    cXmlTool tool;
    ASSERT_TRUE(tool.LoadXmlCString("<A>\n<x>1</x>\n</A>"));
    // Keeps the number and not the pointer, because the element goes with the next load.
    const int32_t old = tool.Root()->Children().front().CHILDREF->Handle();
    ASSERT_TRUE(tool.LoadXmlCString("<B>\n<y>2</y>\n</B>"));
    // An old handle must find nothing, not an element of the new document that happens to sit in
    // the same place.
    EXPECT_EQ(tool.LocateElement(old), nullptr);
    // Counts the root B and its child y; the two elements of the first document are gone.
    EXPECT_EQ(tool.Cache().LiveCount(), 2u);
    EXPECT_EQ(tool.LocateElement(0), nullptr);
    const cXmlElement* y = tool.Root()->Children().front().CHILDREF.get();
    EXPECT_EQ(tool.LocateElement(y->Handle()), y);
    tool.Clear();
    EXPECT_EQ(tool.Status(), kStatusEmpty);
    EXPECT_EQ(tool.ErrNo(), 0);
    EXPECT_EQ(tool.Cache().LiveCount(), 0u);
    EXPECT_EQ(tool.OutputSize(false), 0);
    // Starts with other content, so the test sees that the call really writes an empty string and
    // does not just leave the buffer alone.
    char buffer[8] = "junk";
    tool.GetXmlFormCString(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "") << "an emptied tool gives the empty text";
}

TEST(RoundTrip, RenderingIntoASmallBufferCutsTheText) {
    cXmlTool tool;
    ASSERT_TRUE(tool.ConstructRoot("Root"));
    char buffer[20];
    tool.GetXmlFormCString(buffer, sizeof buffer);
    // Of the 20 bytes one goes to the closing NUL, which leaves 19 characters of the declaration.
    EXPECT_EQ(std::string(buffer), std::string(kDecl).substr(0, 19));
}

TEST(RoundTrip, TheTreeListing) {
    cXmlTool tool;
    // Starts with one row to show that a listing of an empty tool clears the vector as well as
    // returning false.
    std::vector<TreeRow> rows{TreeRow{}};
    EXPECT_FALSE(tool.FillTreeQueue(rows, true));
    EXPECT_TRUE(rows.empty());
    ASSERT_TRUE(tool.LoadXmlCString("<R>\n<A>1</A>\n<B>\n<C>2</C>\n</B>\n</R>"));
    ASSERT_TRUE(tool.FillTreeQueue(rows, false));
    // Parents come before their children: R, A, B, C, so index 3 is the child of index 2.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].NAME, "C");
    // The unary plus hands gtest a plain promoted value instead of a reference to the field. C
    // stands two levels below the root and is listed with -2.
    EXPECT_EQ(+rows[3].LEVEL, -2);
    EXPECT_EQ(rows[3].VALUE, "2");
    EXPECT_EQ(rows[2].TYPECODE, kWrap);
}

// A document the caller names is the user's: a new file gets the mode the umask gives, as any
// program's new file, and a file written over keeps its own.
TEST(RoundTrip, ASavedDocumentFollowsTheUmask) {
    struct Writer {
        const char* what;
        std::function<bool(cXmlTool&, const std::string&)> write;
    };
    const Writer writers[] = {
        {"XML", [](cXmlTool& t, const std::string& p) { return t.WriteXmlFile(p); }},
        {"QMZ", [](cXmlTool& t, const std::string& p) { return t.WriteQmzFile(p); }},
    };
    cXmlTool tool;
    ASSERT_TRUE(tool.LoadXmlCString("<R>\n<A>1</A>\n</R>"));
    // The umask belongs to the whole process, so the old one is kept and put back at the end for
    // the tests that follow.
    const mode_t before = ::umask(022);
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{027}}) {
        ::umask(mask);
        for (const Writer& w : writers) {
            // A fresh folder for each writer and mask makes the first write create the file; in a
            // shared folder it would find one and keep that file's mode.
            TempFolder dir;
            const std::string path = dir.file("doc");
            ASSERT_TRUE(w.write(tool, path)) << w.what;
            // A mask of 027, for example, turns 0666 into 0640, and 077 turns it into 0600.
            EXPECT_EQ(testkit::fileMode(path), 0666 & ~mask) << w.what << " under " << mask;
            // 0640 differs from what masks 022, 077 and 002 give a new file, so finding it after
            // the second write shows that the mode was carried over and not set afresh.
            ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
            ASSERT_TRUE(w.write(tool, path)) << w.what;
            EXPECT_EQ(testkit::fileMode(path), 0640u) << w.what << ": written over";
        }
    }
    ::umask(before);
}

}  // namespace
}  // namespace qm::markup
