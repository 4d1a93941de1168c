// The reader's files: XML, INI and QMZ intake, and the output file.
#include <fcntl.h>

#include <string>
#include <vector>

#include "markupstore/src/file_io.hpp"
#include "markupstore/src/reader.hpp"
#include "platform/runtime/fixed_text.hpp"

namespace qm::markup {

namespace {

// Loads text into the reader and writes output line by line through a block buffer. Each read here
// starts with Reset, which also drops an output file still open. XML text and unpacked QMZ text
// end in ReadInXmlCString, which feeds a sink when one is set and the line queue otherwise, while
// INI lines go straight to the queue. Output runs from CreateOutputFile through WriteOutputLine to
// CloseOutputFile; the first failed write sets M_WRITEOUTFAILED, and further lines are ignored
// until the next CreateOutputFile.
constexpr size_t kErrorWidth = 255;

std::string cut255(std::string s) {
    if (s.size() > kErrorWidth) {
        s.resize(kErrorWidth);
    }
    return s;
}

// Only blanks may stand before the ';': "  ;x" is a comment, but a tab before the ';' makes the
// line data. An empty line is no comment either; it is dropped later, when the queue refuses empty
// lines.
bool isIniComment(std::string_view line) {
    const size_t b = line.find_first_not_of(' ');
    return b != std::string_view::npos && line[b] == ';';
}

}  // namespace

cXmlReader::cXmlReader() {
    Reset();
}

cXmlReader::~cXmlReader() {
    ClearInputQ();
    CloseIniFile();
    M_OUTPFILE.reset();  // an output file never closed is dropped, not put in place
}

// M_WRITEOUTFAILED is not touched here; CreateOutputFile clears it. Buffered output that was not
// yet written is lost along with the file.
void cXmlReader::Reset() {
    M_INPFILEPATH.clear();
    M_OUTPFILEPATH.clear();
    M_ERRMSG.clear();
    M_INPFILESIZE = 0;
    M_OUTPFILE.reset();
    std::string().swap(M_OUTPBUFFER);
    M_INPQINX = 0;
    M_ERRNO = 0;
    ClearInputQ();
}

void cXmlReader::clearError() {
    M_ERRNO = 0;
    M_ERRMSG.clear();
}

// The answer is always false, so a caller can record the error and return in one statement. The
// text is cut at 255 bytes, so a long path can lose its end and its closing quote.
bool cXmlReader::fail(int32_t number, std::string_view text) {
    M_ERRNO = number;
    M_ERRMSG = cut255(std::string(text));
    return false;
}

bool cXmlReader::failQuoted(int32_t number, std::string_view text) {
    return fail(number, std::string(text) + '"' + M_INPFILEPATH + '"');
}

int64_t cXmlReader::FileSize(std::string_view path) {
    return cXmlFileIO::FileSize(path);
}

bool cXmlReader::ReadXmlFile(std::string_view path) {
    Reset();
    M_INPFILEPATH = rt::clip(path);
    if (!cXmlFileIO::FileExists(M_INPFILEPATH)) {
        return failQuoted(kNoXmlFile, "No XML file: ");
    }
    M_INPFILESIZE = FileSize(M_INPFILEPATH);
    if (M_INPFILESIZE == 0) {
        return failQuoted(kEmptyXmlFile, "Zero-length XML file: ");
    }
    os::File file = cXmlFileIO::OpenForRead(M_INPFILEPATH);
    if (!file.valid()) {
        return failQuoted(kCannotOpenXml, "Cannot open XML file: ");
    }
    std::string buffer(static_cast<size_t>(M_INPFILESIZE), '\0');
    const int64_t got = cXmlFileIO::ReadBlock(file, buffer.data(), buffer.size());
    if (got < 0) {
        return failQuoted(kCannotReadXml, "Cannot read-in XML file: ");
    }
    // A read may give fewer bytes than the size taken earlier; without the cut the text would end
    // in NUL padding.
    buffer.resize(static_cast<size_t>(got));
    return ReadInXmlCString(buffer);
}

bool cXmlReader::ReadIniFile(std::string_view path) {
    Reset();
    M_INPFILEPATH = rt::clip(path);
    if (!cXmlFileIO::FileExists(M_INPFILEPATH)) {
        return failQuoted(kNoIniFile, "No INI file: ");
    }
    M_INPFILESIZE = FileSize(M_INPFILEPATH);
    if (M_INPFILESIZE == 0) {
        return failQuoted(kEmptyIniFile, "Zero-length INI file: ");
    }
    // Read and write access with others denied writing: a file that may not be written (one
    // marked read-only) does not open.
    os::File file = os::File::openShared(M_INPFILEPATH, O_RDWR, 0600, os::share::kRead);
    std::string text(static_cast<size_t>(M_INPFILESIZE), '\0');
    // A file that does not open counts as a failed read, so both cases end in the same error.
    const int64_t got = file.valid() ? cXmlFileIO::ReadBlock(file, text.data(), text.size()) : -1;
    if (got < 0) {
        return failQuoted(kCannotOpenIni, "Open failed for INI file: ");
    }
    text.resize(static_cast<size_t>(got));
    ClearInputQ();
    int32_t counter = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        // The last line needs no LF, and a final LF adds no empty line: "a\nb" and "a\nb\n" both
        // give two lines.
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Comment lines are counted though not queued, so line numbers match the file: in
        // ";x\na=1" the line "a=1" is number 2.
        ++counter;
        if (!isIniComment(line)) {
            AddInpQLine(line, counter);
        }
    }
    CloseIniFile();
    SyntaxPreprocessing();
    return true;
}

bool cXmlReader::ReadQmzFile(std::string_view path, uint32_t maxText) {
    Reset();
    M_INPFILEPATH = rt::clip(path);
    if (!cXmlFileIO::FileExists(M_INPFILEPATH)) {
        return failQuoted(kNoQmzFile, "No QMZ file: ");
    }
    // The size on disk stays local: M_INPFILESIZE remains 0 after Reset until decodeQmz sets it to
    // the length of the unpacked text.
    const int64_t size = FileSize(M_INPFILEPATH);
    if (size == 0) {
        return failQuoted(kEmptyQmzFile, "Zero-length QMZ file: ");
    }
    // The length is passed on as an int32_t, so a larger file is refused before the cast could
    // change its value.
    const QmzRead read =
        size > INT32_MAX
            ? QmzRead::TooLarge
            : DecompressQmz(M_INPFILEPATH, false, static_cast<int32_t>(size), nullptr, maxText);
    if (read == QmzRead::TooLarge) {
        return failQuoted(kQmzFileTooLarge,
                          "QMZ file expands beyond " + std::to_string(maxText) + " bytes: ");
    }
    if (read != QmzRead::Ok) {
        return failQuoted(kQmzFileFailed, "QMZ file decompression failed: ");
    }
    return true;
}

bool cXmlReader::ReadQmzString(const void* bytes, int32_t length, uint32_t maxText) {
    Reset();
    if (length <= 0) {
        return fail(kEmptyQmzString, "Zero-length QMZ String");
    }
    // A null pointer with a positive length is a failed decompression; with a length of zero or
    // less it has already been reported as empty.
    const QmzRead read =
        bytes == nullptr ? QmzRead::Failed : DecompressQmz({}, true, length, bytes, maxText);
    if (read == QmzRead::TooLarge) {
        return fail(kQmzStringTooLarge,
                    "QMZ string expands beyond " + std::to_string(maxText) + " bytes");
    }
    if (read != QmzRead::Ok) {
        return fail(kQmzStringFailed, "QMZ string decompression failed");
    }
    return true;
}

bool cXmlReader::CreateOutputFile(std::string_view path) {
    clearError();
    CloseOutputFile();
    // Closing the previous file can set both the error and the failure flag, so they are cleared
    // after it. The new path is also stored only now, since the close names the old one in its
    // message.
    clearError();
    M_WRITEOUTFAILED = false;
    M_OUTPFILEPATH = rt::clip(path);
    M_OUTPFILE = cXmlFileIO::CreateNewFile(M_OUTPFILEPATH);
    if (!M_OUTPFILE) {
        M_WRITEOUTFAILED = true;
        return fail(kCannotCreateOutput, "Could not create output file " + M_OUTPFILEPATH);
    }
    M_OUTPBUFFER.reserve(kOutputBlock + kOutputBlock / 4);
    return true;
}

void cXmlReader::WriteOutputLine(std::string_view text) {
    if (M_WRITEOUTFAILED || !M_OUTPFILE) {
        return;
    }
    M_OUTPBUFFER.append(rt::clipView(text)).append("\r\n");
    if (OutputBlockFull()) {
        WriteOutputBlocks();
    }
}

bool cXmlReader::writeOut(std::string_view bytes) {
    if (M_WRITEOUTFAILED || !M_OUTPFILE) {
        return false;
    }
    if (!cXmlFileIO::WriteBlock(*M_OUTPFILE, bytes)) {
        fail(kCannotWriteOutput, "Write error for output file " + M_OUTPFILEPATH);
        // Dropping the file here keeps a later CloseOutputFile from completing a partly written
        // output.
        M_OUTPFILE.reset();
        M_WRITEOUTFAILED = true;
        return false;
    }
    return true;
}

void cXmlReader::WriteOutputBlocks() {
    // Integer division rounds down to whole blocks: with two and a half blocks buffered, two are
    // written and the half stays for later lines or the close.
    const size_t whole = M_OUTPBUFFER.size() / kOutputBlock * kOutputBlock;
    if (whole == 0) {
        return;
    }
    writeOut(std::string_view(M_OUTPBUFFER).substr(0, whole));
    M_OUTPBUFFER.erase(0, whole);
}

void cXmlReader::CloseOutputFile() {
    // The rest of the buffer, less than a block, has to go out before the file is closed. If that
    // write fails, writeOut has already recorded the error and the close is skipped.
    if (M_OUTPFILE && writeOut(M_OUTPBUFFER) && !cXmlFileIO::CloseFile(M_OUTPFILE)) {
        fail(kCannotWriteOutput, "Write error for output file " + M_OUTPFILEPATH);
        M_WRITEOUTFAILED = true;
    }
    M_OUTPFILE.reset();
    std::string().swap(M_OUTPBUFFER);  // a block's room is not kept between files
}

}  // namespace qm::markup
