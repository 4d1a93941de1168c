/*
 * Checks how cXmlReader takes in XML, INI and QMZ files or strings, splits them into numbered
 * lines, and writes output files and QMZ forms. Failed reads are checked by their false result
 * together with ErrNo and ErrMsg. The QMZ tests make their input with the reader itself through
 * qmzOf, then read it back or damage it first. Tests that change the user or limit the file size
 * do so in a child process, so the others keep their rights and limits.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "markupstore/src/reader.hpp"
#include "platform/compress/forms.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::markup {
namespace {

using testkit::readFile;
using testkit::TempFolder;
using testkit::writeFile;

// Joins line number and text, such as "3:Name = Ann", so one comparison covers both the content
// and the counting of skipped lines.
std::vector<std::string> texts(const cXmlReader& reader) {
    std::vector<std::string> out;
    for (const auto& l : reader.InputLines()) {
        out.push_back(std::to_string(l.LINENO) + ":" + std::string(reader.LineText(l)));
    }
    return out;
}

TEST(ReaderFiles, MissingAndEmptyFilesAreTold) {
    TempFolder dir;
    const std::string none = dir.file("none.xml");
    const std::string empty = dir.file("empty.xml");
    writeFile(empty, "");
    // Holds a pointer to the read method, so the three file kinds go through the same loop.
    struct Case {
        bool (cXmlReader::*read)(std::string_view);
        std::string path;
        int32_t number;
        std::string text;
    };
    const Case cases[] = {
        {&cXmlReader::ReadXmlFile, none, kNoXmlFile, "No XML file: \"" + none + "\""},
        {&cXmlReader::ReadIniFile, none, kNoIniFile, "No INI file: \"" + none + "\""},
        {&cXmlReader::ReadQmzFile, none, kNoQmzFile, "No QMZ file: \"" + none + "\""},
        {&cXmlReader::ReadXmlFile, empty, kEmptyXmlFile, "Zero-length XML file: \"" + empty + "\""},
        {&cXmlReader::ReadIniFile, empty, kEmptyIniFile, "Zero-length INI file: \"" + empty + "\""},
        {&cXmlReader::ReadQmzFile, empty, kEmptyQmzFile, "Zero-length QMZ file: \"" + empty + "\""},
    };
    for (const auto& c : cases) {
        // A new reader for each case, so no error of the case before can satisfy the checks.
        cXmlReader reader;
        EXPECT_FALSE((reader.*c.read)(c.path));
        EXPECT_EQ(reader.ErrNo(), c.number);
        EXPECT_EQ(reader.ErrMsg(), c.text);
    }
}

TEST(ReaderFiles, ErrorTextsAreCutAt255) {
    TempFolder dir;
    cXmlReader reader;
    // Two names of 150 characters and a slash make a path of more than 300, too long for an uncut
    // message.
    EXPECT_FALSE(reader.ReadXmlFile(dir.file(std::string(150, 'n') + "/" + std::string(150, 'n'))));
    EXPECT_EQ(reader.ErrMsg().size(), 255u);
}

TEST(ReaderFiles, AnXmlFileIsReadUpToAZeroByte) {
    TempFolder dir;
    // Nine bytes, a zero byte and nine more make 19. The lines stop at the zero byte, while
    // InputFileSize still counts the whole file.
    writeFile(dir.file("a.xml"), std::string("<a>1</a>\n\0<b>2</b>\n", 19));
    cXmlReader reader;
    ASSERT_TRUE(reader.ReadXmlFile(dir.file("a.xml")));
    EXPECT_EQ(texts(reader), (std::vector<std::string>{"1:<a>1</a>"}));
    EXPECT_EQ(reader.InputFileSize(), 19);
    EXPECT_EQ(reader.InputFilePath(), dir.file("a.xml"));
}

TEST(ReaderFiles, IniCommentsAreSkippedButCounted) {
    TempFolder dir;
    writeFile(dir.file("a.ini"), "[Main]\r\n  ; a comment\r\nName = Ann\r\n\r\n;x\nPort=8080");
    cXmlReader reader;
    ASSERT_TRUE(reader.ReadIniFile(dir.file("a.ini")));
    EXPECT_EQ(texts(reader), (std::vector<std::string>{"1:[Main]", "3:Name = Ann", "6:Port=8080"}));
}

TEST(ReaderFiles, AnIniFileThatMayNotBeWrittenDoesNotOpen) {
    TempFolder dir;
    // Opens the folder to everyone, as the child may give up its superuser rights and must still
    // reach the file.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const std::string ini = dir.file("ro.ini");
    writeFile(ini, "[S]\nK=1\n");
    ::chmod(ini.c_str(), 0444);
    // Run as an ordinary user: the superuser may write any file.
    const int rc = testkit::inChild([&] {
        // The group has to change first: once the user id is dropped, the process may no longer
        // set it. Code 2 tells a failed switch apart from a wrong result of the reader, which
        // gives 1.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return 2;
        }
        cXmlReader reader;
        return !reader.ReadIniFile(ini) && reader.ErrNo() == kCannotOpenIni &&
                       reader.ErrMsg() == "Open failed for INI file: \"" + ini + "\""
                   ? 0
                   : 1;
    });
    EXPECT_EQ(rc, 0);
}

TEST(ReaderFiles, OutputFileReplacesTheOldOne) {
    TempFolder dir;
    const std::string out = dir.file("out.xml");
    // These 26 bytes exceed the 19 written below, so a file merely overwritten from its start
    // would show a leftover tail.
    writeFile(out, "old content that is longer");
    cXmlReader reader;
    ASSERT_TRUE(reader.CreateOutputFile(out));
    reader.WriteOutputLine("<a>1</a>   ");
    reader.WriteOutputLine("<b></b>");
    reader.CloseOutputFile();
    // Asked only after closing, so that an error from finishing the file would show as well.
    EXPECT_EQ(reader.ErrNo(), 0);
    // Blanks at the end of a line are dropped, and lines end in CR LF.
    EXPECT_EQ(readFile(out), "<a>1</a>\r\n<b></b>\r\n");
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"out.xml"}));
}

TEST(ReaderFiles, AnOutputFileThatCannotBeMadeIs19001) {
    TempFolder dir;
    cXmlReader reader;
    const std::string out = dir.file("no/such/folder/out.xml");
    EXPECT_FALSE(reader.CreateOutputFile(out));
    EXPECT_EQ(reader.ErrNo(), kCannotCreateOutput);
    EXPECT_EQ(reader.ErrMsg(), "Could not create output file " + out);
    // WriteOutFailed also reports a file that was never created, not just a failed write.
    EXPECT_TRUE(reader.WriteOutFailed());
}

TEST(ReaderFiles, AfterAFailedWriteNoLineReachesTheFile) {
    TempFolder dir;
    const std::string out = dir.file("out.xml");
    writeFile(out, "previous");
    // Each line takes 55 bytes with its line end, so 20000 of them come to 1,100,000 bytes, far
    // beyond the limit of 65,536.
    const int rc = testkit::inChildWithFileLimit(64 * 1024, [&] {
        cXmlReader reader;
        if (!reader.CreateOutputFile(out)) {
            return 1;
        }
        for (int i = 0; i < 20000; ++i) {
            reader.WriteOutputLine("<line>" + std::string(40, 'x') + "</line>");
        }
        reader.CloseOutputFile();
        return reader.ErrNo() == kCannotWriteOutput && reader.WriteOutFailed() ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readFile(out), "previous") << "a failed document never takes the old one's place";
    // No partly written file stays behind in the folder either.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"out.xml"}));
}

// ---- QMZ ---------------------------------------------------------------------------------

std::string qmzOf(const std::string& text) {
    cXmlReader reader;
    // The extra 4096 bytes leave room for the trailer and the closing blank, even when the text
    // does not shrink.
    std::vector<char> buffer(text.size() + 4096);
    int32_t length = 0;
    EXPECT_TRUE(reader.CompressToQmz({}, text, true, &length, buffer.data(),
                                     static_cast<int32_t>(buffer.size())));
    // The blank lies just past the reported length, so it is not part of the form returned here.
    EXPECT_EQ(buffer[static_cast<size_t>(length)], ' ') << "one blank after the form";
    return std::string(buffer.data(), static_cast<size_t>(length));
}

// The fixed seed gives the same text in each run. Characters run from 32 to 126, so there is no
// line break or zero byte and the result stays a single line.
std::string randomText(size_t n) {
    std::mt19937 rng(7);
    std::string s(n, ' ');
    for (auto& c : s) {
        c = static_cast<char>(' ' + rng() % 95);
    }
    return s;
}

TEST(ReaderQmz, FormsRoundTripThroughMemoryAndFiles) {
    TempFolder dir;
    const std::string xml = "<Doc>\r\n  <A>1</A>\r\n</Doc>\r\n";
    const std::string big = "<R>" + randomText(3 * 1024 * 1024) + "</R>";
    for (const std::string& text : {xml, big}) {
        const std::string form = qmzOf(text);
        cXmlReader reader;
        ASSERT_TRUE(reader.ReadQmzString(form.data(), static_cast<int32_t>(form.size())));
        // The size reported is that of the text inside, not of the form.
        EXPECT_EQ(reader.InputFileSize(), static_cast<int64_t>(text.size()));
        // Reads the same text uncompressed, as the reference for the lines from both QMZ routes.
        cXmlReader plain;
        plain.ReadInXmlCString(text);
        EXPECT_EQ(texts(reader), texts(plain));

        // A call that writes a file takes null for length and buffer; the file then holds the same
        // bytes as the memory form, without the closing blank.
        ASSERT_TRUE(reader.CompressToQmz(dir.file("d.Qmz"), text, false, nullptr, nullptr, 0));
        EXPECT_EQ(readFile(dir.file("d.Qmz")), form);
        cXmlReader fromFile;
        ASSERT_TRUE(fromFile.ReadQmzFile(dir.file("d.Qmz")));
        EXPECT_EQ(fromFile.InputFileSize(), static_cast<int64_t>(text.size()))
            << "the decompressed size, not the file's";
        EXPECT_EQ(texts(fromFile), texts(plain));
    }
}

TEST(ReaderQmz, TheUnscrambledTrailerNamesFormAndLength) {
    std::string form = qmzOf("<a>x</a>");
    std::vector<uint8_t> bytes(form.begin(), form.end());
    compress::scramblePass(compress::kQmz.key, bytes);
    const std::string plain(bytes.begin(), bytes.end());
    // The trailer's number counts the whole form, the trailer included. It is padded on the right
    // with blanks to 10 places: a form of 45 bytes gives "45" and eight blanks, which with the 13
    // characters before it makes 23.
    const std::string n = std::to_string(form.size());
    EXPECT_EQ(plain.substr(plain.size() - 23),
              "\r\nQMZ_v01.01_" + n + std::string(10 - n.size(), ' '));
}

TEST(ReaderQmz, WrongArgumentsAndEmptyTextsFail) {
    cXmlReader reader;
    char buffer[256];
    // Starts at 5, so the 0 expected below proves that a failing call resets it.
    int32_t length = 5;
    EXPECT_FALSE(reader.CompressToQmz({}, "<a></a>", true, nullptr, buffer, 256));
    EXPECT_FALSE(reader.CompressToQmz({}, "<a></a>", true, &length, nullptr, 256));
    // A call that writes a file is refused when it is also given a place for the length.
    EXPECT_FALSE(reader.CompressToQmz("x.Qmz", "<a></a>", false, &length, nullptr, 0));
    // The view has 8 bytes but begins with a zero byte, where the text ends, so it counts as
    // empty.
    EXPECT_FALSE(
        reader.CompressToQmz({}, std::string_view("\0<a></a>", 8), true, &length, buffer, 256));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(reader.DecompressQmz({}, true, 10, nullptr), cXmlReader::QmzRead::Failed);
    EXPECT_EQ(reader.DecompressQmz("x", false, 10, buffer), cXmlReader::QmzRead::Failed);
}

TEST(ReaderQmz, ABufferTooSmallIsNeverOverrun) {
    const std::string form = qmzOf("<a>123</a>");
    cXmlReader reader;
    // The '#' filling makes a stray write visible.
    std::vector<char> buffer(form.size() + 8, '#');
    int32_t length = 0;
    const auto exact = static_cast<int32_t>(form.size());  // no room for the trailing blank
    EXPECT_FALSE(reader.CompressToQmz({}, "<a>123</a>", true, &length, buffer.data(), exact));
    EXPECT_EQ(length, 0);
    // The comparison starts at the second byte, so a failing call may change the first one but
    // nothing after it.
    EXPECT_EQ(std::string(buffer.begin() + 1, buffer.end()), std::string(buffer.size() - 1, '#'));
    // One byte more is enough: the buffer needs the length of the form plus its closing blank.
    EXPECT_TRUE(reader.CompressToQmz({}, "<a>123</a>", true, &length, buffer.data(), exact + 1));
    EXPECT_EQ(length, exact);
}

TEST(ReaderQmz, DamagedFormsAreRefused) {
    const std::string good = qmzOf("<Doc><A>" + std::string(3000, 'a') + "</A></Doc>");
    std::vector<uint8_t> plain(good.begin(), good.end());
    // Running the pass again with the same key undoes it, so this is the readable form that the
    // damaged copies start from.
    compress::scramblePass(compress::kQmz.key, plain);
    auto rescramble = [](std::vector<uint8_t> b) {
        compress::scramblePass(compress::kQmz.key, b);
        return std::string(b.begin(), b.end());
    };
    // Changes the size inside the readable bytes and scrambles them again, so that the stored size
    // is the only thing wrong.
    auto withSizeByte = [&](int delta) {
        std::vector<uint8_t> b = plain;
        b[0] = static_cast<uint8_t>(b[0] + delta);  // the stored original size
        return rescramble(b);
    };
    // The 22 bytes kept in the fifth case are one fewer than the trailer; the zero bytes in the
    // last are as long as a trailer but hold none.
    const std::string cases[] = {
        good.substr(0, good.size() - 1),  // truncated
        good.substr(1),                   // first byte lost
        withSizeByte(1),                  // corrupt stored size
        withSizeByte(-1),
        good.substr(good.size() - 22),  // shorter than its trailer
        std::string(23, '\0'),
    };
    for (const auto& form : cases) {
        cXmlReader reader;
        EXPECT_FALSE(reader.ReadQmzString(form.data(), static_cast<int32_t>(form.size())));
        EXPECT_EQ(reader.ErrNo(), kQmzStringFailed);
        EXPECT_EQ(reader.ErrMsg(), "QMZ string decompression failed");
        EXPECT_TRUE(reader.InputLines().empty());
    }
    cXmlReader reader;
    // The pointer is good but the length is 0, which has its own error number, apart from that of
    // a damaged form.
    EXPECT_FALSE(reader.ReadQmzString(good.data(), 0));
    EXPECT_EQ(reader.ErrNo(), kEmptyQmzString);
    EXPECT_EQ(reader.ErrMsg(), "Zero-length QMZ String");

    TempFolder dir;
    // Damage in a file gets a different number than in a string, and its message names the path.
    writeFile(dir.file("bad.Qmz"), good.substr(0, good.size() / 2));
    EXPECT_FALSE(reader.ReadQmzFile(dir.file("bad.Qmz")));
    EXPECT_EQ(reader.ErrNo(), kQmzFileFailed);
    EXPECT_EQ(reader.ErrMsg(), "QMZ file decompression failed: \"" + dir.file("bad.Qmz") + "\"");
}

// A form read with the limit of its use is refused when its text would be longer, from memory
// and from a file, and a file too long to be the form of such a text is not even read.
TEST(ReaderQmz, AFormThatExpandsBeyondItsLimitIsRefused) {
    // The text has 3 + 100000 + 4 = 100007 bytes. A limit of 100007 lets it through and 100006
    // refuses it, so the limit itself is still allowed.
    const std::string text = "<R>" + std::string(100000, 'x') + "</R>";
    const std::string form = qmzOf(text);
    const auto size = static_cast<uint32_t>(text.size());
    TempFolder dir;
    writeFile(dir.file("v.Qmz"), form);
    // The added bytes alone reach the bound for a text of 100 bytes, so with the form in front the
    // file is longer than that bound.
    writeFile(dir.file("long.Qmz"), form + randomText(cXmlReader::QmzFormBound(100)));
    struct Case {
        const char* what;
        std::function<bool(cXmlReader&)> read;
        int32_t number;  // 0: it reads
        std::string text;
    };
    const Case cases[] = {
        {"memory, at the limit",
         [&](cXmlReader& r) { return r.ReadQmzString(form.data(), int32_t(form.size()), size); }, 0,
         ""},
        {"memory, one byte over",
         [&](cXmlReader& r) {
             return r.ReadQmzString(form.data(), int32_t(form.size()), size - 1);
         },
         kQmzStringTooLarge, "QMZ string expands beyond 100006 bytes"},
        {"file, at the limit",
         [&](cXmlReader& r) { return r.ReadQmzFile(dir.file("v.Qmz"), size); }, 0, ""},
        {"file, one byte over",
         [&](cXmlReader& r) { return r.ReadQmzFile(dir.file("v.Qmz"), size - 1); },
         kQmzFileTooLarge, "QMZ file expands beyond 100006 bytes: \"" + dir.file("v.Qmz") + "\""},
        {"file longer than any form of its limit",
         [&](cXmlReader& r) { return r.ReadQmzFile(dir.file("long.Qmz"), 100); }, kQmzFileTooLarge,
         "QMZ file expands beyond 100 bytes: \"" + dir.file("long.Qmz") + "\""},
    };
    for (const Case& c : cases) {
        cXmlReader reader;
        EXPECT_EQ(c.read(reader), c.number == 0) << c.what;
        EXPECT_EQ(reader.ErrNo(), c.number) << c.what;
        EXPECT_EQ(reader.ErrMsg(), c.text) << c.what;
        // After a refusal the size stays 0, so a caller never sees the length of a text it did not
        // get.
        EXPECT_EQ(reader.InputFileSize(), c.number == 0 ? int64_t{size} : 0) << c.what;
    }
}

}  // namespace
}  // namespace qm::markup
