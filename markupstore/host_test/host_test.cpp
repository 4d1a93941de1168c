// The library as a host program meets it: loaded with dlopen from the build's program folder,
// every call through the exported C names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gstring.hpp"
#include "markupstore/markupstore.h"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/queue.hpp"
#include "testkit/files.hpp"
#include "testkit/library.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace {

using qm::common::cGString;
using qm::testkit::readFile;
using qm::testkit::TempFolder;
using qm::testkit::writeFile;

// The exports, looked up once.
struct MarkupStore {
// Declares a member named after the export plus an underscore, with the type the header gives the
// function, and looks it up under the spelled name. Since decltype doesn't evaluate its operand,
// the test needs no link to the library. A changed signature in the header changes the pointer's
// type, so calls that no longer fit fail to compile.
#define QM_MARKUP_CALL(name) \
    decltype(&name) name##_ = qm::testkit::symbol<decltype(name)>(lib, #name)
    // First, so that it is loaded before the calls below are looked up.
    void* lib = dlopen(qm::testkit::binFile("libMarkupStore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    QM_MARKUP_CALL(MARKUPSTORE_INIT);
    QM_MARKUP_CALL(MARKUPSTORE_KILL);
    QM_MARKUP_CALL(MARKUP_INITIALIZE);
    QM_MARKUP_CALL(MARKUP_LASTERRNO);
    QM_MARKUP_CALL(MARKUP_LASTERRMSG);
    QM_MARKUP_CALL(MARKUP_CREATETOOL);
    QM_MARKUP_CALL(MARKUP_CLEARTOOL);
    QM_MARKUP_CALL(MARKUP_DISPOSETOOL);
    QM_MARKUP_CALL(MARKUP_TOOLSTATUS);
    QM_MARKUP_CALL(MARKUP_LOADEDFILENAME);
    QM_MARKUP_CALL(MARKUP_LOADFROMXMLFILE);
    QM_MARKUP_CALL(MARKUP_LOADFROMQMZFILE);
    QM_MARKUP_CALL(MARKUP_LOADFROMINIFILE);
    QM_MARKUP_CALL(MARKUP_LOADXMLFROMGSTRING);
    QM_MARKUP_CALL(MARKUP_LOADQMZFROMGSTRING);
    QM_MARKUP_CALL(MARKUP_LOADXMLFROMCSTRING);
    QM_MARKUP_CALL(MARKUP_LOADQMZFROMCSTRING);
    QM_MARKUP_CALL(MARKUP_CONSTRUCTROOT);
    QM_MARKUP_CALL(MARKUP_WRITEOUT);
    QM_MARKUP_CALL(MARKUP_GETXMLFORMGSTRING);
    QM_MARKUP_CALL(MARKUP_GETQMZFORMGSTRING);
    QM_MARKUP_CALL(MARKUP_GETXMLFORM);
    QM_MARKUP_CALL(MARKUP_GETQMZFORM);
    QM_MARKUP_CALL(MARKUP_OUTPUTFILESIZE);
    QM_MARKUP_CALL(MARKUP_OUTPUTTOINI);
    QM_MARKUP_CALL(MARKUP_FILLUPTREEQUEUE);
    QM_MARKUP_CALL(MARKUP_NAVIG_GETDOCUMENTROOT);
    QM_MARKUP_CALL(MARKUP_NAVIG_FIRSTCHILDELEMENT);
    QM_MARKUP_CALL(MARKUP_NAVIG_NEXTCHILDELEMENT);
    QM_MARKUP_CALL(MARKUP_NAVIG_ELEMENTPROPERTIES);
    QM_MARKUP_CALL(MARKUP_EDIT_RENAMEELEMENT);
    QM_MARKUP_CALL(MARKUP_EDIT_GETELEMENTNAME);
    QM_MARKUP_CALL(MARKUP_EDIT_PUTELEMENTVALUE);
    QM_MARKUP_CALL(MARKUP_EDIT_GETELEMENTVALUE);
    QM_MARKUP_CALL(MARKUP_EDIT_DELETEELEMENT);
    QM_MARKUP_CALL(MARKUP_ATTRIB_PUTELEMENTATTRIB);
    QM_MARKUP_CALL(MARKUP_ATTRIB_FILLUPQUEUE);
    QM_MARKUP_CALL(MARKUP_SRCH_FIRSTMATCH);
    QM_MARKUP_CALL(MARKUP_SRCH_NEXTMATCH);
    QM_MARKUP_CALL(MARKUP_EDIT_ADDELEMENT);
    QM_MARKUP_CALL(MARKUP_EDIT_ADDSEVERALELEMENTS);
    QM_MARKUP_CALL(MARKUP_EDIT_DIRECTMOVE);
    QM_MARKUP_CALL(MARKUP_CLIPB_COPYTOCLIPBOARD);
    QM_MARKUP_CALL(MARKUP_CLIPB_COPYFROMCLIPBOARD);
    QM_MARKUP_CALL(MARKUP_CLIPB_REPLACEFROMCLIPBOARD);
    QM_MARKUP_CALL(MARKUP_LOADFROMCLIPBOARD);
    QM_MARKUP_CALL(MARKUP_CLIPB_CLEARCLIPBOARD);
    QM_MARKUP_CALL(MARKUP_CLIPB_ROOTELEMENTNAME);
    QM_MARKUP_CALL(MARKUP_CLIPB_DEBUG);
    QM_MARKUP_CALL(MARKUP_LOCK_ALLOCATE);
    QM_MARKUP_CALL(MARKUP_LOCK_GET);
    QM_MARKUP_CALL(MARKUP_LOCK_RELEASE);
    QM_MARKUP_CALL(MARKUP_LOCK_SET);
    QM_MARKUP_CALL(MARKUP_LOCK_SETAGAIN);
    QM_MARKUP_CALL(MARKUP_IDENT_ADDDATAELEMENTS);
    QM_MARKUP_CALL(MARKUP_IDENT_GETHANDLE);
    QM_MARKUP_CALL(MARKUP_WRAP_ADD);
    QM_MARKUP_CALL(MARKUP_WRAP_REMOVE);
    QM_MARKUP_CALL(MARKUP_WRAP_ADDDATAELEMENTS);
    QM_MARKUP_CALL(MARKUP_WRAP_GETHANDLE);
    QM_MARKUP_CALL(QMXFORM_COMPRESSSTRING);
    QM_MARKUP_CALL(QMXFORM_DECOMPRESS);
#undef QM_MARKUP_CALL

    // The message arrives in a fixed field of 1100 characters without a length, so the whole field
    // goes to clip, which cuts it down to the bare text that the tests compare.
    std::string lastError() const {
        char text[1100];
        MARKUP_LASTERRMSG_(text);
        return qm::rt::clip(std::string_view(text, sizeof text));
    }
    // Goes through a buffer of 65536 characters and keeps the text up to the first zero. The call
    // also answers 1 when it has to cut the form, so a document of 65536 characters or more would
    // be compared shortened.
    std::string xmlOf(int32_t tool) const {
        std::string buffer(1 << 16, '\0');
        EXPECT_EQ(MARKUP_GETXMLFORM_(tool, buffer.data(), static_cast<int32_t>(buffer.size())), 1);
        return buffer.c_str();
    }
};

// The library is loaded at the first call and then shared by the tests of the process. Its slots,
// clipboards, claims and last error therefore outlive a test, which is why the tests use their own
// slot numbers and dispose of their tools at the end.
const MarkupStore& store() {
    static MarkupStore s;
    return s;
}

// The line that starts a written document. As a string_view it has to be made a std::string before
// text can be added to it with a plus.
constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// One element with a value and an attribute, one with a child, and one empty in the short form, on
// unindented lines, so that the written form differs visibly from what was read.
const std::string kDoc = "<Doc>\r\n<A k='1'>1</A>\r\n<B><C/></B>\r\n</Doc>\r\n";
// kDoc as the library writes it: two blanks of indentation for each level, and the short <C/>
// spelled out as a pair of tags. Each way of loading and saving has to arrive at this same text.
const std::string kWritten = std::string(kDecl) +
                             "<Doc>\r\n  <A k='1'>1</A>\r\n  <B>\r\n    <C></C>\r\n  </B>\r\n"
                             "</Doc>\r\n";

TEST(MarkupHost, StartUpAndErrors) {
    const auto& m = store();
    int error = 0, settings = 0;
    m.MARKUPSTORE_INIT_(&error, &settings);
    m.MARKUPSTORE_INIT_(nullptr, nullptr);
    EXPECT_EQ(m.MARKUP_INITIALIZE_(nullptr), 0);
    // The valid pair is 1 and 8. Each failing try spoils just one of the two, so the error tells
    // which was refused: 9 as the second gives 102, 2 as the first gives 101.
    XEI xei{1, 9};
    EXPECT_EQ(m.MARKUP_INITIALIZE_(&xei), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 102);
    EXPECT_EQ(m.lastError(), "Bad Param Group Size");
    xei = {2, 8};
    EXPECT_EQ(m.MARKUP_INITIALIZE_(&xei), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 101);
    xei = {1, 8};
    EXPECT_EQ(m.MARKUP_INITIALIZE_(&xei), 1);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 101) << "a success leaves the last error";

    // The slots run from 1 to 30, so 0 and 31 lie just outside. For such a number the status is 0,
    // which differs from the 1 of a valid slot that holds no tool.
    for (int32_t bad : {0, 31, -4}) {
        EXPECT_EQ(m.MARKUP_CREATETOOL_(bad), 0);
        EXPECT_EQ(m.MARKUP_LASTERRNO_(), 1);
        EXPECT_EQ(m.lastError(), "Bad Tool no = " + std::to_string(bad));
        EXPECT_EQ(m.MARKUP_TOOLSTATUS_(bad), 0);
    }
    // The last valid slot. Status 2 stands for a tool with an empty document, and disposing of it
    // takes the slot back to 1.
    EXPECT_EQ(m.MARKUP_CREATETOOL_(30), 1);
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(30), 2);
    EXPECT_EQ(m.MARKUP_DISPOSETOOL_(30), 1);
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(30), 1);
    EXPECT_EQ(m.MARKUP_DISPOSETOOL_(30), 1) << "an empty slot disposes fine";
    // No later test calls MARKUPSTORE_INIT again, so the ones that run after this depend on the
    // library still answering after the call.
    m.MARKUPSTORE_KILL_();
}

TEST(MarkupHost, WriteOutNeedsContent) {
    const auto& m = store();
    TempFolder dir;
    const std::string out = dir.file("out.xml");
    // Slot 5 goes through three states here: no tool (error 9), a tool with an empty document
    // (error 14) and a document with a root, which can be written. The last argument picks the
    // form, 1 for XML and 0 for QMZ.
    EXPECT_EQ(m.MARKUP_WRITEOUT_(5, out.c_str(), 1), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 9);
    EXPECT_EQ(m.lastError(), "Tool #5 does not exist.");
    ASSERT_EQ(m.MARKUP_CREATETOOL_(5), 1);
    EXPECT_EQ(m.MARKUP_WRITEOUT_(5, out.c_str(), 1), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 14);
    EXPECT_EQ(m.lastError(), "Tool #5 does not contain any writable information.");
    ASSERT_EQ(m.MARKUP_CONSTRUCTROOT_(5, "Report"), 1);
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(5), 5);
    ASSERT_EQ(m.MARKUP_WRITEOUT_(5, out.c_str(), 1), 1);
    EXPECT_EQ(readFile(out), std::string(kDecl) + "<Report></Report>\r\n");
    // The test never makes the folder "no", so the file cannot be opened for writing, although the
    // document itself is writable.
    EXPECT_EQ(m.MARKUP_WRITEOUT_(5, dir.file("no/x.Qmz").c_str(), 0), 0);
    EXPECT_EQ(m.lastError(), "Tool #5 QMZ Write-out operation failed.");
    // A blank is not allowed in a root name. The error number is the general 4 of a failed load;
    // the particular cause, 9003, stands only in the text. The old document is dropped although
    // the new root is refused, so the status falls from 5 to 2.
    EXPECT_EQ(m.MARKUP_CONSTRUCTROOT_(5, "two words"), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 4);
    EXPECT_EQ(m.lastError(), "Tool Err#9003: Illegal Root Name: two words");
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(5), 2) << "a failed load leaves the emptied document";
    m.MARKUP_DISPOSETOOL_(5);
}

TEST(MarkupHost, LoadSaveAndReloadInEveryForm) {
    const auto& m = store();
    TempFolder dir;
    writeFile(dir.file("in.xml"), kDoc);
    ASSERT_EQ(m.MARKUP_LOADFROMXMLFILE_(1, dir.file("in.xml").c_str()), 1) << m.lastError();
    // Above 2 the status tells where the document came from: 3 for loaded XML, 4 for an INI file,
    // 5 for a constructed root and 6 for a clipboard.
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(1), 3);
    char name[255];
    m.MARKUP_LOADEDFILENAME_(name, 1);
    EXPECT_EQ(qm::rt::clip(std::string_view(name, 255)), dir.file("in.xml"));
    EXPECT_EQ(m.xmlOf(1), kWritten);
    // The size counts the whole written form, the declaration and the two-character line ends
    // included.
    EXPECT_EQ(m.MARKUP_OUTPUTFILESIZE_(1, 0), static_cast<int32_t>(kWritten.size()));

    ASSERT_EQ(m.MARKUP_WRITEOUT_(1, dir.file("out.Qmz").c_str(), 0), 1);
    ASSERT_EQ(m.MARKUP_LOADFROMQMZFILE_(2, dir.file("out.Qmz").c_str()), 1) << m.lastError();
    EXPECT_EQ(m.xmlOf(2), kWritten);

    std::string form(4096, '\0');
    // The result is the number of bytes put into the buffer, not a yes or no, and the lines below
    // cut the form to it. The assertion must come before that, because the number is cast to an
    // unsigned size.
    const int32_t n = m.MARKUP_GETQMZFORM_(1, form.data(), static_cast<int32_t>(form.size()), 0);
    ASSERT_GT(n, 23);
    EXPECT_EQ(form.substr(0, static_cast<size_t>(n)), readFile(dir.file("out.Qmz")));
    // The size of the buffer, 4096, and the length of the form in it, n, are separate arguments.
    ASSERT_EQ(m.MARKUP_LOADQMZFROMCSTRING_(3, form.data(), static_cast<int32_t>(form.size()), n),
              1);
    EXPECT_EQ(m.xmlOf(3), kWritten);

    // A cGString carries its own length, so the text is taken by StringSize instead of up to a
    // zero. Slot 4 is loaded three times without being disposed of in between: each load replaces
    // the document before it.
    cGString xml, qmz;
    ASSERT_EQ(m.MARKUP_GETXMLFORMGSTRING_(1, &xml), 1);
    EXPECT_EQ(std::string(xml.StringPtr(), static_cast<size_t>(xml.StringSize())), kWritten);
    ASSERT_EQ(m.MARKUP_GETQMZFORMGSTRING_(1, &qmz), 1);
    ASSERT_EQ(m.MARKUP_LOADQMZFROMGSTRING_(4, &qmz), 1);
    EXPECT_EQ(m.xmlOf(4), kWritten);
    ASSERT_EQ(m.MARKUP_LOADXMLFROMGSTRING_(4, &xml), 1);
    EXPECT_EQ(m.xmlOf(4), kWritten);
    ASSERT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(4, kDoc.c_str(), static_cast<int32_t>(kDoc.size())), 1);
    EXPECT_EQ(m.xmlOf(4), kWritten);

    // Ten characters hold nine of text and the closing zero, so "<?xml ver" is what remains. The
    // result is 1 all the same, so a caller cannot tell from it that the form was cut.
    std::string small(10, 'x');
    EXPECT_EQ(m.MARKUP_GETXMLFORM_(4, small.data(), 10), 1);
    EXPECT_EQ(std::string(small.c_str()), std::string(kDecl).substr(0, 9));
    for (int32_t t = 1; t <= 4; ++t) {
        m.MARKUP_DISPOSETOOL_(t);
    }
}

TEST(MarkupHost, EmptySlotsAndFailedLoads) {
    const auto& m = store();
    cGString out;
    // The old text shows that the call clears the string itself. It does so for the empty slot 7,
    // which counts as a success, and also for the invalid slot 0, which fails.
    out.LoadCString("stale");
    EXPECT_EQ(m.MARKUP_GETXMLFORMGSTRING_(7, &out), 1);
    EXPECT_EQ(out.StringSize(), 0);
    out.LoadCString("stale");
    EXPECT_EQ(m.MARKUP_GETXMLFORMGSTRING_(0, &out), 0);
    EXPECT_EQ(out.StringSize(), 0);

    // The last error stays until another is recorded, so a known one is set first. Had
    // MARKUP_GETQMZFORM recorded an error of its own for the empty slot, the 1 would no longer be
    // there.
    m.MARKUP_CREATETOOL_(99);  // error 1
    char form[64];
    EXPECT_EQ(m.MARKUP_GETQMZFORM_(7, form, sizeof form, 0), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 1) << "an empty slot records no error";
    EXPECT_EQ(m.MARKUP_OUTPUTFILESIZE_(7, 0), 0);

    // The length is an upper limit: kDoc has 44 characters, and the text ends at its zero well
    // before 1000.
    ASSERT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(7, kDoc.c_str(), 1000), 1);
    EXPECT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(7, "text\n<R></R>", 100), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 4);
    EXPECT_EQ(m.lastError(), "Tool Err#6004: Append Line: First char not <");
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(7), 2) << "the old document is gone all the same";
    // The array is 41 bytes long, 40 digits and the closing zero, and is given as filled to the
    // end. The message shows that the load got as far as decompressing it.
    const char junk[] = "0123456789012345678901234567890123456789";
    EXPECT_EQ(m.MARKUP_LOADQMZFROMCSTRING_(7, junk, sizeof junk, sizeof junk), 0);
    EXPECT_EQ(m.lastError(),
              "Tool Err#7002: Read Failed for QMZ CString: QMZ string decompression failed");
    m.MARKUP_DISPOSETOOL_(7);
}

TEST(MarkupHost, TreeQueue) {
    const auto& m = store();
    qm::rt::RegisteredQueue<XMLTREEQTYP> q;
    // A blank row makes it visible whether a call clears the queue. The three cases differ: an
    // empty slot answers 1 and leaves the row, an empty document answers 0 and removes it, and a
    // document with a root fills in rows of its own.
    q.queue().add(XMLTREEQTYP{});
    EXPECT_EQ(m.MARKUP_FILLUPTREEQUEUE_(8, q.handle(), 1), 1);
    EXPECT_EQ(q.queue().count(), 1u) << "an empty slot leaves the rows in place";
    m.MARKUP_CREATETOOL_(8);
    EXPECT_EQ(m.MARKUP_FILLUPTREEQUEUE_(8, q.handle(), 1), 0);
    EXPECT_EQ(q.queue().count(), 0u);
    ASSERT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(8, kDoc.c_str(), 1000), 1);
    ASSERT_EQ(m.MARKUP_FILLUPTREEQUEUE_(8, q.handle(), 0), 1);
    // One row for each of Doc, A, B and C. Rows count from 1, and the root comes first, so row 2
    // is A.
    ASSERT_EQ(q.queue().count(), 4u);
    const XMLTREEQTYP& a = *q.queue().get(2);
    EXPECT_EQ(a.NAME.str(), "A");
    EXPECT_EQ(+a.LEVEL, -1);
    EXPECT_EQ(a.VALUE.str(), "1");
    EXPECT_EQ(+a.TYPECODE, 3);
    EXPECT_EQ(+a.HASATTRIBUTES, 1);
    EXPECT_NE(+a.ELEMENTHANDLE, 0);
    EXPECT_EQ(+q.queue().get(1)->TYPECODE, 2);
    m.MARKUP_DISPOSETOOL_(8);
}

TEST(MarkupHost, IniInAndOut) {
    const auto& m = store();
    TempFolder dir;
    const std::string ini = dir.file("in.ini");
    // Each section becomes an element below the root and each key a child of its section. The
    // blanks around the first equals sign do not become part of the name or the value, and a key
    // without a value gives an empty element.
    writeFile(ini, "Loose=1\n[Main]\nName = Ann Lee\nPort=8080\n[Other]\nEmpty=\n");
    ASSERT_EQ(m.MARKUP_LOADFROMINIFILE_(9, ini.c_str(), "Settings"), 1) << m.lastError();
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(9), 4);
    // The target already exists with a section of its own, to show that the output replaces the
    // file instead of merging into it.
    const std::string copy = dir.file("copy.ini");
    writeFile(copy, "[Stale]\nK=1\n");
    ASSERT_EQ(m.MARKUP_OUTPUTTOINI_(9, copy.c_str(), 0), 1);
    ASSERT_EQ(m.MARKUP_LOADFROMINIFILE_(10, copy.c_str(), "Settings"), 1);
    EXPECT_EQ(m.xmlOf(10), std::string(kDecl) +
                               "<Settings>\r\n  <Main>\r\n    <Name>Ann Lee</Name>\r\n"
                               "    <Port>8080</Port>\r\n  </Main>\r\n  <Other>\r\n"
                               "    <Empty></Empty>\r\n  </Other>\r\n</Settings>\r\n")
        << "sections and keys, without the loose key or the stale section";

    // A root without children has no sections to write. That counts as a success, but no file is
    // created.
    ASSERT_EQ(m.MARKUP_CONSTRUCTROOT_(11, "Bare"), 1);
    EXPECT_EQ(m.MARKUP_OUTPUTTOINI_(11, dir.file("none.ini").c_str(), 0), 1);
    EXPECT_FALSE(qm::testkit::readFileIfAny(dir.file("none.ini")));
    for (int32_t t : {9, 10, 11}) {
        m.MARKUP_DISPOSETOOL_(t);
    }
}

// A parameter group that the calls accept: they check the version and the size before anything
// else is of use, and the tests below spoil one of them at a time. The other fields start as zero,
// and a handle of 0 addresses the root.
XPE xpeFor(int32_t tool, int32_t handle) {
    XPE g{};
    g.VERSIONNO = 1;
    g.GROUPSIZE = 219;
    g.TOOLNO = tool;
    g.ADDRESSEDELEMENTHANDLE = handle;
    return g;
}

TEST(MarkupHost, WalkAndEditElements) {
    const auto& m = store();
    const std::string doc =
        "<Doc>\r\n<A k='1' m=\"2\">1</A>\r\n<B><C/></B>\r\n"
        "<QMK-IDENT:Envelope><Who>me</Who></QMK-IDENT:Envelope>\r\n</Doc>\r\n";
    ASSERT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(14, doc.c_str(), 1000), 1);
    EXPECT_EQ(m.MARKUP_NAVIG_GETDOCUMENTROOT_(15), 0);
    EXPECT_EQ(m.lastError(), "Tool #15 does not exist");
    const int32_t root = m.MARKUP_NAVIG_GETDOCUMENTROOT_(14);
    ASSERT_NE(root, 0);

    // The same group goes through the whole walk: the first call puts the child it found into it,
    // and each next call goes on from there. The addressed element stays the root, by its handle
    // 0, until a call answers 0 after the last child.
    XPE g = xpeFor(14, 0);
    std::vector<std::string> names;
    std::vector<int32_t> handles;
    for (uint8_t ok = m.MARKUP_NAVIG_FIRSTCHILDELEMENT_(&g, sizeof g); ok != 0;
         ok = m.MARKUP_NAVIG_NEXTCHILDELEMENT_(&g, sizeof g)) {
        names.push_back(g.NAME.str());
        handles.push_back(+g.SUBJECTELEMENTHANDLE);
        EXPECT_EQ(+g.PARENTELEMENTHANDLE, root);
        EXPECT_EQ(+g.ERRCODE, 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "QMK-IDENT:Envelope"}));
    const int32_t a = handles[0], b = handles[1], env = handles[2];

    XPE props = xpeFor(14, a);
    ASSERT_EQ(m.MARKUP_NAVIG_ELEMENTPROPERTIES_(&props, sizeof props), 1);
    EXPECT_EQ(props.VALUE.str(), "1");
    EXPECT_EQ(+props.TYPECODE, 3);
    // A has a value and no children. The 77 is a marker that would be overwritten if the call
    // wrote the group back.
    XPE leaf = xpeFor(14, a);
    leaf.ERRCODE = 77;
    EXPECT_EQ(m.MARKUP_NAVIG_FIRSTCHILDELEMENT_(&leaf, sizeof leaf), 0);
    EXPECT_EQ(+leaf.ERRCODE, 77) << "nothing found, nothing written back";
    XPE bad = xpeFor(14, a);
    bad.VERSIONNO = 0;
    EXPECT_EQ(m.MARKUP_NAVIG_ELEMENTPROPERTIES_(&bad, sizeof bad), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 401);
    bad = xpeFor(14, a);
    bad.GROUPSIZE = 218;
    EXPECT_EQ(m.MARKUP_NAVIG_ELEMENTPROPERTIES_(&bad, sizeof bad), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 402);

    // Storing takes either length; the limit is the caller's field when the value is fetched. 128
    // characters fill it exactly, with no closing zero, while 129 are refused and the field comes
    // back blank instead of holding a cut value.
    char value[128];
    ASSERT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(14, a, std::string(128, 'v').c_str()), 1);
    EXPECT_EQ(m.MARKUP_EDIT_GETELEMENTVALUE_(14, a, value, sizeof value), 1);
    ASSERT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(14, a, std::string(129, 'v').c_str()), 1);
    EXPECT_EQ(m.MARKUP_EDIT_GETELEMENTVALUE_(14, a, value, sizeof value), 0);
    EXPECT_EQ(m.lastError(), "Value of element A is longer than 128");
    EXPECT_EQ(std::string(value, sizeof value), std::string(128, ' '));
    // B has a child element, and an element holds either children or a value.
    EXPECT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(14, b, "x"), 0);
    EXPECT_EQ(m.lastError(), "Element B cannot have a value");
    EXPECT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(14, env, "x"), 0);
    EXPECT_EQ(m.lastError(), "Element QMK-IDENT:Envelope cannot have a value")
        << "a protected element with children reports its children first";

    // A has the two attributes k and m, so two fills give four rows. Row 2 is m, and its value
    // keeps the quotation marks it was written with.
    qm::rt::RegisteredQueue<XMLTAGATTRIBQTYP> attributes;
    ASSERT_EQ(m.MARKUP_ATTRIB_FILLUPQUEUE_(14, a, attributes.handle()), 1);
    ASSERT_EQ(m.MARKUP_ATTRIB_FILLUPQUEUE_(14, a, attributes.handle()), 1);
    ASSERT_EQ(attributes.queue().count(), 4u) << "rows are appended";
    EXPECT_EQ(attributes.queue().get(2)->VALUE.str(), "\"2\"");
    EXPECT_EQ(m.MARKUP_ATTRIB_PUTELEMENTATTRIB_(14, env, "x='1'"), 0);
    EXPECT_EQ(m.lastError(), "Cannot modify the attribute. This Element is Protected.");
    // Blank text takes away the attributes the element had, which shows in the final document,
    // where the element stands without k and m.
    ASSERT_EQ(m.MARKUP_ATTRIB_PUTELEMENTATTRIB_(14, a, "   "), 1);

    // Names with this prefix are kept for the library's own wrapper elements. The refused rename
    // leaves the element as it was, and the accepted one keeps its handle, by which the name is
    // then read.
    EXPECT_EQ(m.MARKUP_EDIT_RENAMEELEMENT_(14, a, "QMK-WRAP:Body"), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 3);
    ASSERT_EQ(m.MARKUP_EDIT_RENAMEELEMENT_(14, a, "Alpha"), 1);
    char name[60];
    ASSERT_EQ(m.MARKUP_EDIT_GETELEMENTNAME_(14, a, name, sizeof name), 1);
    EXPECT_EQ(qm::rt::clip(std::string_view(name, sizeof name)), "Alpha");

    EXPECT_EQ(m.MARKUP_EDIT_DELETEELEMENT_(14, env), 0);
    EXPECT_EQ(m.lastError(), "Cannot Delete. This Element is Protected.");
    ASSERT_EQ(m.MARKUP_EDIT_DELETEELEMENT_(14, b), 1);
    // A deleted element's handle is no longer found, so a caller must not hold on to one past the
    // deletion.
    XPE gone = xpeFor(14, b);
    EXPECT_EQ(m.MARKUP_NAVIG_ELEMENTPROPERTIES_(&gone, sizeof gone), 0);
    EXPECT_EQ(m.lastError(), "Bad Element Handle; lookup failed");
    // Replaces the 129 characters stored above, so that the expected document stays short.
    ASSERT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(14, a, "1"), 1);
    EXPECT_EQ(m.xmlOf(14), std::string(kDecl) +
                               "<Doc>\r\n  <Alpha>1</Alpha>\r\n  <QMK-IDENT:Envelope>\r\n"
                               "    <Who>me</Who>\r\n  </QMK-IDENT:Envelope>\r\n</Doc>\r\n");
    // Handle 0 stands for the root here as well, so this takes the whole content. The tool itself
    // stays, with status 2 and not 1.
    ASSERT_EQ(m.MARKUP_EDIT_DELETEELEMENT_(14, 0), 1);
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(14), 2) << "deleting the root empties the document";
    m.MARKUP_DISPOSETOOL_(14);
}

// A group for adding one element, with the version and size that the call insists on. A target of
// 0 adds below the root.
GAE gaeOf(int32_t tool, int32_t target, std::string_view name, std::string_view attributes,
          std::string_view value) {
    GAE g{};
    g.VERSIONNO = 1;
    g.GROUPSIZE = 2252;
    g.TOOLNO = tool;
    g.TARGETELEMENTHANDLE = target;
    g.NAME = name;
    g.ATTRIBUTES = attributes;
    g.VALUE = value;
    return g;
}

// A row names no target, as the call that takes the queue gives one for all its rows. The
// attributes come last here, unlike in gaeOf, so that they can be left out.
MARKUPADDELEMENTQTYP rowOf(std::string_view name, std::string_view value,
                           std::string_view attributes = {}) {
    MARKUPADDELEMENTQTYP row{};
    row.NAME = name;
    row.ATTRIBUTES = attributes;
    row.VALUE = value;
    return row;
}

// The handle of a path tail's first match.
int32_t handleOf(int32_t tool, const char* tail) {
    // The tool goes in as an argument of the search, so the group's own can stay 0. Without a
    // match nothing is written back and the result is 0, which the edit calls take for the root;
    // the failed expectation names the tail that was missing.
    XPE g = xpeFor(0, 0);
    EXPECT_EQ(store().MARKUP_SRCH_FIRSTMATCH_(tool, tail, &g, sizeof g), 1) << tail;
    return g.SUBJECTELEMENTHANDLE;
}

TEST(MarkupHost, SearchEditSaveAndReload) {
    const auto& m = store();
    TempFolder dir;
    writeFile(dir.file("orders.xml"),
              "<Orders>\r\n<Order><Item>pen</Item><Item>ink</Item></Order>\r\n"
              "<Order><Item>pad</Item></Order>\r\n</Orders>\r\n");
    ASSERT_EQ(m.MARKUP_LOADFROMXMLFILE_(16, dir.file("orders.xml").c_str()), 1) << m.lastError();

    // The tool 99 and the handle 12345 do not exist. The search has to work from its own arguments
    // and hand both fields back unchanged.
    XPE g = xpeFor(99, 12345);
    std::vector<std::string> items;
    // The text is matched against the end of an element's path, so the root Orders need not be
    // named, and the blanks after it do not count. The next matches are found with the same group.
    for (uint8_t ok = m.MARKUP_SRCH_FIRSTMATCH_(16, "Order\\Item  ", &g, sizeof g); ok != 0;
         ok = m.MARKUP_SRCH_NEXTMATCH_(16, &g, sizeof g)) {
        items.push_back(g.VALUE.str());
        EXPECT_EQ(+g.TOOLNO, 99) << "the search calls leave the tool field alone";
        EXPECT_EQ(+g.ADDRESSEDELEMENTHANDLE, 12345);
        EXPECT_EQ(+g.TYPECODE, 3);
    }
    // Both Order elements share one path, so the first items of each come before any second one:
    // pen and pad at position 1, then ink at position 2.
    EXPECT_EQ(items, (std::vector<std::string>{"pen", "pad", "ink"}))
        << "within one path, by position among the siblings";
    XPE none = xpeFor(16, 0);
    none.ERRCODE = 5;
    EXPECT_EQ(m.MARKUP_SRCH_FIRSTMATCH_(16, "Missing", &none, sizeof none), 0);
    EXPECT_EQ(+none.ERRCODE, 5) << "nothing found, nothing written back";
    EXPECT_EQ(m.MARKUP_SRCH_FIRSTMATCH_(17, "Item", &g, sizeof g), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 9);
    EXPECT_EQ(m.lastError(), "Tool does not exist");
    XPE bad = xpeFor(16, 0);
    bad.GROUPSIZE = 220;
    EXPECT_EQ(m.MARKUP_SRCH_NEXTMATCH_(16, &bad, sizeof bad), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 402);

    // The second order gets a note; the first loses its ink.
    const int32_t second = [&] {
        // The first child and then the next one lead to the second Order. Its handle stays good
        // through the edits that follow.
        XPE walk = xpeFor(16, 0);
        EXPECT_EQ(m.MARKUP_NAVIG_FIRSTCHILDELEMENT_(&walk, sizeof walk), 1);
        EXPECT_EQ(m.MARKUP_NAVIG_NEXTCHILDELEMENT_(&walk, sizeof walk), 1);
        return walk.SUBJECTELEMENTHANDLE;
    }();
    GAE add = gaeOf(16, second, "Note", "by='me'", "rush");
    // Starts at a value that is no handle, so that the comparison with the search below shows that
    // the call filled it in.
    int32_t added = -1;
    ASSERT_EQ(m.MARKUP_EDIT_ADDELEMENT_(&add, sizeof add, &added), 1) << m.lastError();
    EXPECT_EQ(handleOf(16, "Order\\Note"), added);
    // The search gives the first Order, whose second child should be the ink. The value is
    // asserted before the deletion, so that the test stops rather than delete another element.
    XPE walk = xpeFor(16, handleOf(16, "Orders\\Order"));
    ASSERT_EQ(m.MARKUP_NAVIG_FIRSTCHILDELEMENT_(&walk, sizeof walk), 1);
    ASSERT_EQ(m.MARKUP_NAVIG_NEXTCHILDELEMENT_(&walk, sizeof walk), 1);
    ASSERT_EQ(walk.VALUE.str(), "ink");
    ASSERT_EQ(m.MARKUP_EDIT_DELETEELEMENT_(16, walk.SUBJECTELEMENTHANDLE), 1);

    const std::string expected = std::string(kDecl) +
                                 "<Orders>\r\n  <Order>\r\n    <Item>pen</Item>\r\n  </Order>\r\n"
                                 "  <Order>\r\n    <Item>pad</Item>\r\n"
                                 "    <Note by='me'>rush</Note>\r\n  </Order>\r\n</Orders>\r\n";
    EXPECT_EQ(m.xmlOf(16), expected);
    // Both forms are loaded into slot 17, the second one over the document that the first left
    // there.
    for (const uint8_t xmlForm : {1, 0}) {
        const std::string file = dir.file(xmlForm ? "saved.xml" : "saved.Qmz");
        ASSERT_EQ(m.MARKUP_WRITEOUT_(16, file.c_str(), xmlForm), 1);
        const uint8_t loaded = xmlForm ? m.MARKUP_LOADFROMXMLFILE_(17, file.c_str())
                                       : m.MARKUP_LOADFROMQMZFILE_(17, file.c_str());
        ASSERT_EQ(loaded, 1) << m.lastError();
        EXPECT_EQ(m.xmlOf(17), expected) << "saved and reloaded equal";
    }
    m.MARKUP_DISPOSETOOL_(16);
    m.MARKUP_DISPOSETOOL_(17);
}

TEST(MarkupHost, AddGroupsAndQueues) {
    const auto& m = store();
    ASSERT_EQ(m.MARKUP_CONSTRUCTROOT_(18, "Root"), 1);
    // A failed add sets the handle to 0, and the -1 makes that visible. The size is spoiled first
    // (202) and then the version (201), after which the same group is accepted.
    int32_t handle = -1;
    GAE add = gaeOf(18, 0, "Leaf", "", std::string(128, 'v'));
    add.GROUPSIZE = 2251;
    EXPECT_EQ(m.MARKUP_EDIT_ADDELEMENT_(&add, sizeof add, &handle), 0);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 202);
    add.GROUPSIZE = 2252;
    add.VERSIONNO = 2;
    EXPECT_EQ(m.MARKUP_EDIT_ADDELEMENT_(&add, sizeof add, &handle), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 201);
    add.VERSIONNO = 1;
    ASSERT_EQ(m.MARKUP_EDIT_ADDELEMENT_(&add, sizeof add, &handle), 1);
    char value[128];
    ASSERT_EQ(m.MARKUP_EDIT_GETELEMENTVALUE_(18, handle, value, sizeof value), 1);
    EXPECT_EQ(std::string(value, sizeof value), std::string(128, 'v')) << "128 taken whole";
    // Leaf has a value, so it cannot take a child: error 204, with the cause 12402 in the text. An
    // unknown target gives error 5 instead.
    GAE under = gaeOf(18, handle, "Sub", "", "");
    EXPECT_EQ(m.MARKUP_EDIT_ADDELEMENT_(&under, sizeof under, &handle), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 204);
    EXPECT_EQ(m.lastError(), "Add element failed. Err#12402: Cannot add to a non-WRAP/NIL element");
    under.TARGETELEMENTHANDLE = 987654;
    EXPECT_EQ(m.MARKUP_EDIT_ADDELEMENT_(&under, sizeof under, &handle), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 5);

    // The third row has an illegal name, so A and B are added and C after it is not. The call
    // still answers 1, so its result does not tell whether all the rows went in.
    qm::rt::RegisteredQueue<MARKUPADDELEMENTQTYP> rows;
    rows.queue().add(rowOf("A", "1", "k='1'"));
    rows.queue().add(rowOf("B", ""));
    rows.queue().add(rowOf("two words", "x"));
    rows.queue().add(rowOf("C", "3"));
    ASSERT_EQ(m.MARKUP_EDIT_ADDSEVERALELEMENTS_(18, 0, rows.handle()), 1);
    EXPECT_EQ(rows.queue().count(), 4u) << "the caller's rows stay";
    EXPECT_EQ(m.xmlOf(18), std::string(kDecl) + "<Root>\r\n  <Leaf>" + std::string(128, 'v') +
                               "</Leaf>\r\n  <A k='1'>1</A>\r\n  <B></B>\r\n</Root>\r\n")
        << "the rows stop at the first that cannot be added";
    m.MARKUP_DISPOSETOOL_(18);
}

TEST(MarkupHost, DirectMoveBetweenDocuments) {
    const auto& m = store();
    ASSERT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(19, kDoc.c_str(), 1000), 1);
    ASSERT_EQ(m.MARKUP_CONSTRUCTROOT_(20, "Target"), 1);
    const int32_t b = handleOf(19, "Doc\\B");
    // Two things are wrong here, the unknown handle and the same tool on both sides, and the
    // message shows which is checked first. The next call has a good handle and so gets to the
    // second check.
    EXPECT_EQ(m.MARKUP_EDIT_DIRECTMOVE_(19, 424242, 19, b), 0);
    EXPECT_EQ(m.lastError(), "Bad Element Handle; lookup failed") << "the handle comes first";
    EXPECT_EQ(m.MARKUP_EDIT_DIRECTMOVE_(19, b, 19, 0), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 1);
    EXPECT_EQ(m.lastError(), "Bad Tool No: From- and To- tools must be different ones");
    // The target A holds a value and can take no children, so the move is refused and both
    // documents stay as they were.
    EXPECT_EQ(m.MARKUP_EDIT_DIRECTMOVE_(20, 0, 19, handleOf(19, "Doc\\A")), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 15003);
    EXPECT_EQ(m.lastError(), "DirectMove Err: \"To\" element is not of type WRAP.");

    ASSERT_EQ(m.MARKUP_EDIT_DIRECTMOVE_(19, b, 20, 0), 1) << m.lastError();
    // The path and the bare name lead to the same C, which shows that B brought its child along
    // and hangs below Target.
    EXPECT_EQ(handleOf(20, "Target\\B\\C"), handleOf(20, "C"));
    XPE moved = xpeFor(20, b);
    ASSERT_EQ(m.MARKUP_NAVIG_ELEMENTPROPERTIES_(&moved, sizeof moved), 1) << "it keeps its handle";
    EXPECT_EQ(m.xmlOf(19), std::string(kDecl) + "<Doc>\r\n  <A k='1'>1</A>\r\n</Doc>\r\n");
    // With 0 as the source handle the root Doc itself moves and becomes the last child of B, after
    // C. Slot 19 keeps its tool with an empty document.
    ASSERT_EQ(m.MARKUP_EDIT_DIRECTMOVE_(19, 0, 20, b), 1) << "the whole document";
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(19), 2);
    EXPECT_EQ(m.xmlOf(20), std::string(kDecl) +
                               "<Target>\r\n  <B>\r\n    <C></C>\r\n    <Doc>\r\n"
                               "      <A k='1'>1</A>\r\n    </Doc>\r\n  </B>\r\n</Target>\r\n");
    m.MARKUP_DISPOSETOOL_(19);
    m.MARKUP_DISPOSETOOL_(20);
}

TEST(MarkupHost, ClipboardsCopyPasteReplaceAndLoad) {
    const auto& m = store();
    ASSERT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(21, kDoc.c_str(), 1000), 1);
    char name[60];
    // The clipboards run from 1 to 12, so 0 and 13 are refused. This call returns nothing, so a
    // failure shows in the blanked name, in the type going from 9 to 0 and in the last error.
    uint8_t type = 9;
    m.MARKUP_CLIPB_ROOTELEMENTNAME_(name, 0, &type);
    EXPECT_EQ(std::string(name, sizeof name), std::string(60, ' '));
    EXPECT_EQ(+type, 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 2);
    EXPECT_EQ(m.MARKUP_CLIPB_CLEARCLIPBOARD_(13), 0);
    EXPECT_EQ(m.lastError(), "Bad Clipboard no = 13");
    // Clipboards belong to the library and not to a tool, so this one is emptied first for the
    // checks on an empty clipboard.
    ASSERT_EQ(m.MARKUP_CLIPB_CLEARCLIPBOARD_(12), 1);

    EXPECT_EQ(m.MARKUP_CLIPB_COPYFROMCLIPBOARD_(21, 0, 12), 0);
    EXPECT_EQ(m.lastError(), "Empty Clipboard (Type=0). Nothing to paste.");
    EXPECT_EQ(m.MARKUP_CLIPB_REPLACEFROMCLIPBOARD_(21, 0, 12), 0);
    EXPECT_EQ(m.lastError(), "Empty Clipboard (Type=0). Nothing to replace.");
    EXPECT_EQ(m.MARKUP_LOADFROMCLIPBOARD_(21, 12), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 8);
    EXPECT_EQ(m.lastError(), "Empty Clipboard. Nothing to paste.");

    const int32_t b = handleOf(21, "Doc\\B");
    ASSERT_EQ(m.MARKUP_CLIPB_COPYTOCLIPBOARD_(21, b, 12), 1);
    m.MARKUP_CLIPB_ROOTELEMENTNAME_(name, 12, &type);
    EXPECT_EQ(qm::rt::clip(std::string_view(name, sizeof name)), "B");
    EXPECT_EQ(+type, 2);
    char debug[200];
    m.MARKUP_CLIPB_DEBUG_(12, debug, sizeof debug);
    // The first 34 characters are the heading with its line end; what follows it in the field is
    // not compared.
    EXPECT_EQ(std::string(debug, 34), "Clipboard #12 -- Root Name = [B]\r\n");

    // The source goes away before the paste, which shows that the clipboard holds a copy of its
    // own. As slot 22 is empty, the handle 4711 is not looked up.
    m.MARKUP_DISPOSETOOL_(21);
    ASSERT_EQ(m.MARKUP_CLIPB_COPYFROMCLIPBOARD_(22, 4711, 12), 1) << m.lastError();
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(22), 6) << "an empty slot takes the copy as its document";
    EXPECT_EQ(m.xmlOf(22), std::string(kDecl) + "<B>\r\n  <C></C>\r\n</B>\r\n");
    // Pasting below C turns B, C into B, C, B, C. Replacing the innermost C with the clipboard's
    // B, C then gives B, C, B, B, C from the outside in.
    ASSERT_EQ(m.MARKUP_CLIPB_COPYFROMCLIPBOARD_(22, handleOf(22, "B\\C"), 12), 1);
    ASSERT_EQ(m.MARKUP_CLIPB_REPLACEFROMCLIPBOARD_(22, handleOf(22, "B\\C\\B\\C"), 12), 1);
    EXPECT_EQ(m.xmlOf(22), std::string(kDecl) +
                               "<B>\r\n  <C>\r\n    <B>\r\n      <B>\r\n        <C></C>\r\n"
                               "      </B>\r\n    </B>\r\n  </C>\r\n</B>\r\n");

    ASSERT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(23, kDoc.c_str(), 1000), 1);
    qm::rt::RegisteredQueue<MARKUPADDELEMENTQTYP> rows;
    // Gives the document an envelope of the library's own making, whose handle serves as the
    // protected target below.
    rows.queue().add(rowOf("Who", "me"));
    ASSERT_EQ(m.MARKUP_IDENT_ADDDATAELEMENTS_(23, "", rows.handle()), 1);
    const int32_t ident = m.MARKUP_IDENT_GETHANDLE_(23);
    EXPECT_EQ(m.MARKUP_CLIPB_COPYFROMCLIPBOARD_(23, ident, 12), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 11);
    EXPECT_EQ(m.lastError(), "Cannot paste here. This Element is Protected.");
    EXPECT_EQ(m.MARKUP_CLIPB_REPLACEFROMCLIPBOARD_(23, ident, 12), 0);
    EXPECT_EQ(m.lastError(), "Cannot replace here. This Element is Protected.");
    EXPECT_EQ(m.MARKUP_CLIPB_COPYFROMCLIPBOARD_(23, handleOf(23, "Doc\\A"), 12), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 12);
    EXPECT_EQ(m.lastError(), "Paste From Clipboard Err#12202: Cannot paste to a value element");
    // Goes to clipboard 11, because 12 must still hold B for the replacement below.
    ASSERT_EQ(m.MARKUP_CLIPB_COPYTOCLIPBOARD_(23, ident, 11), 1) << "protected elements copy";

    // The claim is set so that its end can be seen. Replacing the root puts in a new document,
    // even though the old one contained a protected envelope.
    ASSERT_EQ(m.MARKUP_LOCK_SET_(23, 8), 8);
    ASSERT_EQ(m.MARKUP_CLIPB_REPLACEFROMCLIPBOARD_(23, 0, 12), 1);
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(23), 6);
    EXPECT_EQ(m.MARKUP_LOCK_GET_(23), 0) << "the former document and its claim are gone";
    EXPECT_EQ(m.xmlOf(23), std::string(kDecl) + "<B>\r\n  <C></C>\r\n</B>\r\n");
    for (int32_t t : {22, 23}) {
        m.MARKUP_DISPOSETOOL_(t);
    }
    m.MARKUP_CLIPB_CLEARCLIPBOARD_(11);
    m.MARKUP_CLIPB_CLEARCLIPBOARD_(12);
}

TEST(MarkupHost, SlotClaims) {
    const auto& m = store();
    // Earlier tests may have left tools or claims behind, and the numbers expected below hold only
    // if the slots start out empty and unclaimed.
    for (int32_t t = 1; t <= 30; ++t) {
        m.MARKUP_LOCK_RELEASE_(t);
        m.MARKUP_DISPOSETOOL_(t);
    }
    EXPECT_EQ(m.MARKUP_LOCK_ALLOCATE_(101), 1);
    EXPECT_EQ(m.MARKUP_LOCK_ALLOCATE_(102), 2);
    EXPECT_EQ(m.MARKUP_LOCK_ALLOCATE_(103), 3);
    // A released slot is given out again before a higher one: 2 comes back although 4 was never
    // used.
    m.MARKUP_LOCK_RELEASE_(2);
    EXPECT_EQ(m.MARKUP_LOCK_ALLOCATE_(104), 2);
    EXPECT_EQ(m.MARKUP_LOCK_GET_(2), 104);

    // Fills the 30 slots with documents and claims each for 50 plus its number, apart from 3 and
    // 5, which are the two left to allocate.
    for (int32_t t = 1; t <= 30; ++t) {
        m.MARKUP_LOCK_RELEASE_(t);
        ASSERT_EQ(m.MARKUP_CONSTRUCTROOT_(t, "R"), 1);
        if (t != 3 && t != 5) {
            ASSERT_EQ(m.MARKUP_LOCK_SET_(t, 50 + t), 50 + t);
        }
    }
    // Creating a tool over the document of slot 3 leaves it an empty one, while 5 still has its
    // root. So 5 goes first although 3 is the lower number.
    ASSERT_EQ(m.MARKUP_CREATETOOL_(3), 1);
    EXPECT_EQ(m.MARKUP_LOCK_ALLOCATE_(12), 5) << "a loaded slot goes before an empty document";
    EXPECT_EQ(m.MARKUP_LOCK_ALLOCATE_(13), 3);
    m.MARKUP_CREATETOOL_(99);  // error 1
    EXPECT_EQ(m.MARKUP_LOCK_ALLOCATE_(14), 0);
    EXPECT_EQ(m.lastError(), "Bad Tool no = 99") << "all claimed is no error";

    // The result is the purpose that holds the slot after the call, here 54 from 50 + 4, so a
    // caller has to compare it with its own. MARKUP_LOCK_SETAGAIN changes the holder only when
    // given the present one: 9 is refused, 54 is accepted.
    EXPECT_EQ(m.MARKUP_LOCK_SET_(4, 7), 54) << "a claimed slot stays with its holder";
    EXPECT_EQ(m.MARKUP_LOCK_SETAGAIN_(4, 9, 7), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 17);
    EXPECT_EQ(m.lastError(), "Cannot perform locking operation");
    EXPECT_EQ(m.MARKUP_LOCK_SETAGAIN_(4, 54, 7), 7);
    EXPECT_EQ(m.MARKUP_LOCK_GET_(4), 7);

    EXPECT_EQ(m.MARKUP_LOCK_GET_(31), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 1);
    EXPECT_EQ(m.lastError(), "Bad Tool no = 31");
    m.MARKUP_LOCK_RELEASE_(0);
    EXPECT_EQ(m.lastError(), "Bad Tool no = 0");

    ASSERT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(5, kDoc.c_str(), 1000), 1);
    EXPECT_EQ(m.MARKUP_LOCK_GET_(5), 0) << "a load on a slot with a document ends its claim";
    // Disposing of the tool also ends the claim of 56 that slot 6 had from the loop above.
    ASSERT_EQ(m.MARKUP_DISPOSETOOL_(6), 1);
    EXPECT_EQ(m.MARKUP_LOCK_GET_(6), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 1) << "an empty unclaimed slot is no error";
    ASSERT_EQ(m.MARKUP_LOCK_SET_(6, 66), 66);
    ASSERT_EQ(m.MARKUP_CREATETOOL_(6), 1);
    EXPECT_EQ(m.MARKUP_LOCK_GET_(6), 66) << "creating in an empty slot keeps its claim";
    // A new purpose of 0 gives up the claim. The 0 returned looks the same as that of a refused
    // change.
    EXPECT_EQ(m.MARKUP_LOCK_SETAGAIN_(6, 66, 0), 0);
    // Slot 5 has a document and no claim, while 6 now has an unclaimed empty one, so 5 is named by
    // the same preference as above.
    EXPECT_EQ(m.MARKUP_LOCK_ALLOCATE_(0), 5) << "purpose 0 names a slot without claiming it";
    EXPECT_EQ(m.MARKUP_LOCK_GET_(5), 0);

    for (int32_t t = 1; t <= 30; ++t) {
        m.MARKUP_LOCK_RELEASE_(t);
        m.MARKUP_DISPOSETOOL_(t);
    }
}

TEST(MarkupHost, EnvelopesThroughTheLibrary) {
    const auto& m = store();
    qm::rt::RegisteredQueue<MARKUPADDELEMENTQTYP> rows;
    rows.queue().add(rowOf("Sender", "me"));
    // The two calls report the missing tool in texts that differ by the full stop at the end, and
    // the comparison is exact.
    EXPECT_EQ(m.MARKUP_IDENT_ADDDATAELEMENTS_(24, "", rows.handle()), 0);
    EXPECT_EQ(m.lastError(), "Tool #24 does not exist");
    EXPECT_EQ(m.MARKUP_WRAP_ADD_(24, ""), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 9);
    EXPECT_EQ(m.lastError(), "Tool #24 does not exist.");

    TempFolder dir;
    const std::string ini = dir.file("in.ini");
    writeFile(ini, "[Main]\nName=Ann\n");
    ASSERT_EQ(m.MARKUP_LOADFROMINIFILE_(24, ini.c_str(), "Settings"), 1);
    const int32_t root = m.MARKUP_NAVIG_GETDOCUMENTROOT_(24);
    ASSERT_EQ(m.MARKUP_IDENT_ADDDATAELEMENTS_(24, "", rows.handle()), 1);
    // The second call gets a different row, so that the walk further down can show that the new
    // content replaced Sender instead of joining it.
    rows.queue().free();
    rows.queue().add(rowOf("Second", "2"));
    ASSERT_EQ(m.MARKUP_IDENT_ADDDATAELEMENTS_(24, "Run=\"2\"", rows.handle()), 1);
    // The outer text names the operation and the tool; the cause, with its own number, follows
    // after an empty line.
    EXPECT_EQ(m.MARKUP_WRAP_REMOVE_(24), 0);
    EXPECT_EQ(m.lastError(),
              "Cannot remove QMK wrapper from Tool #24\r\n\r\nWrap Err#11202: "
              "Tool has no wrapper to be removed");
    ASSERT_EQ(m.MARKUP_WRAP_ADD_(24, "For='you'"), 1);
    EXPECT_EQ(m.MARKUP_WRAP_ADD_(24, ""), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 10);
    EXPECT_EQ(m.lastError(),
              "Cannot add QMK wrapper to Tool #24\r\n\r\nWrap Err#11102: "
              "Tool already has wrapper QMK-WRAP:Envelope");
    // The wrapper now encloses the document, but the root asked for is still the document's own,
    // with the same handle, so a caller need not know about the wrapper.
    EXPECT_EQ(m.MARKUP_NAVIG_GETDOCUMENTROOT_(24), root) << "the body's first child";
    // This wrapper has no part 3. The last error stays at the 10 of the second MARKUP_WRAP_ADD,
    // whereas adding data to the same part does record an error, 302.
    EXPECT_EQ(m.MARKUP_WRAP_GETHANDLE_(24, 3), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 10) << "no part, no error";
    const int32_t details = m.MARKUP_WRAP_GETHANDLE_(24, 2);
    ASSERT_NE(details, 0);
    ASSERT_EQ(m.MARKUP_WRAP_ADDDATAELEMENTS_(24, 2, rows.handle()), 1);
    EXPECT_EQ(m.MARKUP_WRAP_ADDDATAELEMENTS_(24, 3, rows.handle()), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 302);
    EXPECT_EQ(m.lastError(), "Add wrap data failed. Err#22002: Cannot locate the QMK-WRAP");

    // What was added to the wrapper's part is protected like the wrapper itself: it can be walked
    // and read, but a new value is refused with error 11.
    XPE part = xpeFor(24, details);
    ASSERT_EQ(m.MARKUP_NAVIG_FIRSTCHILDELEMENT_(&part, sizeof part), 1);
    EXPECT_EQ(part.NAME.str(), "Second");
    EXPECT_EQ(+part.ISPROTECTED, 1);
    EXPECT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(24, part.SUBJECTELEMENTHANDLE, "x"), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 11);

    XPE first = xpeFor(24, root);
    ASSERT_EQ(m.MARKUP_NAVIG_FIRSTCHILDELEMENT_(&first, sizeof first), 1);
    EXPECT_EQ(first.NAME.str(), "QMK-IDENT:Envelope") << "one envelope, first";
    // The group is filled anew inside the argument, now addressed at the envelope, so that the
    // same variable serves for the next level. Its one child is the row of the second call.
    ASSERT_EQ(m.MARKUP_NAVIG_FIRSTCHILDELEMENT_(&(first = xpeFor(24, first.SUBJECTELEMENTHANDLE)),
                                                sizeof first),
              1);
    EXPECT_EQ(first.NAME.str(), "Second");
    EXPECT_EQ(m.MARKUP_NAVIG_NEXTCHILDELEMENT_(&first, sizeof first), 0);

    const std::string copy = dir.file("copy.ini");
    ASSERT_EQ(m.MARKUP_OUTPUTTOINI_(24, copy.c_str(), 0), 1);
    EXPECT_EQ(readFile(copy).find("Second"), std::string::npos) << "no envelope in the INI form";
    ASSERT_EQ(m.MARKUP_LOADFROMINIFILE_(25, copy.c_str(), "Settings"), 1);
    EXPECT_EQ(m.xmlOf(25), std::string(kDecl) +
                               "<Settings>\r\n  <Main>\r\n    <Name>Ann</Name>\r\n  </Main>\r\n"
                               "</Settings>\r\n");
    // Taking off the wrapper removes its parts with it, while the document's root keeps the handle
    // it had from the start.
    ASSERT_EQ(m.MARKUP_WRAP_REMOVE_(24), 1);
    EXPECT_EQ(m.MARKUP_WRAP_GETHANDLE_(24, 2), 0);
    EXPECT_EQ(m.MARKUP_NAVIG_GETDOCUMENTROOT_(24), root);
    m.MARKUP_DISPOSETOOL_(24);
    m.MARKUP_DISPOSETOOL_(25);
}

TEST(MarkupHost, QmxThroughTheLibrary) {
    const auto& m = store();
    cGString in, form, back;
    in.LoadCString("<doc>bytes</doc>");
    // The compressed form is only passed on and never compared; what counts is that the text comes
    // back whole, measured by the length the string carries.
    ASSERT_EQ(m.QMXFORM_COMPRESSSTRING_(&in, &form), 1);
    ASSERT_EQ(m.QMXFORM_DECOMPRESS_(&form, &back), 1);
    EXPECT_EQ(std::string(back.StringPtr(), static_cast<size_t>(back.StringSize())),
              "<doc>bytes</doc>");
}

}  // namespace
