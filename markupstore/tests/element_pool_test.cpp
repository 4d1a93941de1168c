// The element pool: a slab goes back when its last element has gone, whichever thread made
// or destroys the elements, and churning through elements does not pile up slabs.
#include "markupstore/src/element_pool.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "markupstore/tests/tree_fixture.hpp"

namespace qm::markup {
namespace {

// A document of 1 + 3 * n elements.
std::string document(int n) {
    std::string xml = "<r>";
    for (int i = 0; i < n; ++i) {
        xml += "<a k='" + std::to_string(i) + "'><b>" + std::to_string(i) + "</b><c></c></a>";
    }
    return xml + "</r>";
}

TEST(ElementPool, ATreeGivesBackItsSlabs) {
    const int64_t before = ElementPool::SlabsInUse();
    {
        cXmlTool tool;
        testing::loaded(tool, document(3000));
        EXPECT_GT(ElementPool::SlabsInUse(), before + 10);
    }
    // The slab this thread is filling stays.
    EXPECT_LE(ElementPool::SlabsInUse(), before + 1);
}

// The slabs of a tree that went are kept and filled again by the next tree, so that reading
// one document after another takes no new memory.
TEST(ElementPool, TheNextTreeFillsTheSlabsOfTheLast) {
    cXmlTool tool;
    testing::loaded(tool, document(3000));
    const int64_t used = ElementPool::SlabsInUse();
    tool.Clear();
    const size_t kept = ElementPool::SlabsKept();
    EXPECT_GT(kept, 40u);
    testing::loaded(tool, document(3000));
    EXPECT_LE(ElementPool::SlabsInUse(), used + 1) << "where the last tree's filling ended";
    EXPECT_LT(ElementPool::SlabsKept(), kept - 40);
}

// A tree goes whole with a sort of its cache still due while one of its elements lives on
// outside it: every row goes with the tree, and the element that lives on belongs to no
// cache, so that it leaves no row of the next tree when it goes.
TEST(ElementPool, AClearedToolLetsGoOfEveryRow) {
    cXmlTool tool;
    testing::loaded(tool, document(300));
    cXmlElement* root = tool.Root();
    std::unique_ptr<cXmlElement> kept = root->DetachChild(root->Children()[1].CHILDREF.get());
    tool.Clear();
    EXPECT_EQ(tool.Cache().LiveCount(), 0u);
    EXPECT_EQ(tool.Cache().RowCount(), 0u);
    testing::loaded(tool, document(2));
    EXPECT_EQ(tool.Cache().LiveCount(), 7u);
    EXPECT_EQ(kept->Children().front().CHILDREF->Value(), "1");
    kept.reset();
    EXPECT_EQ(tool.Cache().LiveCount(), 7u);
    EXPECT_EQ(testing::body(tool),
              "<r>\r\n  <a k='0'>\r\n    <b>0</b>\r\n    <c></c>\r\n  </a>\r\n"
              "  <a k='1'>\r\n    <b>1</b>\r\n    <c></c>\r\n  </a>\r\n</r>\r\n");
}

TEST(ElementPool, AnElementThatLivesOnKeepsOnlyItsSlab) {
    const int64_t before = ElementPool::SlabsInUse();
    std::unique_ptr<cXmlElement> kept;
    {
        cXmlTool tool;
        testing::loaded(tool, document(3000));
        cXmlElement* root = tool.Root();
        kept = root->DetachChild(root->Children().front().CHILDREF.get());
        ASSERT_NE(kept, nullptr);
    }
    EXPECT_LE(ElementPool::SlabsInUse(), before + 2);
    EXPECT_EQ(kept->Children().front().CHILDREF->Value(), "0");
    kept.reset();
    EXPECT_LE(ElementPool::SlabsInUse(), before + 1);
}

TEST(ElementPool, ElementsMadeOnOneThreadGoOnAnother) {
    const int64_t before = ElementPool::SlabsInUse();
    auto tool = std::make_unique<cXmlTool>();
    std::thread maker([&tool] { EXPECT_TRUE(tool->LoadXmlCString(document(3000))); });
    maker.join();
    EXPECT_GT(ElementPool::SlabsInUse(), before + 10) << "the tree outlives the thread";
    EXPECT_EQ(testing::body(*tool).substr(0, 5), "<r>\r\n");
    tool.reset();
    EXPECT_LE(ElementPool::SlabsInUse(), before) << "the ended thread's slab went with its tree";
}

// Two trees grown by turns share slabs: a tree that goes whole counts off only its own places,
// run by run, and the other tree's elements stay where they are until it goes too.
TEST(ElementPool, TreesGrownByTurnsGoBackPlaceByPlace) {
    const int64_t before = ElementPool::SlabsInUse();
    auto first = std::make_unique<cXmlTool>();
    cXmlTool second;
    testing::loaded(*first, "<r></r>");
    testing::loaded(second, "<r></r>");
    for (int turn = 0; turn < 60; ++turn) {
        for (cXmlTool* tool : {first.get(), &second}) {
            for (int i = 0; i < 150; ++i) {
                ASSERT_NE(tool->Root()->AddChild({"n", "", std::to_string(turn)}), nullptr);
            }
        }
    }
    EXPECT_GT(ElementPool::SlabsInUse(), before + 40);
    first.reset();
    EXPECT_GT(ElementPool::SlabsInUse(), before + 20) << "the slabs the second tree shares stay";
    cXmlTool third;  // would take over a slab given back too early
    testing::loaded(third, document(3000));
    const auto& children = second.Root()->Children();
    ASSERT_EQ(children.size(), 60u * 150u);
    for (size_t i = 0; i < children.size(); i += 149) {
        EXPECT_EQ(children[i].CHILDREF->Value(), std::to_string(i / 150)) << i;
    }
    third.Clear();
    second.Clear();
    EXPECT_LE(ElementPool::SlabsInUse(), before + 1);
}

TEST(PooledText, KeepsTextsOfEveryLength) {
    PooledText text;
    EXPECT_TRUE(text.empty());
    for (const size_t n : {size_t{1}, size_t{15}, size_t{16}, PooledText::kPooledMax,
                           PooledText::kPooledMax + 1, size_t{40000}}) {
        std::string value(n, 'v');
        value.front() = 'a';
        value.back() = 'z';
        text.assign(value);
        EXPECT_EQ(text.view(), value) << n;
    }
    // A part of itself, from a text on the heap and from one in a slab.
    text.assign(text.view().substr(0, PooledText::kPooledMax + 10));
    EXPECT_EQ(text.view(), "a" + std::string(PooledText::kPooledMax + 9, 'v'));
    text.assign(text.view().substr(0, 3));
    EXPECT_EQ(text.view(), "avv");
    text.assign("");
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.view(), "");
}

// A value lives in a slab place of its own: a value changed again and again gives its old
// places back, and an element that lives on keeps its value readable.
TEST(ElementPool, ValuesGoBackWhenTheyChange) {
    cXmlTool tool;
    testing::loaded(tool, "<r><v>1</v></r>");
    cXmlElement* v = tool.Root()->Children().front().CHILDREF.get();
    const int64_t before = ElementPool::SlabsInUse();
    for (int i = 0; i < 20000; ++i) {
        v->PutValue("value number " + std::to_string(i) + std::string(100, 'x'));
    }
    EXPECT_LE(ElementPool::SlabsInUse(), before + 2);
    EXPECT_EQ(v->Value(), "value number 19999" + std::string(100, 'x'));
    v->PutValue(std::string(5000, 'h'));
    EXPECT_EQ(testing::body(tool), "<r>\r\n  <v>" + std::string(5000, 'h') + "</v>\r\n</r>\r\n");
}

TEST(ElementPool, AddingAndDeletingDoesNotPileUpSlabs) {
    cXmlTool tool;
    testing::loaded(tool, "<r><keep>1</keep></r>");
    cXmlElement* root = tool.Root();
    const int64_t before = ElementPool::SlabsInUse();
    for (int i = 0; i < 20000; ++i) {
        cXmlElement* added = root->AddChild({"n", "", std::to_string(i)});
        ASSERT_NE(added, nullptr);
        ASSERT_TRUE(root->DeleteChild(added));
    }
    EXPECT_LE(ElementPool::SlabsInUse(), before + 1);
    EXPECT_EQ(testing::body(tool), "<r>\r\n  <keep>1</keep>\r\n</r>\r\n");
}

}  // namespace
}  // namespace qm::markup
