#pragma once
// cXmlReader: a tool's intake and output. It turns XML text (from memory, a file, the QMZ form)
// and INI files into the input line queue, one normalised line per row: line breaks and tag
// boundaries split lines, tabs become blanks, bare empty-element tags become a start and an
// end tag, comments and blank lines go. It also writes the tool's one output file and the QMZ
// form. Failures set the reader's error number and text, which the tool turns into its own.
//
// One reader serves one tool and is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compress/codec.hpp"
#include "platform/runtime/file_replace.hpp"

namespace qm::markup {

class cXmlTool;

// Error numbers of the reader.
enum ReaderError : int32_t {
    kNoQmzFile = 16001,
    kEmptyQmzFile = 16002,
    kQmzFileFailed = 16003,
    kEmptyQmzString = 16004,
    kQmzStringFailed = 16005,
    kQmzFileTooLarge = 16006,
    kQmzStringTooLarge = 16007,
    kNoXmlFile = 17001,
    kEmptyXmlFile = 17002,
    kCannotOpenXml = 17003,
    kCannotReadXml = 17004,
    kNoIniFile = 18001,
    kEmptyIniFile = 18002,
    kCannotOpenIni = 18003,
    kCannotCreateOutput = 19001,
    kCannotWriteOutput = 19002,
};

// A line of the input queue; its text (never empty, left-justified) lies in the reader's one
// line buffer, so that a large document costs no allocation per line.
struct InputLine {
    int32_t LINENO = 0;  // source line, from 1; dropped lines leave gaps
    size_t begin = 0;
    size_t length = 0;
};

// Where the lines of a text go, one by one in their order, while a reader sends them on (see
// cXmlReader::SendLinesTo): each as the queue would hold it, with its source line number.
class LineSink {
  public:
    // Before the first line: the size of the text about to be split.
    virtual void Begin(size_t textSize) = 0;
    // False: no more lines are wanted, and the split stops.
    virtual bool Take(std::string_view line, int32_t lineNo) = 0;

  protected:
    ~LineSink() = default;
};

struct LineAt {
    std::string_view text;  // empty past the end
    int32_t lineNo = 0;     // 0 past the end
};

class cXmlReader {
  public:
    cXmlReader();
    ~cXmlReader();
    cXmlReader(const cXmlReader&) = delete;
    cXmlReader& operator=(const cXmlReader&) = delete;

    void SetTool(cXmlTool* tool) { M_TOOLREF = tool; }
    void Reset();
    void ClearInputQ();

    LineAt FirstInputLine();
    LineAt NextInputLine();
    const std::vector<InputLine>& InputLines() const { return M_INPFILEQ; }
    std::string_view LineText(const InputLine& line) const {
        return std::string_view(M_LINEBUFFER).substr(line.begin, line.length);
    }
    // With a sink, every XML text read (from memory, a file or the QMZ form) goes line by line
    // to it as it is split, instead of into the queue, so that a large text is walked once and
    // never copied into lines; null sends the lines to the queue again. InputXmlTextSize is
    // then the size of the lines the sink took. INI files always go to the queue.
    void SendLinesTo(LineSink* sink) { M_SINK = sink; }
    int64_t InputXmlTextSize() const { return M_INPUTXMLTEXTSIZE; }
    static std::string_view XmlDeclaration();

    // Text up to its first NUL (or its end) into lines; always true.
    bool ReadInXmlCString(std::string_view text);
    void LoadFileQFromCString(std::string_view text);
    void AddInpQLine(std::string_view line, int32_t lineNo);
    // Rewrites the bare empty-element tag whose "/>" starts at 0-based index slash.
    static bool ExpandEmptyTag(std::string& line, size_t slash);
    void SyntaxPreprocessing();
    void NormalizeEndTags();

    bool ReadXmlFile(std::string_view path);
    bool ReadIniFile(std::string_view path);
    // A QMZ form is read with the limit of its use on the length of its text: a form that
    // would expand to more is refused (16006, 16007) before any of it is inflated.
    bool ReadQmzFile(std::string_view path) { return ReadQmzFile(path, kAnyTextLength); }
    bool ReadQmzFile(std::string_view path, uint32_t maxText);
    bool ReadQmzString(const void* bytes, int32_t length) {
        return ReadQmzString(bytes, length, kAnyTextLength);
    }
    bool ReadQmzString(const void* bytes, int32_t length, uint32_t maxText);
    static constexpr uint32_t kAnyTextLength = compress::kMaxOriginalSize;

    bool CreateOutputFile(std::string_view path);
    // Writes the text without its trailing blanks and CR LF, until a write has failed.
    void WriteOutputLine(std::string_view text);
    // The output file's bytes collect here and go to the file in whole blocks, so that a
    // document of many short lines costs a write call per block, not one per line. A writer
    // may put its bytes here itself, calling WriteOutputBlocks when OutputBlockFull.
    static constexpr size_t kOutputBlock = 256 * 1024;
    std::string& OutputBuffer() { return M_OUTPBUFFER; }
    bool OutputBlockFull() const { return M_OUTPBUFFER.size() >= kOutputBlock; }
    // Writes the whole blocks the buffer holds; the rest stays for what comes next.
    void WriteOutputBlocks();
    // Writes the rest of the buffer and puts the written file in place, flushed to disk, in
    // one rename: until then the old file stays whole. A failure is the write error 19002.
    void CloseOutputFile();
    void CloseIniFile() {}
    bool WriteOutFailed() const { return M_WRITEOUTFAILED; }
    static int64_t FileSize(std::string_view path);

    // The QMZ form of the text up to its first NUL, into a file or into a caller's buffer
    // (the form and one blank byte; a buffer that cannot hold them is a failure).
    bool CompressToQmz(std::string_view outputPath, std::string_view text, bool toMemory,
                       int32_t* outputLength, char* buffer, int32_t bufferSize);
    // Room enough for the QMZ form of a text of n bytes and the blank after it.
    static size_t QmzFormBound(size_t n);
    // Reads the QMZ form from a file or from memory into the line queue.
    enum class QmzRead { Ok, Failed, TooLarge };
    QmzRead DecompressQmz(std::string_view inputPath, bool fromMemory, int32_t length,
                          const void* form, uint32_t maxText = kAnyTextLength);

    int32_t ErrNo() const { return M_ERRNO; }
    const std::string& ErrMsg() const { return M_ERRMSG; }
    const std::string& InputFilePath() const { return M_INPFILEPATH; }
    int64_t InputFileSize() const { return M_INPFILESIZE; }

  private:
    bool fail(int32_t number, std::string_view text);
    bool failQuoted(int32_t number, std::string_view text);
    void clearError();
    QmzRead decodeQmz(std::string_view form, uint32_t maxText);
    // Bytes to the output file; false (and the write error set) once a write has failed.
    bool writeOut(std::string_view bytes);

    cXmlTool* M_TOOLREF = nullptr;
    // Puts a rewritten text in the line's place: over the old one when it fits, else at the
    // buffer's end.
    void replaceLine(InputLine& line, std::string_view text);
    // A line into the queue; mayRewrite false: it holds no tab and no "/>".
    void addLine(std::string_view line, int32_t lineNo, bool mayRewrite);
    void storeLine(std::string_view text, int32_t lineNo);
    // Every rewrite of the queue, line by line as the text is split, into the sink.
    void sendLines(std::string_view text, LineSink& sink);

    // What the queued lines may hold, so that the rewrites they cannot need are passed by:
    // known only for a text split here, and assumed for lines added one by one.
    bool M_MAYHOLDCOMMENTS = true;
    bool M_MAYHOLDBARETAGS = true;
    std::vector<InputLine> M_INPFILEQ;
    std::string M_LINEBUFFER;
    LineSink* M_SINK = nullptr;
    size_t M_INPQINX = 0;
    std::string M_INPFILEPATH;
    std::string M_OUTPFILEPATH;
    std::unique_ptr<rt::FileReplacement> M_OUTPFILE;
    std::string M_OUTPBUFFER;
    bool M_WRITEOUTFAILED = false;
    int64_t M_INPFILESIZE = 0;
    int64_t M_INPUTXMLTEXTSIZE = 0;
    int32_t M_ERRNO = 0;
    std::string M_ERRMSG;
};

// Sends a reader's XML lines to a sink for as long as it lives.
class SendingLines {
  public:
    SendingLines(cXmlReader& reader, LineSink& sink) : reader_(reader) {
        reader_.SendLinesTo(&sink);
    }
    ~SendingLines() { reader_.SendLinesTo(nullptr); }
    SendingLines(const SendingLines&) = delete;
    SendingLines& operator=(const SendingLines&) = delete;

  private:
    cXmlReader& reader_;
};

}  // namespace qm::markup
