// Adding elements to a tool's document, and the identifier and wrapper envelopes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markupstore/tests/tree_fixture.hpp"

namespace qm::markup {
namespace {

using testing::body;
using testing::find;
using testing::loaded;

// Every row gets a freshly loaded tool, because an accepted add changes the type of its target and
// would spoil the next row.
TEST(AddElement, ChecksInOrder) {
    struct Case {
        std::string_view target;
        ElementAdd add;
        int32_t error;  // 0: added
    };
    // Each refused row breaks one rule, so its number tells which check fired: 12402 for the
    // target's type, 12403 for the name, 12404 for the attribute text, 12405 for the value. The
    // long rows probe sizes: a name of 61 characters and an attribute text of 3 + 2046 + 1 = 2050
    // are refused, while a value of 128 is still taken.
    const Case cases[] = {
        {"R\\Nil", {"New", "a='1'", "v"}, 0},
        {"R", {"New", "", ""}, 0},
        {"R\\Data", {"New", "", "v"}, 12402},
        {"R\\Nil", {"", "", ""}, 12403},
        {"R\\Nil", {"two words", "", ""}, 12403},
        {"R\\Nil", {"1st", "", ""}, 12403},
        {"R\\Nil", {std::string(61, 'n'), "", ""}, 12403},
        {"R\\Nil", {"New", "a=", ""}, 12404},
        {"R\\Nil", {"New", "a='" + std::string(2046, 'x') + "'", ""}, 12404},
        {"R\\Nil", {"New", "", "a<b"}, 12405},
        {"R\\Nil", {"New", "", "a>b"}, 12405},
        {"R\\Nil", {"New", "", std::string(128, 'v')}, 0},
    };
    for (const auto& c : cases) {
        cXmlTool tool;
        loaded(tool, "<R>\n<Nil></Nil>\n<Data>1</Data>\n</R>");
        cXmlElement* target = find(tool, c.target);
        // The written text is taken before the call, so that a refused add can be shown to leave
        // the document as it was.
        const std::string before = body(tool);
        const cXmlElement* added = tool.AddElement(target, c.add, false);
        if (c.error != 0) {
            EXPECT_EQ(added, nullptr) << c.add.NAME;
            EXPECT_EQ(tool.ErrNo(), c.error) << c.add.NAME << " " << tool.ErrMsg();
            EXPECT_EQ(body(tool), before);
            continue;
        }
        ASSERT_NE(added, nullptr) << c.add.NAME << ": " << tool.ErrMsg();
        // R\Nil starts without children and turns into a wrapper with its first child; R is one
        // already.
        EXPECT_EQ(target->Type(), kWrap) << "the target holds children now";
        EXPECT_EQ(added->Type(), c.add.VALUE.empty() ? kNil : kData);
        EXPECT_EQ(tool.LocateElement(added->Handle()), added) << "the cache knows it";
        // The search walks the cache rows and compares path tails, so a hit for R\Nil\New needs
        // both a row for the new element and a path linked through its parent.
        EXPECT_EQ(tool.SearchFirst(std::string(c.target) + "\\New"), added);
        EXPECT_EQ(added->Value(), c.add.VALUE);
    }
}

TEST(AddElement, ErrorTextsAndTheWrittenResult) {
    cXmlTool tool;
    loaded(tool, "<R>\n<Data>1</Data>\n</R>");
    // Data already holds a value, and an element has either a value or children.
    EXPECT_EQ(tool.AddElement(find(tool, "Data"), {"N", "", ""}, false), nullptr);
    EXPECT_EQ(tool.ErrMsg(), "Cannot add to a non-WRAP/NIL element");
    EXPECT_EQ(tool.AddElement(tool.Root(), {"N N", "", ""}, false), nullptr);
    EXPECT_EQ(tool.ErrMsg(), "New tag name is unacceptable");
    EXPECT_EQ(tool.AddElement(tool.Root(), {"N", "x", ""}, false), nullptr);
    EXPECT_EQ(tool.ErrMsg(), "New tag attribute is unacceptable");
    EXPECT_EQ(tool.AddElement(tool.Root(), {"N", "", "<"}, false), nullptr);
    EXPECT_EQ(tool.ErrMsg(), "New value is unacceptable");
    // Blanks around the attribute text and the value are dropped: one blank stands before k in the
    // written tag, and the value comes out as x. The single N line also shows that the refused
    // adds above left nothing behind.
    ASSERT_NE(tool.AddElement(tool.Root(), {"N", " k=\"v\"  ", " x  "}, false), nullptr);
    EXPECT_EQ(body(tool), "<R>\r\n  <Data>1</Data>\r\n  <N k=\"v\">x</N>\r\n</R>\r\n");
}

TEST(AddElement, SeveralStopAtTheFirstBadRow) {
    cXmlTool tool;
    loaded(tool, "<R>\n<L></L>\n</R>");
    const std::vector<ElementAdd> rows{
        {"A", "", "1"}, {"B", "", ""}, {"C D", "", ""}, {"E", "", ""}};
    // The call returns true although its third row is refused, so a caller has to read ErrNo() to
    // learn of it. The rows before the bad one stay in the tree, and E after it is not added.
    EXPECT_TRUE(tool.AddSeveralElements(find(tool, "R\\L"), rows));
    EXPECT_EQ(tool.ErrNo(), 12403) << "the failing row's error stays in the tool";
    EXPECT_EQ(body(tool), "<R>\r\n  <L>\r\n    <A>1</A>\r\n    <B></B>\r\n  </L>\r\n</R>\r\n");
    EXPECT_EQ(find(tool, "L\\B")->Type(), kNil);
}

// The new element takes its protection from where it is put: the same row is protected under the
// reserved envelope name and open under an ordinary element.
TEST(AddElement, ProtectionFollowsReservedPlaces) {
    cXmlTool tool;
    loaded(tool, "<R>\n<QMK-IDENT:Envelope></QMK-IDENT:Envelope>\n<Open></Open>\n</R>");
    const cXmlElement* inside =
        tool.AddElement(find(tool, "QMK-IDENT:Envelope"), {"X", "", ""}, false);
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(inside->Protected());
    const cXmlElement* open = tool.AddElement(find(tool, "R\\Open"), {"X", "", ""}, false);
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->Protected());
}

TEST(IdentEnvelope, ReplacedAndFirst) {
    cXmlTool tool;
    loaded(tool, "<Doc>\n<A>1</A>\n</Doc>");
    // Handle 0 stands for no envelope.
    EXPECT_EQ(tool.IdentGetHandle(), 0);
    ASSERT_TRUE(tool.IdentAddDataElements("First='1'", {{"Old", "", "1"}}));
    const int32_t first = tool.IdentGetHandle();
    ASSERT_NE(first, 0);
    // A second call puts a new envelope, with a new handle, in place of the first, so a handle
    // kept from before must not be used again.
    ASSERT_TRUE(tool.IdentAddDataElements("Kind=\"x\"", {{"Who", "", "me"}, {"When", "", ""}}));
    ASSERT_NE(tool.IdentGetHandle(), first);
    const cXmlElement* envelope = tool.IdentEnvelope();
    ASSERT_EQ(tool.Root()->Children().front().CHILDREF.get(), envelope) << "the first child";
    EXPECT_EQ(tool.Root()->Children().size(), 2u) << "only one envelope";
    EXPECT_TRUE(envelope->Protected());
    EXPECT_EQ(envelope->Type(), kWrap);
    const std::string& attributes = envelope->Attribute();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The tool's own stamps come first and the caller's text last, after one blank.
    EXPECT_EQ(attributes.rfind("DateTimeStamp=\"", 0), 0u) << attributes;
    EXPECT_NE(attributes.find("\" CreatedOn=\""), std::string::npos) << attributes;
    EXPECT_NE(attributes.find(" at "), std::string::npos) << attributes;
    EXPECT_TRUE(attributes.ends_with("\" Kind=\"x\"")) << attributes;
    ASSERT_EQ(envelope->Children().size(), 2u);
    for (const auto& row : envelope->Children()) {
        EXPECT_TRUE(row.CHILDREF->Protected()) << row.CHILDREF->Name();
    }
    // The replaced envelope's child must be gone from the cache as well as from the tree, or a
    // search would still hand it out.
    EXPECT_EQ(tool.SearchFirst("Old"), nullptr);

    ASSERT_TRUE(tool.IdentAddDataElements("", {}));
    EXPECT_TRUE(tool.IdentEnvelope()->Children().empty()) << "an empty queue, an empty envelope";
    EXPECT_FALSE(tool.IdentEnvelope()->Attribute().ends_with(" ")) << "no blank for no extra";

    cXmlTool empty;
    EXPECT_FALSE(empty.IdentAddDataElements("", {}));
    EXPECT_EQ(empty.ErrNo(), 21002);
    EXPECT_EQ(empty.ErrMsg(), "Tool is empty");
}

TEST(IdentEnvelope, ItsLinesCanBeLeftOutOfTheSize) {
    cXmlTool tool;
    loaded(tool, "<Doc>\n<A>1</A>\n</Doc>");
    ASSERT_TRUE(tool.IdentAddDataElements("", {{"Who", "", "me"}, {"Id", "", "7"}}));
    const std::string written = body(tool);
    const size_t start = written.find("  <QMK-IDENT:Envelope");
    // The closing tag has 21 characters and its line end 2, so adding 23 puts the end just past
    // the envelope's last line. The start includes the two blanks of indentation, which count
    // towards the size too.
    const size_t end = written.find("</QMK-IDENT:Envelope>\r\n") + 23;
    ASSERT_NE(start, std::string::npos);
    // Both sizes include the declaration line, so it cancels out and the difference is the
    // envelope's lines alone.
    EXPECT_EQ(tool.OutputSize(true), tool.OutputSize(false) - static_cast<int64_t>(end - start))
        << "the four lines of the envelope and its children";
}

// In a wrapped tool the identifier envelope goes under Doc, the first child of the wrapper's body,
// and not under the outermost element. DirectMove looks for it in the same place when it takes a
// document root whole.
TEST(IdentEnvelope, InsideTheBodyOfAWrappedDocument) {
    cXmlTool tool;
    loaded(tool, "<Doc>\n<A>1</A>\n</Doc>");
    ASSERT_TRUE(tool.WrapAdd(""));
    ASSERT_TRUE(tool.IdentAddDataElements("", {{"Who", "", "me"}}));
    const cXmlElement* envelope = tool.IdentEnvelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->Path(), "QMK-WRAP:Envelope\\QMK-WRAP:Body\\Doc\\QMK-IDENT:Envelope");
}

TEST(WrapEnvelope, AddAndRemoveGiveTheTreeBack) {
    cXmlTool tool;
    loaded(tool, "<Doc v='1'>\n<A>1</A>\n<B><C>2</C></B>\n</Doc>");
    const std::string before = body(tool);
    // Handles are noted before wrapping, C first and the root last, to be compared once the
    // wrapper has gone.
    const std::vector<int32_t> handles{find(tool, "C")->Handle(), tool.Root()->Handle()};
    ASSERT_TRUE(tool.WrapAdd("By='me'"));
    const cXmlElement* envelope = tool.WrapEnvelope();
    ASSERT_NE(envelope, nullptr);
    EXPECT_TRUE(envelope->Protected());
    EXPECT_EQ(
        envelope->Attribute().rfind(
            "QmkWrapVersionNo=\"01.02\" QmkWrapVersionDate=\"Feb 09, 2004\" DateTimeStamp=\"", 0),
        0u)
        << envelope->Attribute();
    EXPECT_TRUE(envelope->Attribute().ends_with(" By='me'"));
    const std::vector<std::string> parts{"QMK-WRAP:Identifier", "QMK-WRAP:Details",
                                         "QMK-WRAP:Body"};
    ASSERT_EQ(envelope->Children().size(), 3u);
    // The first two parts start out empty; the body is a wrapper from the start because it holds
    // the document.
    for (size_t i = 0; i < 3; ++i) {
        const cXmlElement& part = *envelope->Children()[i].CHILDREF;
        EXPECT_EQ(part.Name(), parts[i]);
        EXPECT_TRUE(part.Protected());
        EXPECT_EQ(part.Type(), i < 2 ? kNil : kWrap) << part.Name();
    }
    // C lies at level 2 under Doc and B; the envelope and the body above Doc make it 4.
    EXPECT_EQ(find(tool, "C")->Level(), 4) << "two levels deeper";
    // Parts are numbered from 1, and only the identifier and the details can be had this way. The
    // body gives null like any number out of range, which is why adding to part 3 fails below.
    EXPECT_EQ(tool.WrapPart(1)->Name(), "QMK-WRAP:Identifier");
    EXPECT_EQ(tool.WrapPart(2)->Name(), "QMK-WRAP:Details");
    EXPECT_EQ(tool.WrapPart(3), nullptr);
    EXPECT_EQ(tool.WrapPart(0), nullptr);

    // The row with a blank in its name does not make the call fail, and the good row before it
    // stays.
    ASSERT_TRUE(tool.WrapAddDataElements(2, {{"Note", "", "n"}, {"bad name", "", ""}}));
    EXPECT_TRUE(find(tool, "QMK-WRAP:Details\\Note")->Protected());
    EXPECT_EQ(tool.WrapPart(2)->Type(), kWrap);
    EXPECT_FALSE(tool.WrapAddDataElements(3, {{"Note", "", "n"}}));
    EXPECT_EQ(tool.ErrNo(), 22002);
    EXPECT_EQ(tool.ErrMsg(), "Cannot locate the QMK-WRAP");

    // The refused second wrap must leave the first one intact, since the removal below still has
    // to find it.
    EXPECT_FALSE(tool.WrapAdd(""));
    EXPECT_EQ(tool.ErrMsg(), "Tool already has wrapper QMK-WRAP:Envelope");
    ASSERT_TRUE(tool.WrapRemove()) << tool.ErrMsg();
    EXPECT_EQ(body(tool), before);
    // Equal handles mean that a caller's handles into the document stay good across wrapping and
    // unwrapping.
    EXPECT_EQ(tool.Root()->Handle(), handles.back());
    EXPECT_EQ(find(tool, "C")->Handle(), handles.front()) << "the same handles";
    EXPECT_EQ(tool.Root()->Parent(), nullptr);
    EXPECT_EQ(tool.SearchFirst("QMK-WRAP:Details"), nullptr);
}

TEST(WrapEnvelope, Refusals) {
    cXmlTool empty;
    EXPECT_FALSE(empty.WrapAdd(""));
    EXPECT_EQ(empty.ErrNo(), 11101);
    EXPECT_FALSE(empty.WrapRemove());
    EXPECT_EQ(empty.ErrNo(), 11201);

    cXmlTool plain;
    loaded(plain, "<Doc>\n<A>1</A>\n</Doc>");
    EXPECT_FALSE(plain.WrapRemove());
    EXPECT_EQ(plain.ErrNo(), 11202);
    EXPECT_EQ(plain.ErrMsg(), "Tool has no wrapper to be removed");
    EXPECT_FALSE(plain.WrapAddDataElements(1, {}));
    EXPECT_EQ(plain.ErrNo(), 22002);

    // From here to the end of the test this name hides the body() helper.
    cXmlTool body;
    // A root that bears the body's name is enough to count as wrapped, even with no envelope
    // around it.
    loaded(body, "<QMK-WRAP:Body>\n<A>1</A>\n</QMK-WRAP:Body>");
    EXPECT_FALSE(body.WrapAdd(""));
    EXPECT_EQ(body.ErrNo(), 11102);
    EXPECT_EQ(body.ErrMsg(), "Tool already has wrapper QMK-WRAP:Body");

    cXmlTool twoInBody;
    // Removal makes the body's child the new root, so a body with two children is refused with
    // 11203; an envelope without any body gets 11204.
    loaded(twoInBody,
           "<QMK-WRAP:Envelope>\n<QMK-WRAP:Body><A>1</A><B>2</B></QMK-WRAP:Body>\n"
           "</QMK-WRAP:Envelope>");
    EXPECT_FALSE(twoInBody.WrapRemove());
    EXPECT_EQ(twoInBody.ErrNo(), 11203);
    cXmlTool noBody;
    loaded(noBody, "<QMK-WRAP:Envelope>\n<A>1</A>\n</QMK-WRAP:Envelope>");
    EXPECT_FALSE(noBody.WrapRemove());
    EXPECT_EQ(noBody.ErrNo(), 11204);
    EXPECT_EQ(noBody.ErrMsg(), "RemoveWrap consistency error 2");
}

}  // namespace
}  // namespace qm::markup
