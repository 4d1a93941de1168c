// The QMXFORM calls, as a caller sees them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/gstring.hpp"
#include "markupstore/markupstore.h"
#include "platform/compress/forms.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"

namespace {

using qm::common::cGString;

// Checks the size before touching the pointer, because an emptied string has a null StringPtr.
std::string bytesOf(const cGString& s) {
    return s.StringSize() > 0 ? std::string(s.StringPtr(), static_cast<size_t>(s.StringSize()))
                              : std::string();
}

void load(cGString& s, const std::string& bytes) {
    s.AllocateLoad(bytes.data(), static_cast<int32_t>(bytes.size()), cGString::kMemory);
}

std::string formOf(const std::string& bytes) {
    cGString in, out;
    load(in, bytes);
    EXPECT_EQ(QMXFORM_COMPRESSSTRING(&in, &out), 1);
    return bytesOf(out);
}

// Cuts off the 8-byte end tag, which is not scrambled, undoes the scrambling and returns the last
// 27 bytes: 15 characters of tag and 12 digits of length. The form must have at least 35 bytes.
std::string unscrambledTrailer(const std::string& form) {
    std::vector<uint8_t> sealed(form.begin(), form.end() - 8);
    qm::compress::scramblePass(qm::compress::kQmx.key, sealed);
    return std::string(sealed.end() - 27, sealed.end());
}

TEST(QmxForm, BytesComeBackExactly) {
    std::mt19937 rng(3);
    std::string noise(2 * 1024 * 1024, '\0');
    for (auto& c : noise) {
        c = static_cast<char>(rng());
    }
    // The explicit length 15 keeps the zero bytes inside the second text; the 2 MiB of noise gives
    // the compressor next to nothing to shorten.
    for (const std::string& bytes :
         {std::string("x"), std::string("<a>\0binary\0</a>", 15), noise}) {
        const std::string form = formOf(bytes);
        cGString in, out;
        load(in, form);
        ASSERT_EQ(QMXFORM_DECOMPRESS(&in, &out), 1) << bytes.size();
        EXPECT_EQ(bytesOf(out), bytes);
    }
}

TEST(QmxForm, LayoutOfAOneByteForm) {
    const std::string form = formOf("z");
    // 35 is the 27-byte trailer plus the 8-byte end tag, so c is the length of the compressed
    // body. The trailer stores body plus trailer without the end tag: a form of 50 bytes would
    // give c = 15 and the digits 000000000042.
    const size_t c = form.size() - 35;
    const std::string n = std::to_string(c + 27);
    EXPECT_EQ(unscrambledTrailer(form), "\r\n**QMX_v01.01_" + std::string(12 - n.size(), '0') + n);
    EXPECT_EQ(form.substr(form.size() - 8), std::string("\x0D\x08\x02\x08\x13\x08\x27\x08", 8));
}

// Compressing a form gives the same bytes back, so a caller may pass text that is already
// compressed.
TEST(QmxForm, AFormIsNotCompressedTwice) {
    const std::string form = formOf("<doc>some text</doc>");
    EXPECT_EQ(formOf(form), form);
}

TEST(QmxForm, DamagedFormsFailWithAnEmptyTarget) {
    const std::string good = formOf("<doc>" + std::string(500, 'd') + "</doc>");
    // Swaps the trailer inside an otherwise good form: a second scramblePass with the same key
    // undoes the first, so the bytes are opened, patched and scrambled again. The new trailer must
    // be exactly 27 bytes, or the copy would miss the end or run past it.
    auto resealed = [&](const std::string& trailer) {
        std::vector<uint8_t> sealed(good.begin(), good.end() - 8);
        qm::compress::scramblePass(qm::compress::kQmx.key, sealed);
        std::copy(trailer.begin(), trailer.end(), sealed.end() - 27);
        qm::compress::scramblePass(qm::compress::kQmx.key, sealed);
        return std::string(sealed.begin(), sealed.end()) + good.substr(good.size() - 8);
    };
    // The length a correct trailer carries; nPlus is one more, for the case where only the number
    // is wrong.
    const std::string n = std::to_string(good.size() - 8);
    const std::string nPlus = std::to_string(good.size() - 7);
    std::string endTag = good;
    // Flips the lowest bit of the last byte but one, turning 0x27 into 0x26.
    endTag[endTag.size() - 2] ^= 1;
    // The second case keeps the last 34 bytes, one fewer than trailer and end tag need. The last
    // drops bytes 10 to 19, so the stored length no longer fits.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"shorter than the trailer and end tag", good.substr(good.size() - 34)},
        {"end tag off by one byte", endTag},
        {"length off by one",
         resealed("\r\n**QMX_v01.01_" + std::string(12 - nPlus.size(), '0') + nPlus)},
        {"another tag", resealed("\r\n**QMX_v01.02_" + std::string(12 - n.size(), '0') + n)},
        {"body cut short", good.substr(0, 10) + good.substr(20)},
    };
    for (const auto& [what, bytes] : cases) {
        cGString in, out;
        load(in, bytes);
        // Fills the target beforehand, so the checks prove that a failing call clears it.
        load(out, "stale");
        EXPECT_EQ(QMXFORM_DECOMPRESS(&in, &out), 0) << what;
        EXPECT_EQ(out.StringSize(), 0) << what;
        EXPECT_EQ(out.StringPtr(), nullptr) << what;
    }
    cGString empty, out;
    EXPECT_EQ(QMXFORM_COMPRESSSTRING(&empty, &out), 0);
    EXPECT_EQ(QMXFORM_COMPRESSSTRING(nullptr, &out), 0);
    EXPECT_EQ(QMXFORM_DECOMPRESS(&empty, nullptr), 0);
}

TEST(QmxForm, Files) {
    qm::testkit::TempFolder dir;
    const std::string text = "<doc>from a file</doc>";
    qm::testkit::writeFile(dir.file("a.xml"), text);
    qm::testkit::writeFile(dir.file("empty"), "");
    cGString out;
    ASSERT_EQ(QMXFORM_COMPRESSFILE(dir.file("a.xml").c_str(), &out), 1);
    EXPECT_EQ(bytesOf(out), formOf(text));
    qm::testkit::writeFile(dir.file("a.qmx"), bytesOf(out));
    cGString again;
    ASSERT_EQ(QMXFORM_COMPRESSFILE(dir.file("a.qmx").c_str(), &again), 1);
    EXPECT_EQ(bytesOf(again), bytesOf(out)) << "a file in the form is copied unchanged";
    // The target still holds the form made above, so its size of 0 shows that a missing file
    // clears it too.
    EXPECT_EQ(QMXFORM_COMPRESSFILE(dir.file("none").c_str(), &out), 0);
    EXPECT_EQ(out.StringSize(), 0);
    EXPECT_EQ(QMXFORM_COMPRESSFILE(dir.file("empty").c_str(), &out), 0);
    EXPECT_EQ(QMXFORM_COMPRESSFILE(nullptr, &out), 0);
}

}  // namespace
