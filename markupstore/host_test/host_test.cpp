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
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace {

using qm::common::cGString;
using qm::testkit::readFile;
using qm::testkit::TempFolder;
using qm::testkit::writeFile;

// The exports, looked up once.
struct MarkupStore {
    template <class F>
    F* get(const char* name) const {
        auto* f = reinterpret_cast<F*>(dlsym(lib, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
#define QM_MARKUP_CALL(name) decltype(&name) name##_ = get<decltype(name)>(#name)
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
    QM_MARKUP_CALL(QMXFORM_COMPRESSSTRING);
    QM_MARKUP_CALL(QMXFORM_DECOMPRESS);
#undef QM_MARKUP_CALL

    std::string lastError() const {
        char text[1100];
        MARKUP_LASTERRMSG_(text);
        return qm::rt::clip(std::string_view(text, sizeof text));
    }
    std::string xmlOf(int32_t tool) const {
        std::string buffer(1 << 16, '\0');
        EXPECT_EQ(MARKUP_GETXMLFORM_(tool, buffer.data(), static_cast<int32_t>(buffer.size())), 1);
        return buffer.c_str();
    }
};

const MarkupStore& store() {
    static MarkupStore s;
    return s;
}

constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
const std::string kDoc = "<Doc>\r\n<A k='1'>1</A>\r\n<B><C/></B>\r\n</Doc>\r\n";
const std::string kWritten = std::string(kDecl) +
                             "<Doc>\r\n  <A k='1'>1</A>\r\n  <B>\r\n    <C></C>\r\n  </B>\r\n"
                             "</Doc>\r\n";

TEST(MarkupHost, StartUpAndErrors) {
    const auto& m = store();
    int error = 0, settings = 0;
    m.MARKUPSTORE_INIT_(&error, &settings);
    m.MARKUPSTORE_INIT_(nullptr, nullptr);
    EXPECT_EQ(m.MARKUP_INITIALIZE_(nullptr), 0);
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

    for (int32_t bad : {0, 31, -4}) {
        EXPECT_EQ(m.MARKUP_CREATETOOL_(bad), 0);
        EXPECT_EQ(m.MARKUP_LASTERRNO_(), 1);
        EXPECT_EQ(m.lastError(), "Bad Tool no = " + std::to_string(bad));
        EXPECT_EQ(m.MARKUP_TOOLSTATUS_(bad), 0);
    }
    EXPECT_EQ(m.MARKUP_CREATETOOL_(30), 1);
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(30), 2);
    EXPECT_EQ(m.MARKUP_DISPOSETOOL_(30), 1);
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(30), 1);
    EXPECT_EQ(m.MARKUP_DISPOSETOOL_(30), 1) << "an empty slot disposes fine";
    m.MARKUPSTORE_KILL_();
}

TEST(MarkupHost, WriteOutNeedsContent) {
    const auto& m = store();
    TempFolder dir;
    const std::string out = dir.file("out.xml");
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
    EXPECT_EQ(m.MARKUP_WRITEOUT_(5, dir.file("no/x.Qmz").c_str(), 0), 0);
    EXPECT_EQ(m.lastError(), "Tool #5 QMZ Write-out operation failed.");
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
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(1), 3);
    char name[255];
    m.MARKUP_LOADEDFILENAME_(name, 1);
    EXPECT_EQ(qm::rt::clip(std::string_view(name, 255)), dir.file("in.xml"));
    EXPECT_EQ(m.xmlOf(1), kWritten);
    EXPECT_EQ(m.MARKUP_OUTPUTFILESIZE_(1, 0), static_cast<int32_t>(kWritten.size()));

    ASSERT_EQ(m.MARKUP_WRITEOUT_(1, dir.file("out.Qmz").c_str(), 0), 1);
    ASSERT_EQ(m.MARKUP_LOADFROMQMZFILE_(2, dir.file("out.Qmz").c_str()), 1) << m.lastError();
    EXPECT_EQ(m.xmlOf(2), kWritten);

    std::string form(4096, '\0');
    const int32_t n = m.MARKUP_GETQMZFORM_(1, form.data(), static_cast<int32_t>(form.size()), 0);
    ASSERT_GT(n, 23);
    EXPECT_EQ(form.substr(0, static_cast<size_t>(n)), readFile(dir.file("out.Qmz")));
    ASSERT_EQ(m.MARKUP_LOADQMZFROMCSTRING_(3, form.data(), static_cast<int32_t>(form.size()), n),
              1);
    EXPECT_EQ(m.xmlOf(3), kWritten);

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
    out.LoadCString("stale");
    EXPECT_EQ(m.MARKUP_GETXMLFORMGSTRING_(7, &out), 1);
    EXPECT_EQ(out.StringSize(), 0);
    out.LoadCString("stale");
    EXPECT_EQ(m.MARKUP_GETXMLFORMGSTRING_(0, &out), 0);
    EXPECT_EQ(out.StringSize(), 0);

    m.MARKUP_CREATETOOL_(99);  // error 1
    char form[64];
    EXPECT_EQ(m.MARKUP_GETQMZFORM_(7, form, sizeof form, 0), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 1) << "an empty slot records no error";
    EXPECT_EQ(m.MARKUP_OUTPUTFILESIZE_(7, 0), 0);

    ASSERT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(7, kDoc.c_str(), 1000), 1);
    EXPECT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(7, "text\n<R></R>", 100), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 4);
    EXPECT_EQ(m.lastError(), "Tool Err#6004: Append Line: First char not <");
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(7), 2) << "the old document is gone all the same";
    const char junk[] = "0123456789012345678901234567890123456789";
    EXPECT_EQ(m.MARKUP_LOADQMZFROMCSTRING_(7, junk, sizeof junk, sizeof junk), 0);
    EXPECT_EQ(m.lastError(),
              "Tool Err#7002: Read Failed for QMZ CString: QMZ string decompression failed");
    m.MARKUP_DISPOSETOOL_(7);
}

TEST(MarkupHost, TreeQueue) {
    const auto& m = store();
    qm::rt::RegisteredQueue<XMLTREEQTYP> q;
    q.queue().add(XMLTREEQTYP{});
    EXPECT_EQ(m.MARKUP_FILLUPTREEQUEUE_(8, q.handle(), 1), 1);
    EXPECT_EQ(q.queue().count(), 1u) << "an empty slot leaves the rows in place";
    m.MARKUP_CREATETOOL_(8);
    EXPECT_EQ(m.MARKUP_FILLUPTREEQUEUE_(8, q.handle(), 1), 0);
    EXPECT_EQ(q.queue().count(), 0u);
    ASSERT_EQ(m.MARKUP_LOADXMLFROMCSTRING_(8, kDoc.c_str(), 1000), 1);
    ASSERT_EQ(m.MARKUP_FILLUPTREEQUEUE_(8, q.handle(), 0), 1);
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
    writeFile(ini, "Loose=1\n[Main]\nName = Ann Lee\nPort=8080\n[Other]\nEmpty=\n");
    ASSERT_EQ(m.MARKUP_LOADFROMINIFILE_(9, ini.c_str(), "Settings"), 1) << m.lastError();
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(9), 4);
    const std::string copy = dir.file("copy.ini");
    writeFile(copy, "[Stale]\nK=1\n");
    ASSERT_EQ(m.MARKUP_OUTPUTTOINI_(9, copy.c_str(), 0), 1);
    ASSERT_EQ(m.MARKUP_LOADFROMINIFILE_(10, copy.c_str(), "Settings"), 1);
    EXPECT_EQ(m.xmlOf(10), std::string(kDecl) +
                               "<Settings>\r\n  <Main>\r\n    <Name>Ann Lee</Name>\r\n"
                               "    <Port>8080</Port>\r\n  </Main>\r\n  <Other>\r\n"
                               "    <Empty></Empty>\r\n  </Other>\r\n</Settings>\r\n")
        << "sections and keys, without the loose key or the stale section";

    ASSERT_EQ(m.MARKUP_CONSTRUCTROOT_(11, "Bare"), 1);
    EXPECT_EQ(m.MARKUP_OUTPUTTOINI_(11, dir.file("none.ini").c_str(), 0), 1);
    EXPECT_FALSE(qm::testkit::readFileIfAny(dir.file("none.ini")));
    for (int32_t t : {9, 10, 11}) {
        m.MARKUP_DISPOSETOOL_(t);
    }
}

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

    XPE g = xpeFor(14, 0);
    std::vector<std::string> names;
    std::vector<int32_t> handles;
    for (uint8_t ok = m.MARKUP_NAVIG_FIRSTCHILDELEMENT_(&g, sizeof g); ok != 0;
         ok = m.MARKUP_NAVIG_NEXTCHILDELEMENT_(&g, sizeof g)) {
        names.push_back(g.NAME.str());
        handles.push_back(g.SUBJECTELEMENTHANDLE);
        EXPECT_EQ(+g.PARENTELEMENTHANDLE, root);
        EXPECT_EQ(+g.ERRCODE, 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "QMK-IDENT:Envelope"}));
    const int32_t a = handles[0], b = handles[1], env = handles[2];

    XPE props = xpeFor(14, a);
    ASSERT_EQ(m.MARKUP_NAVIG_ELEMENTPROPERTIES_(&props, sizeof props), 1);
    EXPECT_EQ(props.VALUE.str(), "1");
    EXPECT_EQ(+props.TYPECODE, 3);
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

    char value[128];
    ASSERT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(14, a, std::string(128, 'v').c_str()), 1);
    EXPECT_EQ(m.MARKUP_EDIT_GETELEMENTVALUE_(14, a, value, sizeof value), 1);
    ASSERT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(14, a, std::string(129, 'v').c_str()), 1);
    EXPECT_EQ(m.MARKUP_EDIT_GETELEMENTVALUE_(14, a, value, sizeof value), 0);
    EXPECT_EQ(m.lastError(), "Value of element A is longer than 128");
    EXPECT_EQ(std::string(value, sizeof value), std::string(128, ' '));
    EXPECT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(14, b, "x"), 0);
    EXPECT_EQ(m.lastError(), "Element B cannot have a value");
    EXPECT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(14, env, "x"), 0);
    EXPECT_EQ(m.lastError(), "Element QMK-IDENT:Envelope cannot have a value")
        << "a protected element with children reports its children first";

    qm::rt::RegisteredQueue<XMLTAGATTRIBQTYP> attributes;
    ASSERT_EQ(m.MARKUP_ATTRIB_FILLUPQUEUE_(14, a, attributes.handle()), 1);
    ASSERT_EQ(m.MARKUP_ATTRIB_FILLUPQUEUE_(14, a, attributes.handle()), 1);
    ASSERT_EQ(attributes.queue().count(), 4u) << "rows are appended";
    EXPECT_EQ(attributes.queue().get(2)->VALUE.str(), "\"2\"");
    EXPECT_EQ(m.MARKUP_ATTRIB_PUTELEMENTATTRIB_(14, env, "x='1'"), 0);
    EXPECT_EQ(m.lastError(), "Cannot modify the attribute. This Element is Protected.");
    ASSERT_EQ(m.MARKUP_ATTRIB_PUTELEMENTATTRIB_(14, a, "   "), 1);

    EXPECT_EQ(m.MARKUP_EDIT_RENAMEELEMENT_(14, a, "QMK-WRAP:Body"), 0);
    EXPECT_EQ(m.MARKUP_LASTERRNO_(), 3);
    ASSERT_EQ(m.MARKUP_EDIT_RENAMEELEMENT_(14, a, "Alpha"), 1);
    char name[60];
    ASSERT_EQ(m.MARKUP_EDIT_GETELEMENTNAME_(14, a, name, sizeof name), 1);
    EXPECT_EQ(qm::rt::clip(std::string_view(name, sizeof name)), "Alpha");

    EXPECT_EQ(m.MARKUP_EDIT_DELETEELEMENT_(14, env), 0);
    EXPECT_EQ(m.lastError(), "Cannot Delete. This Element is Protected.");
    ASSERT_EQ(m.MARKUP_EDIT_DELETEELEMENT_(14, b), 1);
    XPE gone = xpeFor(14, b);
    EXPECT_EQ(m.MARKUP_NAVIG_ELEMENTPROPERTIES_(&gone, sizeof gone), 0);
    EXPECT_EQ(m.lastError(), "Bad Element Handle; lookup failed");
    ASSERT_EQ(m.MARKUP_EDIT_PUTELEMENTVALUE_(14, a, "1"), 1);
    EXPECT_EQ(m.xmlOf(14), std::string(kDecl) +
                               "<Doc>\r\n  <Alpha>1</Alpha>\r\n  <QMK-IDENT:Envelope>\r\n"
                               "    <Who>me</Who>\r\n  </QMK-IDENT:Envelope>\r\n</Doc>\r\n");
    ASSERT_EQ(m.MARKUP_EDIT_DELETEELEMENT_(14, 0), 1);
    EXPECT_EQ(m.MARKUP_TOOLSTATUS_(14), 2) << "deleting the root empties the document";
    m.MARKUP_DISPOSETOOL_(14);
}

TEST(MarkupHost, QmxThroughTheLibrary) {
    const auto& m = store();
    cGString in, form, back;
    in.LoadCString("<doc>bytes</doc>");
    ASSERT_EQ(m.QMXFORM_COMPRESSSTRING_(&in, &form), 1);
    ASSERT_EQ(m.QMXFORM_DECOMPRESS_(&form, &back), 1);
    EXPECT_EQ(std::string(back.StringPtr(), static_cast<size_t>(back.StringSize())),
              "<doc>bytes</doc>");
}

}  // namespace
