// Clipboards: the copy of a subtree, and pasting, replacing and loading from it.
#include "markupstore/src/clipboard.hpp"

#include <gtest/gtest.h>

#include <string>

#include "markupstore/tests/tree_fixture.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::markup {
namespace {

using testing::body;
using testing::find;
using testing::loaded;

// The clipboard marks each tag name with a \x01 character and a number of five digits, so A with 2
// becomes A, \x01, 00002. The buffer has room for seven digits and the closing null.
std::string suffixed(std::string_view name, int n) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", n);
    return std::string(name) + '\x01' + digits;
}

TEST(Clipboard, TheCopyIsCompactTextWithSuffixes) {
    cXmlTool tool;
    loaded(tool, "<R>\n<A k='1'><B>  lead</B><C></C></A>\n<V>  x</V>\n</R>");
    cXmlClipboard clip;
    clip.SetNumber(4);
    clip.CopyElement(tool, *find(tool, "R\\A"));
    // Numbers follow document order and begin at 2 with the copied element, wherever it stood in
    // its source: V, the fifth element there, gets 2 as well in its own copy below.
    const std::string a = suffixed("A", 2), b = suffixed("B", 3), c = suffixed("C", 4);
    EXPECT_EQ(clip.Text(),
              "<" + a + " k='1'><" + b + ">lead</" + b + "><" + c + "></" + c + "></" + a + ">");
    EXPECT_EQ(clip.RootType(), kWrap);
    EXPECT_EQ(clip.RootName(), "A");
    EXPECT_EQ(clip.KludgedRootName(), a);
    // Positions count from 1: the bracket is 1, A is 2, the mark is 3, the digits are 4 to 8, and
    // the blank is 9. That leaves 0 free to mean no attribute text.
    EXPECT_EQ(clip.AttributeBegin(), 9) << "the blank in front of the attribute text";
    EXPECT_EQ(clip.RootAttributes(), " k='1'");

    clip.CopyElement(tool, *find(tool, "R\\V"));
    const std::string v = suffixed("V", 2);
    EXPECT_EQ(clip.Text(), "<" + v + ">x</" + v + ">");
    EXPECT_EQ(clip.AttributeBegin(), 0) << "no attribute text";
    // The value x is one character long, so the end tag begins two places after the bracket that
    // closes the start tag.
    EXPECT_EQ(clip.EndTagBegin(), clip.StartTagEnd() + 2) << "the end tag right after the value";
    EXPECT_EQ(clip.RootType(), kData);
}

TEST(Clipboard, DebugTextAndReset) {
    cXmlClipboard clip;
    clip.SetNumber(3);
    const std::string head =
        "Clipboard #3 -- Root Name = []\r\n** Display of Copied String **\r\n" +
        std::string(32, '-') + "\r\n";
    EXPECT_EQ(clip.DebugText(), head + "[]");
    cXmlTool tool;
    loaded(tool, "<R>\n<Item>1</Item>\n</R>");
    clip.CopyElement(tool, *find(tool, "Item"));
    // The first line is 36 characters with its line end, and shows the root name without the
    // suffix; the text between the last brackets keeps its suffixes.
    EXPECT_EQ(clip.DebugText().substr(0, 36), "Clipboard #3 -- Root Name = [Item]\r\n");
    EXPECT_TRUE(clip.DebugText().ends_with("[" + clip.Text() + "]"));
    // Clearing drops the copy but not the clipboard's number, so the debug text is again that of
    // an unused clipboard with number 3.
    clip.ClearWrap();
    EXPECT_EQ(clip.RootType(), 0);
    EXPECT_EQ(clip.RootName(), "");
    EXPECT_EQ(clip.Number(), 3);
    EXPECT_EQ(clip.DebugText(), head + "[]");
}

TEST(Clipboard, PasteTwice) {
    cXmlTool source, target;
    loaded(source, "<R>\n<A><B>inner</B></A>\n</R>");
    loaded(target, "<T>\n<Box></Box>\n</T>");
    cXmlClipboard clip;
    clip.CopyElement(source, *find(source, "R\\A"));
    cXmlElement* box = find(target, "T\\Box");
    ASSERT_TRUE(target.PasteFromClipboard(box, &clip)) << target.ErrMsg();
    // Pasting does not use up the copy, and the second element goes in after the first.
    ASSERT_TRUE(target.PasteFromClipboard(box, &clip)) << target.ErrMsg();
    EXPECT_EQ(body(target),
              "<T>\r\n  <Box>\r\n    <A>\r\n      <B>inner</B>\r\n    </A>\r\n"
              "    <A>\r\n      <B>inner</B>\r\n    </A>\r\n  </Box>\r\n</T>\r\n");
    ASSERT_EQ(box->Children().size(), 2u);
    const cXmlElement& first = *box->Children()[0].CHILDREF;
    const cXmlElement& second = *box->Children()[1].CHILDREF;
    // Siblings of one name share a path, so only the handle tells them apart; a search by path
    // gives the first.
    EXPECT_EQ(first.Path(), second.Path());
    EXPECT_EQ(first.Path(), "T\\Box\\A");
    EXPECT_NE(first.Handle(), second.Handle());
    EXPECT_EQ(target.LocateElement(second.Handle()), &second);
    EXPECT_EQ(target.SearchFirst("A\\B")->Value(), "inner");

    source.Clear();
    ASSERT_TRUE(target.PasteFromClipboard(target.Root(), &clip)) << "the copy outlives its source";
}

TEST(Clipboard, PasteRefusals) {
    cXmlTool tool;
    loaded(tool, "<R>\n<V>1</V>\n</R>");
    cXmlClipboard clip;
    clip.CopyElement(tool, *find(tool, "R\\V"));
    EXPECT_FALSE(tool.PasteFromClipboard(find(tool, "R\\V"), &clip));
    EXPECT_EQ(tool.ErrNo(), 12202);
    EXPECT_EQ(tool.ErrMsg(), "Cannot paste to a value element");

    // The string is declared ahead of the hook, whose callback writes to it, so it outlives the
    // hook.
    std::string shown;
    const rt::ScopedMessageHook hook([&](const rt::MessageRequest& m) {
        shown = m.caption + ": " + m.text;
        return rt::Button::Ok;
    });
    // A null argument is reported through a message and a false result, not through the tool's
    // error, so the number from the refused paste above is still there at the end.
    EXPECT_FALSE(tool.PasteFromClipboard(nullptr, &clip));
    EXPECT_EQ(shown, "PasteFromClipboard: Horrible Programming Error: p_TargetElement is NULL");
    EXPECT_FALSE(tool.LoadToolFromClipboard(nullptr));
    EXPECT_EQ(shown, "LoadToolFromClipboard: Horrible Programming Error: p_Clipboard is NULL");
    EXPECT_EQ(tool.ErrNo(), 12202) << "programming errors set no error";
}

TEST(Clipboard, ReplaceTakesTheElementsPlace) {
    cXmlTool tool;
    loaded(tool, "<R>\n<A>1</A>\n<B>2</B>\n<C>3</C>\n</R>");
    cXmlClipboard clip;
    cXmlTool other;
    loaded(other, "<X>\n<New n='1'>  v</New>\n</X>");
    clip.CopyElement(other, *find(other, "X\\New"));
    cXmlElement* b = find(tool, "R\\B");
    // The handle is read while the element is still in the tree; after the replacement it must
    // lead nowhere.
    const int32_t old = b->Handle();
    ASSERT_TRUE(tool.ReplaceFromClipboard(b, &clip)) << tool.ErrMsg();
    EXPECT_EQ(body(tool), "<R>\r\n  <A>1</A>\r\n  <New n='1'>v</New>\r\n  <C>3</C>\r\n</R>\r\n");
    EXPECT_EQ(tool.LocateElement(old), nullptr);
    // Replacing works on the parent's list of children, so the root cannot be replaced this way.
    EXPECT_FALSE(tool.ReplaceFromClipboard(tool.Root(), &clip)) << "the root has no parent";
    EXPECT_EQ(tool.ErrNo(), 12305);
    EXPECT_EQ(tool.ErrMsg(), "Replacing child element in R failed.");
}

TEST(Clipboard, LoadMakesTheCopyTheWholeDocument) {
    cXmlTool source;
    loaded(source, "<R>\n<Part id=\"p\"><Leaf>1</Leaf><Nil></Nil></Part>\n</R>");
    cXmlClipboard clip;
    clip.CopyElement(source, *find(source, "R\\Part"));
    cXmlTool tool;
    ASSERT_TRUE(tool.LoadToolFromClipboard(&clip)) << tool.ErrMsg();
    EXPECT_EQ(tool.Status(), kStatusFromClipboard);
    // The suffixes are gone from the loaded names, and levels count anew: Part was at level 1 in
    // its source and is the root at level 0 here.
    EXPECT_EQ(body(tool), "<Part id=\"p\">\r\n  <Leaf>1</Leaf>\r\n  <Nil></Nil>\r\n</Part>\r\n");
    EXPECT_EQ(tool.Root()->Path(), "Part");
    EXPECT_EQ(tool.Root()->Level(), 0);
    EXPECT_EQ(find(tool, "Part\\Leaf")->Level(), 1);
    clip.ClearWrap();
    EXPECT_EQ(body(tool), "<Part id=\"p\">\r\n  <Leaf>1</Leaf>\r\n  <Nil></Nil>\r\n</Part>\r\n")
        << "the tool keeps its own copies";

    // An element with neither value nor children can be a whole document too, and loading it
    // replaces what the tool held.
    cXmlClipboard leaf;
    leaf.CopyElement(source, *find(source, "R\\Part\\Nil"));
    ASSERT_TRUE(tool.LoadToolFromClipboard(&leaf));
    EXPECT_EQ(body(tool), "<Nil></Nil>\r\n");
}

TEST(Clipboard, LongNamesArriveWhole) {
    // The name is twice as long as any AddElement would take, and 126 characters with its suffix
    // in the clipboard; it must come through without being cut.
    const std::string name(120, 'N');
    cXmlTool source, target;
    loaded(source, "<R>\n<" + name + " a='1'>v</" + name + ">\n</R>");
    loaded(target, "<T>\n</T>");
    cXmlClipboard clip;
    clip.CopyElement(source, *find(source, name));
    EXPECT_EQ(clip.RootName(), name);
    ASSERT_TRUE(target.PasteFromClipboard(target.Root(), &clip)) << target.ErrMsg();
    EXPECT_EQ(body(target), "<T>\r\n  <" + name + " a='1'>v</" + name + ">\r\n</T>\r\n");
}

TEST(Clipboard, APasteBeyondTheDepthLimitChangesNothing) {
    const std::string deep = testing::chain(600);
    cXmlTool tool;
    loaded(tool, "<R>\n" + deep + "\n</R>");
    cXmlClipboard clip;
    clip.CopyElement(tool, *find(tool, "R\\E1"));
    cXmlElement* leaf = tool.Root();
    // Following the first child down ends at the innermost element. Pasting the whole chain there
    // would nest it inside itself and go past the limit, though the chain alone loads.
    while (leaf->HasChildren()) {
        leaf = leaf->Children().front().CHILDREF.get();
    }
    // The size serves as a cheap check that the refused paste added nothing anywhere in the tree.
    const int64_t size = tool.OutputSize(false);
    EXPECT_FALSE(tool.PasteFromClipboard(leaf, &clip));
    EXPECT_EQ(tool.ErrNo(), 12206);
    EXPECT_FALSE(leaf->HasChildren());
    EXPECT_EQ(tool.OutputSize(false), size);
}

}  // namespace
}  // namespace qm::markup
