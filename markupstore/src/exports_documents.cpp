// The exported calls of the library frame and of documents, loading and saving: one check of
// the arguments each, then one operation of the slot's document.
#include <algorithm>
#include <climits>
#include <vector>

#include "common/gstring.hpp"
#include "markupstore/markupstore.h"
#include "markupstore/src/library.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/queue.hpp"

using qm::markup::cXmlReader;
using qm::markup::cXmlTool;
using qm::markup::Library;
using qm::markup::SlotLookup;

namespace {

// Callers hold documents by slot number, and the calls here translate that number, the raw
// pointers and the sizes into arguments for the slot's document. The loading calls share one
// helper, which puts a new document into the slot before it loads, so a failed load does not bring
// the former one back. The other document calls look up the present document and differ in how
// they treat an empty slot: some count it as success, others answer 0. Errors are kept in the
// single library instance, from which the last-error calls read them.
Library& lib() {
    return Library::instance();
}

// Lets a null text from the caller pass as an empty one, since building a string_view from a null
// pointer is undefined.
std::string_view textOf(const char* s) {
    return s != nullptr ? std::string_view(s) : std::string_view();
}

// Replaces the slot's document, then loads into the new one; a failure is error 4.
template <class Load>
uint8_t loadInto(int32_t tool, Load load) {
    // The new document is in the slot before the load starts. When the load fails, the slot keeps
    // this new document, and the earlier one is gone.
    const SlotLookup slot = lib().NewToolInSlot(tool);
    if (!slot.ok) {
        return 0;
    }
    if (!load(*slot.tool)) {
        // The new tool is still in the slot here, so its error details can be read from it.
        lib().SetToolError(qm::markup::kToolFailed, "Tool Err#", *slot.tool);
        return 0;
    }
    return 1;
}

// The slot's document when the number is good; `empty` tells a good number of an empty slot.
cXmlTool* documentOf(int32_t tool, bool& good) {
    const SlotLookup slot = lib().ToolOfSlot(tool);
    // A null result has two causes, a bad number and an empty slot. Calls that accept an empty
    // slot return `good`, while those that need a document test the pointer.
    good = slot.ok;
    return slot.tool;
}

std::string_view bytesOf(const CGString& s) {
    // The pointer is read only for a positive size; otherwise the view is empty with a null data
    // pointer.
    return s.StringSize() > 0 ? std::string_view(s.StringPtr(), static_cast<size_t>(s.StringSize()))
                              : std::string_view();
}

// A caller's limit on a form's text: none above the library's own, nothing below 0.
uint32_t textLimit(int32_t maxTextBytes) {
    // The lower bound is applied before the cast: -1 becomes 0, whereas cast directly it would be
    // 4294967295 and come out as the library's full limit. A value above kAnyTextLength is cut to
    // it.
    return std::min(static_cast<uint32_t>(std::max(maxTextBytes, 0)), cXmlReader::kAnyTextLength);
}

}  // namespace

QM_EXTERN_C_BEGIN

void MARKUPSTORE_INIT(void* errorObject, void* settingsObject) {
    lib().Host().init(errorObject, settingsObject);
}

void MARKUPSTORE_KILL(void) {
    lib().Host().kill();
}

uint8_t MARKUP_INITIALIZE(const XEI* xei) {
    // The zeroed group stands in for a null pointer: its version is 0, so it fails the version
    // test below without a case of its own.
    XEI group{};
    if (xei != nullptr) {
        group = *xei;
    }
    if (group.VERSIONNO != 1) {
        lib().SetError(qm::markup::kBadStartVersion, "Bad Param Group Version Number");
        return 0;
    }
    // Tested after the version, so a group wrong in both reports the version error.
    if (group.GROUPSIZE != 8) {
        lib().SetError(qm::markup::kBadStartSize, "Bad Param Group Size");
        return 0;
    }
    return 1;
}

int32_t MARKUP_LASTERRNO(void) {
    return lib().LastErrNo();
}

void MARKUP_LASTERRMSG(char* out) {
    if (out != nullptr) {
        // No size is passed, so the caller's buffer must hold kLastErrorWidth bytes; a shorter
        // message is padded with blanks.
        qm::rt::putPadded(out, qm::markup::kLastErrorWidth, lib().LastErrMsg());
    }
}

uint8_t MARKUP_CREATETOOL(int32_t tool) {
    return lib().NewToolInSlot(tool).ok ? 1 : 0;
}

uint8_t MARKUP_CLEARTOOL(int32_t tool) {
    bool good = false;
    // An empty slot has nothing to clear and still counts as success; only a bad number gives 0.
    if (cXmlTool* t = documentOf(tool, good)) {
        t->ClearTool();
    }
    return good ? 1 : 0;
}

uint8_t MARKUP_DISPOSETOOL(int32_t tool) {
    return lib().DisposeToolInSlot(tool) ? 1 : 0;
}

uint8_t MARKUP_TOOLSTATUS(int32_t tool) {
    bool good = false;
    const cXmlTool* t = documentOf(tool, good);
    // Three outcomes: 0 for a bad number, 1 for a good number with an empty slot, otherwise the
    // document's own status.
    return !good ? 0 : t == nullptr ? 1 : t->Status();
}

void MARKUP_LOADEDFILENAME(char* out, int32_t tool) {
    if (out == nullptr) {
        return;
    }
    bool good = false;
    const cXmlTool* t = documentOf(tool, good);
    // The caller's buffer must hold 255 bytes. Without a document it is filled with blanks,
    // whether the slot is empty or the number bad.
    qm::rt::putPadded(out, 255, t != nullptr ? t->LoadedFileName() : std::string());
}

uint8_t MARKUP_LOADFROMXMLFILE(int32_t tool, const char* file) {
    // Capturing by reference is sound here because loadInto runs the lambda before it returns,
    // while the caller's text is still there.
    return loadInto(tool, [&](cXmlTool& t) { return t.LoadXmlFile(textOf(file)); });
}

uint8_t MARKUP_LOADFROMQMZFILE(int32_t tool, const char* file) {
    return loadInto(tool, [&](cXmlTool& t) { return t.LoadQmzFile(textOf(file)); });
}

uint8_t MARKUP_LOADFROMQMZFILEUPTO(int32_t tool, const char* file, int32_t maxTextBytes) {
    return loadInto(
        tool, [&](cXmlTool& t) { return t.LoadQmzFile(textOf(file), textLimit(maxTextBytes)); });
}

uint8_t MARKUP_LOADFROMINIFILE(int32_t tool, const char* iniFile, const char* rootName) {
    return loadInto(tool,
                    [&](cXmlTool& t) { return t.LoadIniFile(textOf(iniFile), textOf(rootName)); });
}

uint8_t MARKUP_LOADXMLFROMGSTRING(int32_t tool, const CGString* xml) {
    return loadInto(tool, [&](cXmlTool& t) {
        // A null string object is loaded as empty text, not refused beforehand, so the slot's
        // former document is replaced in that case as well.
        return t.LoadXmlCString(xml != nullptr ? bytesOf(*xml) : std::string_view());
    });
}

uint8_t MARKUP_LOADQMZFROMGSTRING(int32_t tool, const CGString* qmz) {
    // INT32_MAX passes through textLimit, which cuts it to kAnyTextLength if that is smaller, so
    // this call adds no limit of its own.
    return MARKUP_LOADQMZFROMGSTRINGUPTO(tool, qmz, INT32_MAX);
}

uint8_t MARKUP_LOADQMZFROMGSTRINGUPTO(int32_t tool, const CGString* qmz, int32_t maxTextBytes) {
    return loadInto(tool, [&](cXmlTool& t) {
        const std::string_view bytes = qmz != nullptr ? bytesOf(*qmz) : std::string_view();
        // An empty or null string arrives as a null pointer with size 0.
        return t.LoadQmzCString(bytes.data(), static_cast<int32_t>(bytes.size()),
                                textLimit(maxTextBytes));
    });
}

uint8_t MARKUP_LOADXMLFROMCSTRING(int32_t tool, const char* xml, int32_t size) {
    return loadInto(tool, [&](cXmlTool& t) {
        // A size of 0 or less counts as no text; this also keeps a negative size from turning into
        // a huge one in the cast.
        const std::string_view text = xml != nullptr && size > 0
                                          ? std::string_view(xml, static_cast<size_t>(size))
                                          : std::string_view();
        return t.LoadXmlCString(text);
    });
}

uint8_t MARKUP_LOADQMZFROMCSTRING(int32_t tool, const char* qmz, int32_t size, int32_t length) {
    return loadInto(tool, [&](cXmlTool& t) {
        // Never more bytes than the buffer holds.
        const int32_t n = size > 0 && length > size ? size : length;
        // With size 100 and length 250, n is 100; with length 40 it stays 40. A size of 0 or less
        // sets no bound, so length is taken as given. A null buffer is passed with 0 bytes.
        return t.LoadQmzCString(qmz, qmz != nullptr ? n : 0);
    });
}

uint8_t MARKUP_CONSTRUCTROOT(int32_t tool, const char* rootName) {
    return loadInto(tool, [&](cXmlTool& t) { return t.ConstructRoot(textOf(rootName)); });
}

uint8_t MARKUP_WRITEOUT(int32_t tool, const char* file, uint8_t xmlForm) {
    bool good = false;
    cXmlTool* t = documentOf(tool, good);
    // Built ahead of the tests because each error text below starts with it.
    const std::string n = "Tool #" + std::to_string(tool);
    if (!good) {
        return 0;
    }
    if (t == nullptr) {
        lib().SetError(qm::markup::kNoSuchTool, n + " does not exist.");
        return 0;
    }
    // The comparison relies on the order of the status values: kStatusLoadedXml is the lowest that
    // counts as writable, so a new status must be placed with that in mind.
    if (t->Status() < qm::markup::kStatusLoadedXml) {
        lib().SetError(qm::markup::kNothingWritable,
                       n + " does not contain any writable information.");
        return 0;
    }
    const bool ok = xmlForm != 0 ? t->WriteXmlFile(textOf(file)) : t->WriteQmzFile(textOf(file));
    if (!ok) {
        // This replaces the tool's own details with one general text that names the form, such as
        // "Tool #2 QMZ Write-out operation failed."
        lib().SetError(qm::markup::kWriteOutFailed,
                       n + (xmlForm != 0 ? " XML" : " QMZ") + " Write-out operation failed.");
        return 0;
    }
    return 1;
}

uint8_t MARKUP_GETXMLFORMGSTRING(int32_t tool, CGString* out) {
    // Emptied before the lookup, so a caller whose call yields nothing does not find the text of
    // an earlier call in it.
    if (out != nullptr) {
        out->DisposeOfString();
    }
    bool good = false;
    cXmlTool* t = documentOf(tool, good);
    if (t != nullptr && out != nullptr) {
        // When the document gives no form, the string stays empty and the call still returns 1:
        // the result speaks only for the tool number, so callers must look at the string too.
        if (const auto xml = t->GetXmlForm()) {
            out->LoadCString(xml->c_str());
        }
    }
    return good ? 1 : 0;
}

uint8_t MARKUP_GETQMZFORMGSTRING(int32_t tool, CGString* out) {
    if (out != nullptr) {
        out->DisposeOfString();
    }
    bool good = false;
    cXmlTool* t = documentOf(tool, good);
    if (t != nullptr && out != nullptr) {
        if (const auto form = t->GetQmzForm()) {
            // The form is handed over with its length, so its end does not depend on a terminating
            // zero.
            out->LoadMemory(form->data(), static_cast<int32_t>(form->size()));
        }
    }
    return good ? 1 : 0;
}

uint8_t MARKUP_GETXMLFORM(int32_t tool, char* out, int32_t size) {
    // Ended at once, so the buffer reads as an empty string if there is no document; a size of 0
    // or less means not even this byte may be written.
    if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    bool good = false;
    cXmlTool* t = documentOf(tool, good);
    if (t != nullptr && out != nullptr && size > 0) {
        t->GetXmlFormCString(out, static_cast<size_t>(size));
    }
    return good ? 1 : 0;
}

int32_t MARKUP_GETQMZFORM(int32_t tool, char* out, int32_t size, int32_t /*unused*/) {
    if (out != nullptr && size > 0) {
        out[0] = '\0';
    }
    bool good = false;
    cXmlTool* t = documentOf(tool, good);
    // A bad number, an empty slot and a null buffer all give 0, the same value as a failed write.
    if (t == nullptr || out == nullptr) {
        return 0;
    }
    const int32_t count = t->GetQmzFormCString(out, size);
    // A count of 0 is taken as failure, and the document's own error is made the library's last
    // error.
    if (count == 0) {
        lib().SetError(t->ErrNo(), t->ErrMsg());
    }
    return count;
}

int32_t MARKUP_OUTPUTFILESIZE(int32_t tool, uint8_t excludeProtected) {
    bool good = false;
    const cXmlTool* t = documentOf(tool, good);
    if (t == nullptr) {
        return 0;
    }
    const int64_t n = t->OutputSize(excludeProtected != 0);
    // The size is counted in 64 bits but returned in 32: 3000000000 comes back as 2147483647, so
    // that value means "at least this much".
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

uint8_t MARKUP_OUTPUTTOINI(int32_t tool, const char* iniFile, uint8_t append) {
    bool good = false;
    cXmlTool* t = documentOf(tool, good);
    if (t == nullptr) {
        return 0;
    }
    if (!t->OutputToIni(textOf(iniFile), append != 0)) {
        // The document remains as the source of the error details; a bad number or an empty slot
        // has already returned 0 above.
        lib().SetToolError(qm::markup::kToolFailed, "Tool Err#", *t);
        return 0;
    }
    return 1;
}

uint8_t MARKUP_FILLUPTREEQUEUE(int32_t tool, int32_t queue, uint8_t signedLevels) {
    bool good = false;
    cXmlTool* t = documentOf(tool, good);
    if (!good) {
        return 0;
    }
    auto* q = qm::rt::lookupQueue<qm::rt::Queue<XMLTREEQTYP>>(queue);
    if (t == nullptr || q == nullptr) {
        // An empty slot is success and the caller's queue keeps its old rows, because the free
        // below is not reached. A missing queue is 0.
        return t == nullptr ? 1 : 0;
    }
    // The rows are gathered in a vector first, so the caller's queue is emptied and refilled only
    // after the walk has ended.
    std::vector<qm::markup::TreeRow> rows;
    const bool filled = t->FillTreeQueue(rows, signedLevels != 0);
    q->free();
    for (const auto& r : rows) {
        // Value-initialised afresh for each entry, so nothing carries over from the row before.
        XMLTREEQTYP row{};
        row.NAME = r.NAME;
        row.LEVEL = r.LEVEL;
        row.VALUE = r.VALUE;
        row.TYPECODE = r.TYPECODE;
        row.ELEMENTHANDLE = r.ELEMENTHANDLE;
        row.HASATTRIBUTES = r.HASATTRIBUTES;
        q->add(row);
    }
    return filled ? 1 : 0;
}

QM_EXTERN_C_END
