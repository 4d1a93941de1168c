// Searching a tool by path tail, its document root, and moving subtrees between tools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markupstore/tests/tree_fixture.hpp"

namespace qm::markup {
namespace {

using testing::body;
using testing::find;
using testing::loaded;

// Every match of an expression, as the values of the elements found.
std::vector<std::string> matches(cXmlTool& tool, std::string_view expression) {
    // An element without a value is listed by its name, so the Root case below expects "Root"
    // while the items show their text.
    std::vector<std::string> found;
    for (cXmlElement* e = tool.SearchFirst(expression); e != nullptr; e = tool.SearchNext()) {
        found.push_back(std::string(e->Value().empty() ? e->Name() : e->Value()));
    }
    return found;
}

// B stands ahead of A in the text, yet the cases expect a1 and a2 before b1, so a search in
// document order would fail.
constexpr std::string_view kItems =
    "<Root>\n<B><Item>b1</Item></B>\n<A><Item>a1</Item><Item>a2</Item></A>\n"
    "<XB><C>xc</C></XB>\n<C>rc</C>\n</Root>";

TEST(Search, PathTailsInPathOrder) {
    cXmlTool tool;
    loaded(tool, kItems);
    struct Case {
        std::string_view expression;
        std::vector<std::string> found;
    };
    // Order follows the full paths: C gives rc from Root\C before xc from Root\XB\C. A blank
    // expression matches nothing, and names are compared case-sensitively, so "item" finds none of
    // the Items.
    const Case cases[] = {
        {"Item", {"a1", "a2", "b1"}},
        {"A\\Item", {"a1", "a2"}},
        {"Root\\B\\Item", {"b1"}},
        {"B\\C", {"xc"}},  // no separator is needed in front of the tail
        {"C", {"rc", "xc"}},
        {"Root", {"Root"}},
        {"Root\\A\\Item\\More", {}},
        {"   ", {}},
        {"item", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matches(tool, c.expression), c.found) << c.expression;
    }
}

TEST(Search, EndsAndRestarts) {
    cXmlTool tool;
    loaded(tool, kItems);
    ASSERT_NE(tool.SearchFirst("B\\Item"), nullptr);
    EXPECT_EQ(tool.SearchNext(), nullptr);
    EXPECT_EQ(tool.SearchNext(), nullptr) << "past the end it stays there";
    EXPECT_NE(tool.SearchFirst("B\\Item"), nullptr) << "a new search starts again";
    tool.Clear();
    EXPECT_EQ(tool.SearchNext(), nullptr) << "a cleared tool has no search";
    cXmlTool empty;
    EXPECT_EQ(empty.SearchFirst("Item"), nullptr);
}

TEST(Search, DocumentRootOfWrappedAndPlainDocuments) {
    cXmlTool plain;
    loaded(plain, kItems);
    EXPECT_EQ(plain.DocumentRoot(), plain.Root());
    EXPECT_EQ(plain.DocumentRootHandle(), plain.Root()->Handle());

    cXmlTool wrapped;
    loaded(wrapped, kItems);
    // Read while Root() is still the document itself; after WrapAdd, DocumentRootHandle must give
    // back this same handle.
    const int32_t content = wrapped.Root()->Handle();
    ASSERT_TRUE(wrapped.WrapAdd(""));
    // Item has three matches, so the search stands on a1 and its next step would give a2 if
    // DocumentRootHandle did not end it.
    ASSERT_NE(wrapped.SearchFirst("Item"), nullptr);
    EXPECT_EQ(wrapped.DocumentRootHandle(), content);
    EXPECT_EQ(wrapped.SearchNext(), nullptr) << "the document root replaces the search";

    cXmlTool hollow;
    loaded(hollow, "<QMK-WRAP:Envelope>\n<QMK-WRAP:Body></QMK-WRAP:Body>\n</QMK-WRAP:Envelope>");
    EXPECT_NE(hollow.Root(), nullptr);
    EXPECT_EQ(hollow.DocumentRoot(), nullptr) << "a body without children holds no document";
}

TEST(DirectMove, AnElementMovesWithItsSubtreeAndHandles) {
    cXmlTool from, to;
    // Deep is the only child of Only, so moving it away must turn Only back into a NIL element.
    loaded(from, "<S>\n<Keep>1</Keep>\n<Only><Deep>d</Deep></Only>\n</S>");
    loaded(to, "<T>\n<Nil></Nil>\n</T>");
    cXmlElement* deep = find(from, "Only\\Deep");
    const int32_t handle = deep->Handle();
    cXmlElement* nil = find(to, "T\\Nil");
    ASSERT_TRUE(to.DirectMove(deep, nil)) << to.ErrMsg();
    EXPECT_EQ(body(to), "<T>\r\n  <Nil>\r\n    <Deep>d</Deep>\r\n  </Nil>\r\n</T>\r\n");
    EXPECT_EQ(nil->Type(), kWrap) << "a NIL target becomes a wrapper";
    // Pointer and handle are those taken before the move: the element itself changes tools and is
    // not copied.
    EXPECT_EQ(to.LocateElement(handle), deep);
    EXPECT_EQ(deep->Path(), "T\\Nil\\Deep");
    EXPECT_EQ(deep->Tool(), &to);
    EXPECT_EQ(from.LocateElement(handle), nullptr);
    EXPECT_EQ(body(from), "<S>\r\n  <Keep>1</Keep>\r\n  <Only></Only>\r\n</S>\r\n");
    EXPECT_EQ(find(from, "S\\Only")->Type(), kNil) << "the former parent is empty again";
}

TEST(DirectMove, TheDocumentRootEmptiesItsSource) {
    for (const bool wrap : {false, true}) {
        cXmlTool from, to;
        loaded(from, "<Doc>\n<A>1</A>\n</Doc>");
        std::vector<ElementAdd> who{{"Who", "", "me"}};
        ASSERT_TRUE(from.IdentAddDataElements("", who));
        if (wrap) {
            ASSERT_TRUE(from.WrapAdd(""));
        }
        ASSERT_TRUE(to.ConstructRoot("T"));
        // DocumentRoot() gives the Doc element with or without a wrapper, so both rounds must end
        // in the same target text.
        ASSERT_TRUE(to.DirectMove(from.DocumentRoot(), to.Root())) << to.ErrMsg();
        EXPECT_EQ(body(to), "<T>\r\n  <Doc>\r\n    <A>1</A>\r\n  </Doc>\r\n</T>\r\n")
            << "wrapped " << wrap << ": the identifier envelope stays behind";
        EXPECT_EQ(from.Root(), nullptr);
        EXPECT_EQ(from.Status(), kStatusEmpty);
    }
}

TEST(DirectMove, Refusals) {
    cXmlTool from, to, other;
    // The empty QMK-WRAP:Body belongs to the last case: as with the hollow document above, a body
    // without children counts as no document, so 15005 is expected although S holds A.
    loaded(from, "<S>\n<A>1</A>\n<QMK-WRAP:Body/>\n</S>");
    loaded(to, "<T>\n<V>1</V>\n<W></W>\n</T>");
    std::vector<ElementAdd> rows{{"Id", "", "7"}};
    ASSERT_TRUE(to.IdentAddDataElements("", rows));
    cXmlElement* a = find(from, "S\\A");
    struct Case {
        cXmlElement* from;
        cXmlElement* to;
        int32_t error;
        std::string text;
    };
    // The cases also fix the order of the checks. The second and third take the same element a as
    // the last, yet expect 15002 and 15003, so the target is checked before the source tool is
    // found to hold no data.
    const Case cases[] = {
        {find(to, "QMK-IDENT:Envelope\\Id"), a, 15001,
         "DirectMove Err: \"From\" element is protected."},
        {a, find(to, "QMK-IDENT:Envelope"), 15002, "DirectMove Err: \"To\" element is protected."},
        {a, find(to, "T\\V"), 15003, "DirectMove Err: \"To\" element is not of type WRAP."},
        {find(to, "T\\V"), find(to, "T\\W"), 15004,
         "DirectMove Err: \"From\" and \"To\" tools are the same."},
        {a, find(to, "T\\W"), 15005, "DirectMove Err: \"From\" tool contains no data."},
    };
    for (const auto& c : cases) {
        // The table's pointers are looked up once, so a refusal that changed a tree would also
        // spoil the cases after it.
        const std::string before = body(to) + body(from);
        EXPECT_FALSE(to.DirectMove(c.from, c.to)) << c.text;
        EXPECT_EQ(to.ErrNo(), c.error);
        EXPECT_EQ(to.ErrMsg(), c.text);
        EXPECT_EQ(body(to) + body(from), before) << "neither tree changes";
    }
}

TEST(DirectMove, TreesStayWithinTheDepthLimit) {
    // Each tree is 601 levels deep with its root and loads; E1 and its subtree below the other
    // leaf would make 1201.
    const std::string deep = testing::chain(600, "x");
    cXmlTool from, to;
    loaded(from, "<S>\n" + deep + "\n</S>");
    loaded(to, "<T>\n" + deep + "\n</T>");
    cXmlElement* leaf = to.Root();
    while (leaf->HasChildren()) {
        leaf = leaf->Children().front().CHILDREF.get();
    }
    // A target holding a value is refused with 15003 too, like T\V in Refusals, so the x is
    // removed first.
    leaf->PutValue("");
    EXPECT_FALSE(to.DirectMove(find(from, "S\\E1"), leaf));
    EXPECT_EQ(to.ErrNo(), 15003);
    EXPECT_FALSE(from.Root()->Children().empty()) << "the source keeps its subtree";
}

}  // namespace
}  // namespace qm::markup
