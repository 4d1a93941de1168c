/*
 * Checks how an element builds itself from a span of text and stays consistent through renames,
 * added, deleted and detached children, envelopes, listings and size counts. Most cases parse a
 * text through the Tree fixture, which holds the tool, the root element and the outcome in ok, and
 * then reach the elements below the root through child(). Others fill a cXmlTool or call
 * Initialize themselves. Parsed elements enter their tool's cache, so the cache cases change the
 * tree and then read paths, numbers and order back from the cache rows.
 */
#include "markupstore/src/element.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "markupstore/tests/tree_fixture.hpp"
#include "platform/runtime/dates.hpp"

namespace qm::markup {
namespace {

using testing::Tree;

// The reference points into the parent's child list, so it dies with that child. A wrong index
// throws from at() and fails the test instead of reading past the list.
const cXmlElement& child(const cXmlElement& e, size_t i) {
    return *e.Children().at(i).CHILDREF;
}

TEST(Element, ContentsGiveTypes) {
    struct Case {
        std::string xml;
        uint8_t type;
        std::string value;
    };
    // Blanks around a value go and blanks inside it stay: "  v  w " becomes "v  w". Content of
    // blanks alone counts as no content and gives kNil, not kData.
    const Case cases[] = {
        {"<a></a>", kNil, ""},
        {"<a>    </a>", kNil, ""},
        {"<a>  v  w </a>", kData, "v  w"},
        {"<a><b></b></a>", kWrap, ""},
    };
    for (const auto& c : cases) {
        Tree t(c.xml);
        ASSERT_TRUE(t.ok) << c.xml;
        EXPECT_EQ(t.root->Type(), c.type) << c.xml;
        EXPECT_EQ(t.root->Value(), c.value) << c.xml;
    }
}

TEST(Element, NamesNestedInTheirOwnNameBuildTheirTree) {
    Tree t("<r><b><b>1</b></b><b>2</b></r>");
    ASSERT_TRUE(t.ok) << t.root->ErrMsg();
    ASSERT_EQ(t.root->Children().size(), 2u);
    // The outer b must end at the second </b>. Pairing it with the first would leave "<b>1" as its
    // content and strand the rest.
    const cXmlElement& outer = child(*t.root, 0);
    ASSERT_EQ(outer.Children().size(), 1u);
    EXPECT_EQ(child(outer, 0).Value(), "1");
    EXPECT_EQ(child(*t.root, 1).Value(), "2");
}

// The tree holds a value or children: text beside a child has no place in it.
TEST(Element, TextBesideChildrenFails) {
    for (const char* xml : {"<r><b>1</b>tail</r>", "<r>head<b>1</b></r>", "<r><b>1</b>x</r>"}) {
        Tree t(xml);
        EXPECT_FALSE(t.ok) << xml;
        EXPECT_EQ(t.root->ErrNo(), kParseContents) << xml;
        EXPECT_EQ(t.root->ErrMsg(), "Parse Contents Err#:1002") << xml;
    }
}

TEST(Element, InitializeErrors) {
    Tree twice("<a>1</a>");
    ASSERT_TRUE(twice.ok);
    // An element takes one Initialize only. The second call fails and records its error on the
    // element that was already built.
    EXPECT_FALSE(twice.root->Initialize({"a", "", nullptr, &twice.tool, twice.text, 0, 0}));
    EXPECT_EQ(twice.root->ErrNo(), kInitRepeated);
    EXPECT_EQ(twice.root->ErrMsg(), "Initialized called repeatedly");

    // The attribute value has no quotes, which is what makes the tag fail.
    Tree badAttr("<a k=1>x</a>");
    EXPECT_FALSE(badAttr.ok);
    EXPECT_EQ(badAttr.root->ErrNo(), kBadAttributes);
    EXPECT_EQ(badAttr.root->ErrMsg(), "Syntax error in tag attribute");

    // A tag name cannot start with a digit. The error number is the same as for text beside a
    // child, but the number inside the message differs: 2001 here, 1002 there.
    Tree badChild("<a><1></1></a>");
    EXPECT_FALSE(badChild.ok);
    EXPECT_EQ(badChild.root->ErrNo(), kParseContents);
    EXPECT_EQ(badChild.root->ErrMsg(), "Parse Contents Err#:2001");
}

TEST(Element, ChildErrorTextsAreCutAt255) {
    const std::string name(100, 'n');
    // The bad attribute sits two levels below the root, so its error climbs through an element
    // with a 100-character name before the root reports kChildFailed. The inner name is the outer
    // one plus "x", so a match on the prefix alone would pair the wrong tags.
    Tree t("<r><" + name + "><" + name + "x k=1></" + name + "x></" + name + "></r>");
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.root->ErrNo(), kChildFailed);
    EXPECT_EQ(t.root->ErrMsg().size(), 255u);
}

// Builds a chain of single children with the value "v" at the bottom: nested(2) is
// "<e0><e1>v</e1></e0>", whose deepest element has level 1. Loops rather than recursion let it
// make very deep texts.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<e" + std::to_string(i) + ">";
    }
    text += "v";
    for (int i = depth - 1; i >= 0; --i) {
        text += "</e" + std::to_string(i) + ">";
    }
    return text;
}

// A text too deep is refused at its root, with one error and no element built below it,
// whether its root is a document's or an element placed deep in a tree.
TEST(Element, DeepTreesAreRefusedWholeAtTheirRoot) {
    Tree fits(nested(kMaxDepth + 1));  // levels 0 .. kMaxDepth
    EXPECT_TRUE(fits.ok) << fits.root->ErrMsg();
    // The first depth is one level past the limit. The second is far past it, so the refusal has
    // to come before the builder descends into the text.
    for (const int depth : {kMaxDepth + 2, 160000}) {
        Tree deep(nested(depth));
        EXPECT_FALSE(deep.ok) << depth;
        EXPECT_EQ(deep.root->ErrNo(), kTooDeep) << depth;
        EXPECT_EQ(deep.root->ErrMsg(),
                  "The document is too deep: its elements nest more than 1000 levels");
        EXPECT_TRUE(deep.root->Children().empty()) << depth;
    }

    Tree tree(nested(500));
    // Follows the last child down to the leaf. nested(500) has levels 0 to 499, so the walk ends
    // at 499.
    cXmlElement* below = tree.root.get();
    while (!below->Children().empty()) {
        below = below->Children().back().CHILDREF.get();
    }
    ASSERT_EQ(below->Level(), 499);
    // x is placed under level 499 and so has level 500. nested(500) below it fills levels 501 to
    // 1000 and fits; nested(501) would reach 1001 and is refused.
    for (const auto& [depth, builds] : {std::pair{500, true}, std::pair{501, false}}) {
        const std::string text = "<x>" + nested(depth) + "</x>";
        cXmlElement placed;
        // The content span counts from 1 and includes its end. "<x>" takes positions 1 to 3, so
        // the content starts at 4, and the four characters of "</x>" put its end at size - 4. The
        // element only points up to its parent here; it is not added to the parent's children.
        EXPECT_EQ(placed.Initialize(
                      {"x", "", below, &tree.tool, text, 4, static_cast<int32_t>(text.size()) - 4}),
                  builds)
            << depth;
        EXPECT_EQ(placed.ErrNo(), builds ? 0 : kTooDeep) << depth;
    }
}

TEST(Element, AttributesAndTheirListing) {
    Tree t("<r><a k='1' m=\"two\">x</a><b>y</b></r>");
    ASSERT_TRUE(t.ok);
    const cXmlElement& a = child(*t.root, 0);
    EXPECT_EQ(a.Attribute(), "k='1' m=\"two\"");
    // An element without attributes answers a single blank, not an empty string.
    EXPECT_EQ(child(*t.root, 1).Attribute(), " ");
    std::vector<AttribPair> pairs;
    a.FillAttributeQueue(pairs);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].ATTRNAME, "m");
    // The value keeps the quotes it was written with.
    EXPECT_EQ(pairs[1].ATTRVALUE, "\"two\"");

    std::vector<TreeRow> rows;
    // With false the level of a child comes out negative, with true positive: depth 1 reads as -1
    // here and as 1 in the second listing. Rows come in document order: r, a, b.
    EXPECT_TRUE(t.root->ListTree(rows, false));
    ASSERT_EQ(rows.size(), 3u);
    // The unary plus makes a plain integer value of the field, because EXPECT_EQ takes its
    // arguments by reference and prints small integer types as characters.
    EXPECT_EQ(+rows[0].LEVEL, 0);
    EXPECT_EQ(rows[0].TYPECODE, kWrap);
    EXPECT_EQ(+rows[1].LEVEL, -1);
    EXPECT_EQ(rows[1].HASATTRIBUTES, 1);
    EXPECT_EQ(rows[1].VALUE, "x");
    EXPECT_EQ(rows[2].HASATTRIBUTES, 0);
    EXPECT_EQ(+rows[2].ELEMENTHANDLE, child(*t.root, 1).Handle());
    // Emptied first, so that the index below can only mean a row of the second listing.
    rows.clear();
    t.root->ListTree(rows, true);
    EXPECT_EQ(+rows[2].LEVEL, 1);
}

TEST(Element, RenameRules) {
    struct Case {
        std::string name;
        int32_t error;
    };
    const Case cases[] = {
        {"   ", kNameBlank},
        {"1abc", kNameSyntax},
        {"a b", kNameSyntax},
        {std::string(61, 'n'), kNameSyntax},
        {"QMK-WRAP:Body", kNameReserved},
        {"QMK-IDENT:Envelope", kNameReserved},
    };
    // Indexed by error number, so the order of the texts must follow the values of the name error
    // constants. Slot 0 stands for no error.
    const char* texts[] = {"", "Bad name: It is blank", "Bad name: Syntactically unacceptable",
                           "Bad name: Cannot specify QMK-reserved tag name",
                           "Cannot rename this protected element"};
    for (const auto& c : cases) {
        // A new tree for each name keeps the error of one case from showing up in the next.
        Tree t("<r><a><b>1</b></a></r>");
        // child() hands out const references, while the elements themselves are not const, so
        // casting the const away is legal. The other cases that change a child do the same.
        cXmlElement& a = const_cast<cXmlElement&>(child(*t.root, 0));
        EXPECT_FALSE(a.Rename(c.name)) << c.name;
        EXPECT_EQ(a.ErrNo(), c.error) << c.name;
        EXPECT_EQ(a.ErrMsg(), texts[c.error]);
        EXPECT_EQ(a.Name(), "a");
    }
    Tree t("<r><a><b>1</b></a></r>");
    cXmlElement& a = const_cast<cXmlElement&>(child(*t.root, 0));
    // Leading blanks are dropped, and colon, hyphen and digits are accepted after the first
    // letter. The new name must also reach the paths below, so the child's path is checked too.
    EXPECT_TRUE(a.Rename("   New:Name-1"));
    EXPECT_EQ(a.Name(), "New:Name-1");
    EXPECT_EQ(child(a, 0).Path(), "r\\New:Name-1\\b");

    Tree wrapped(
        "<QMK-WRAP:Envelope><QMK-WRAP:Details><d>1</d></QMK-WRAP:Details>"
        "</QMK-WRAP:Envelope>");
    ASSERT_TRUE(wrapped.ok);
    // The name d is harmless in itself; it is refused because its path runs through
    // QMK-WRAP:Details.
    cXmlElement& d = const_cast<cXmlElement&>(child(child(*wrapped.root, 0), 0));
    EXPECT_FALSE(d.Rename("other"));
    EXPECT_EQ(d.ErrNo(), kNameProtected);
}

// Elements of one path share its text: a rename gives the renamed subtree new paths and
// leaves the others' as they were.
TEST(Element, RenamingOneOfTwoEqualPathsLeavesTheOther) {
    cXmlTool tool;
    testing::loaded(tool, "<r><a><b>1</b></a><a><b>2</b></a></r>");
    cXmlElement& first = const_cast<cXmlElement&>(child(*tool.Root(), 0));
    const cXmlElement& second = child(*tool.Root(), 1);
    ASSERT_EQ(child(first, 0).Path(), "r\\a\\b");
    ASSERT_TRUE(first.Rename("c"));
    EXPECT_EQ(child(first, 0).Path(), "r\\c\\b");
    EXPECT_EQ(second.Path(), "r\\a");
    EXPECT_EQ(child(second, 0).Path(), "r\\a\\b");
}

// A subtree taken out of a tool keeps its paths after that tool has gone.
TEST(Element, ADetachedSubtreeOutlivesItsTool) {
    // Declared outside the block so that it outlives the tool. DetachChild passes ownership to the
    // caller, and the destructor of the tool therefore leaves this subtree alone.
    std::unique_ptr<cXmlElement> kept;
    {
        cXmlTool tool;
        testing::loaded(tool, "<r><a><b>1</b></a><a><b>2</b></a></r>");
        cXmlElement* root = tool.Root();
        kept = root->DetachChild(&child(*root, 1));
        ASSERT_NE(kept, nullptr);
    }
    EXPECT_EQ(kept->Path(), "r\\a");
    EXPECT_EQ(child(*kept, 0).Path(), "r\\a\\b");
    EXPECT_EQ(child(*kept, 0).Value(), "2");
}

TEST(Element, ProtectionFollowsThePath) {
    struct Case {
        std::string xml;
        std::vector<size_t> route;  // child indexes from the root
        bool isProtected;
    };
    // An ident envelope protects itself and its content when it lies below the root, but as the
    // root it protects only itself. In a wrap envelope the content of Details is protected, while
    // Body is protected and its content is not. An empty route means the root.
    const Case cases[] = {
        {"<r><QMK-IDENT:Envelope><e>1</e></QMK-IDENT:Envelope></r>", {0, 0}, true},
        {"<r><QMK-IDENT:Envelope><e>1</e></QMK-IDENT:Envelope></r>", {0}, true},
        {"<QMK-WRAP:Envelope><QMK-WRAP:Details><e>1</e></QMK-WRAP:Details></QMK-WRAP:Envelope>",
         {0, 0},
         true},
        {"<QMK-WRAP:Envelope><QMK-WRAP:Body><e>1</e></QMK-WRAP:Body></QMK-WRAP:Envelope>",
         {0, 0},
         false},
        {"<QMK-WRAP:Envelope><QMK-WRAP:Body><e>1</e></QMK-WRAP:Body></QMK-WRAP:Envelope>",
         {0},
         true},
        {"<QMK-IDENT:Envelope><e>1</e></QMK-IDENT:Envelope>", {0}, false},
        {"<QMK-IDENT:Envelope><e>1</e></QMK-IDENT:Envelope>", {}, true},
        {"<r><e>1</e></r>", {0}, false},
    };
    for (const auto& c : cases) {
        Tree t(c.xml);
        ASSERT_TRUE(t.ok) << c.xml;
        const cXmlElement* e = t.root.get();
        for (size_t i : c.route) {
            e = &child(*e, i);
        }
        // Both ways of asking must give the same answer for every row of the table.
        EXPECT_EQ(e->IsProtected(), c.isProtected) << e->Path();
        EXPECT_EQ(e->Protected(), c.isProtected) << e->Path();
    }
}

TEST(Element, ValuesAndChildren) {
    Tree t("<r><a>1</a><b>2</b></r>");
    cXmlElement& r = *t.root;
    // An element with children takes no value; the call changes nothing.
    r.PutValue("ignored");
    EXPECT_EQ(r.Value(), "");
    EXPECT_EQ(r.Type(), kWrap);
    cXmlElement& a = const_cast<cXmlElement&>(child(r, 0));
    // Only trailing blanks are cut here, unlike in parsed content, which loses the leading ones as
    // well.
    a.PutValue("  lead kept   ");
    EXPECT_EQ(a.Value(), "  lead kept");
    // A value of blanks alone turns the element back into kNil.
    a.PutValue("   ");
    EXPECT_EQ(a.Type(), kNil);
    EXPECT_FALSE(a.HasValue());

    cXmlElement stranger;
    // An element that is not a child of r is refused, and the list of children stays as it was.
    EXPECT_FALSE(r.DeleteChild(&stranger));
    EXPECT_EQ(r.Children().size(), 2u);

    // Trailing blanks in the name asked for do not count, but letter case does.
    EXPECT_EQ(r.ChildByName("b   "), &child(r, 1));
    EXPECT_EQ(r.ChildByName("B"), nullptr);

    // The parent remembers the position between these calls. Past the last child GetNextChild
    // keeps answering null until GetFirstChild starts again.
    EXPECT_EQ(r.GetFirstChild(), &child(r, 0));
    EXPECT_EQ(r.GetNextChild(), &child(r, 1));
    EXPECT_EQ(r.GetNextChild(), nullptr);
    EXPECT_EQ(r.GetNextChild(), nullptr);
    EXPECT_EQ(r.GetFirstChild(), &child(r, 0));
    EXPECT_EQ(a.GetFirstChild(), nullptr);
}

TEST(Element, AddedChildrenAreLeaves) {
    Tree t("<r></r>");
    // The fields are name, attributes and value. Attributes and value lose their trailing blanks
    // but keep the leading ones.
    cXmlElement* c = t.root->AddChild({"Name", "  k='1' ", "  value  "});
    ASSERT_NE(c, nullptr);
    // The root has no parent, hence null. The path of the new child is read only after this call.
    t.root->Relink(nullptr);
    EXPECT_EQ(c->Path(), "r\\Name");
    EXPECT_EQ(c->Attribute(), "  k='1'");
    EXPECT_EQ(c->Value(), "  value");
    EXPECT_EQ(c->Type(), kData);
    // The first child turns the empty root from kNil into kWrap.
    EXPECT_EQ(t.root->Type(), kWrap);
    EXPECT_EQ(t.root->Children().front().ORIGINALORDER, 1);
    EXPECT_EQ(t.root->AddChild({"Empty", "", ""})->Type(), kNil);
    EXPECT_EQ(t.root->Children().back().ORIGINALORDER, 2);
}

TEST(Element, HandlesAreUniqueAndNeverZero) {
    Tree t("<r><a>1</a><b><c>2</c></b></r>");
    std::set<int32_t> handles;
    std::vector<TreeRow> rows;
    t.root->ListTree(rows, true);
    for (const auto& row : rows) {
        EXPECT_NE(+row.ELEMENTHANDLE, 0);
        handles.insert(+row.ELEMENTHANDLE);
    }
    // The set drops duplicates, so equal sizes mean that no two of the four elements share a
    // handle.
    EXPECT_EQ(handles.size(), rows.size());
}

TEST(Element, TheCacheFollowsTheTree) {
    Tree t("<r><b>1</b><a><c>2</c></a><b>3</b></r>");
    ElementCache& cache = t.tool.Cache();
    EXPECT_EQ(cache.LiveCount(), 5u);
    // Numbers count the position among siblings, starting at 1: b is 1, a is 2 and the second b is
    // 3, while c is 1 within a. Sorting goes by path and then by number, so both b rows follow
    // r\a\c although one of them stands first in the document.
    t.root->RenumberCache(1);
    cache.Sort();
    std::vector<std::pair<std::string, int32_t>> order;
    for (size_t i = 0; i < cache.RowCount(); ++i) {
        order.emplace_back(std::string(cache.Row(i)->PATH()), cache.Row(i)->SEQNO);
    }
    EXPECT_EQ(order, (std::vector<std::pair<std::string, int32_t>>{
                         {"r", 1}, {"r\\a", 2}, {"r\\a\\c", 1}, {"r\\b", 1}, {"r\\b", 3}}));
    const cXmlElement& a = child(*t.root, 1);
    EXPECT_EQ(cache.FindHandle(a.Handle()), &a);
    EXPECT_EQ(cache.FindHandle(0), nullptr);
    // Copied before the delete, since c is destroyed together with its parent a.
    const int32_t c = child(a, 0).Handle();
    t.root->DeleteChild(&a);
    EXPECT_EQ(cache.FindHandle(c), nullptr) << "destroyed elements leave the cache";
    // Five rows less a and c leaves r and the two b elements.
    EXPECT_EQ(cache.LiveCount(), 3u);
    cache.Clear();
    // Puts the whole remaining tree back into the emptied cache, one row for each element.
    t.root->CacheSubtree();
    EXPECT_EQ(cache.LiveCount(), 3u);
}

using CacheOrder = std::vector<std::pair<std::string, int32_t>>;

// Gives path and number of the rows in their present order, skipping positions where Row answers
// null.
CacheOrder orderOf(const ElementCache& cache) {
    CacheOrder order;
    for (size_t i = 0; i < cache.RowCount(); ++i) {
        if (const CacheRow* row = cache.Row(i)) {
            order.emplace_back(std::string(row->PATH()), row->SEQNO);
        }
    }
    return order;
}

// The sort runs when the order is first read, yet orders by the rows as they stood when it was
// asked for: a path changed or a row added in between must not move the rows.
TEST(Element, ASortPutOffOrdersByTheRowsAsTheyWere) {
    Tree t("<r><b>1</b><a>2</a></r>");
    ElementCache& cache = t.tool.Cache();
    t.root->RenumberCache(1);
    // At this point the order is r, r\a with number 2, r\b with number 1. The rename would move
    // the second row behind r\b and the new r\a0 would go second if the sort looked at the later
    // paths. Instead the renamed row keeps its place, and the added one stays last with number 0.
    cache.Sort();
    cXmlElement& a = const_cast<cXmlElement&>(child(*t.root, 1));
    ASSERT_TRUE(a.Rename("c"));
    t.root->AddChild({"a0", "", ""})->CacheSelf();
    EXPECT_EQ(orderOf(cache), (CacheOrder{{"r", 1}, {"r\\c", 2}, {"r\\b", 1}, {"r\\a0", 0}}));
}

// A load numbers the rows as it builds them instead of walking the tree again: the same rows,
// numbers and order as a full refresh gives.
TEST(Element, ALoadedTreeIsNumberedAsARefreshNumbersIt) {
    cXmlTool tool;
    ASSERT_TRUE(tool.LoadXmlCString("<r><b><c>1</c><c>2</c></b><a>3</a><b><d>4</d></b><a/></r>"));
    // Taken as a copy before the refresh, which renumbers the same cache. The eight rows are r, a
    // 2, a 4, b 1, b 3, c 1, c 2 and d 1.
    const CacheOrder loaded = orderOf(tool.Cache());
    EXPECT_EQ(loaded.size(), 8u);
    tool.RefreshCache();
    EXPECT_EQ(loaded, orderOf(tool.Cache()));
    EXPECT_EQ(loaded.front(), (std::pair<std::string, int32_t>{"r", 1}));
    EXPECT_EQ(loaded.back(), (std::pair<std::string, int32_t>{"r\\b\\d", 1}));
}

TEST(Element, IdentEnvelopeComesFirstWithItsTimeStamp) {
    // Holds the clock still, so the stamp can be compared exactly. The arguments of date are
    // month, day and year: 7, 10, 2022 is written as 2022/07/10.
    rt::FixedNow now(rt::date(7, 10, 2022), rt::timeOf(9, 5, 7));
    Tree t("<r><a>1</a></r>");
    cXmlElement* env = t.root->AddIdentEnvelope("Sender=\"Hub\"  ");
    env->AddChild({"Who", "", "me"});
    t.root->Relink(nullptr);
    // The envelope goes in front of a child that was already there and takes order 1 from it.
    EXPECT_EQ(&child(*t.root, 0), env);
    EXPECT_EQ(t.root->Children().front().ORIGINALORDER, 1);
    EXPECT_EQ(env->Attribute(), "DateTimeStamp=\"" + std::to_string(rt::date(7, 10, 2022)) + " " +
                                    std::to_string(rt::timeOf(9, 5, 7)) +
                                    "\" CreatedOn=\"2022/07/10 at 09:05:07\" Sender=\"Hub\"");
    EXPECT_TRUE(env->Protected());
    EXPECT_EQ(env->Type(), kWrap);
}

TEST(Element, WrapEnvelopeHoldsTheOldRootUnderItsBody) {
    rt::FixedNow now(rt::date(1, 2, 2023), rt::timeOf(23, 59, 58));
    Tree t("<Doc><A>1</A></Doc>");
    auto wrap = std::make_unique<cXmlElement>();
    // The wrap element takes ownership of the old root, which leaves t.root null until the wrap is
    // moved into it below.
    wrap->InitWrapEnvelope(&t.tool, std::move(t.root), "Extra='x'");
    // Makes the wrap the top of the tree, so that the paths of the old document start with the
    // envelope.
    wrap->Relink(nullptr);
    t.root = std::move(wrap);
    EXPECT_EQ(t.lines(),
              "<QMK-WRAP:Envelope QmkWrapVersionNo=\"01.02\" QmkWrapVersionDate=\"Feb 09, "
              "2004\" DateTimeStamp=\"" +
                  std::to_string(rt::date(1, 2, 2023)) + " " +
                  std::to_string(rt::timeOf(23, 59, 58)) +
                  "\" CreatedOn=\"2023/01/02 at 23:59:58\" Extra='x'>\r\n"
                  "  <QMK-WRAP:Identifier></QMK-WRAP:Identifier>\r\n"
                  "  <QMK-WRAP:Details></QMK-WRAP:Details>\r\n"
                  "  <QMK-WRAP:Body>\r\n"
                  "    <Doc>\r\n"
                  "      <A>1</A>\r\n"
                  "    </Doc>\r\n"
                  "  </QMK-WRAP:Body>\r\n"
                  "</QMK-WRAP:Envelope>\r\n");
    const cXmlElement& body = child(*t.root, 2);
    EXPECT_TRUE(body.Protected());
    EXPECT_EQ(child(body, 0).Path(), "QMK-WRAP:Envelope\\QMK-WRAP:Body\\Doc");
    EXPECT_FALSE(child(body, 0).IsProtected());
    EXPECT_EQ(child(*t.root, 0).Type(), kNil);
}

TEST(Element, WrittenLinesAndTheirCounts) {
    Tree t("<Doc><A>1</A><B k='v'><C></C></B></Doc>");
    ASSERT_TRUE(t.ok);
    const std::string lines = t.lines();
    EXPECT_EQ(lines, "<Doc>\r\n  <A>1</A>\r\n  <B k='v'>\r\n    <C></C>\r\n  </B>\r\n</Doc>\r\n");
    // The count is worked out without the text, and must match the written length: 7 + 12 + 13 +
    // 13 + 8 + 8 = 61 here.
    EXPECT_EQ(t.root->XmlSize(false, false), static_cast<int64_t>(lines.size()));
    // Each element with children adds its start line and 10.
    EXPECT_EQ(t.root->XmlSize(false, true),
              static_cast<int64_t>(lines.size()) + (5 + 10) + (11 + 10));
    cXmlElement orphan;
    EXPECT_EQ(orphan.WriteXml(false, false, false), 0) << "no tool, no text";
}

TEST(Element, ProtectedLinesCanBeLeftOutOfTheCount) {
    Tree t("<r><QMK-IDENT:Envelope><x>1</x><y>2</y></QMK-IDENT:Envelope><a>v</a></r>");
    ASSERT_TRUE(t.ok);
    const int64_t all = t.root->XmlSize(false, false);
    const int64_t unprotected = t.root->XmlSize(true, false);
    // The envelope's start and end lines and its two children, each with CR LF.
    const size_t envelopeLines = (22 + 2) + (23 + 2) + 2 * (12 + 2);
    EXPECT_EQ(all - unprotected, static_cast<int64_t>(envelopeLines));
}

TEST(Element, ParseSuffixesAreStripped) {
    cXmlTool tool;
    const std::string r = tool.KludgeName("R");
    const std::string a = tool.KludgeName("A");
    // The literal is split because a hex escape takes every hex digit that follows it: "\x0100001"
    // would be read as one character.
    EXPECT_EQ(r, std::string("R\x01") + "00001");
    const std::string text = "<" + r + "><" + a + ">1</" + a + "></" + r + ">";
    ContentScan scan;
    scan.XMLSTR = text;
    // The span to search covers the whole text, counted from 1 with the end included.
    scan.INX_B = 1;
    scan.INX_E = static_cast<int32_t>(text.size());
    ASSERT_TRUE(cXmlScanner::FindElement(scan));
    cXmlElement root;
    ASSERT_TRUE(root.Initialize({scan.NAME, "", nullptr, &tool, text, scan.CONT_B, scan.CONT_E}));
    // Must reach the whole subtree: the child's path holds both its own name and the root's.
    root.StripParseSuffixes();
    EXPECT_EQ(root.Name(), "R");
    EXPECT_EQ(child(root, 0).Path(), "R\\A");
    // The mark and its five digits take six characters, so a marked name has at least seven. This
    // text has exactly six.
    EXPECT_EQ(cXmlTool::UnkludgeName(std::string("ab\x01") + "123"), std::string("ab\x01") + "123")
        << "six characters or fewer stay";
}

}  // namespace
}  // namespace qm::markup
