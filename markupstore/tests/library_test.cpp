/*
 * Exercises the process-wide Library object through numbered tool slots, element handles, number
 * locks, clipboards and the last-error record. The tests share that one instance, so slots, locks
 * and the busy flag outlive a test; those that set them put them back at the end. Failures show as
 * a null or zero result, with the number and text then read from LastErrNo and LastErrMsg.
 */
#include "markupstore/src/library.hpp"

#include <gtest/gtest.h>

namespace qm::markup {
namespace {

TEST(Library, ElementHandlesOfASlot) {
    Library& lib = Library::instance();
    // Empties the slot first, since the shared instance may still hold a tool there.
    lib.DisposeToolInSlot(12);
    EXPECT_EQ(lib.ElementOfHandle(12, 0), nullptr);
    EXPECT_EQ(lib.LastErrNo(), kBadToolNo);
    EXPECT_EQ(lib.LastErrMsg(), "Tool #12 does not exist");

    cXmlTool* tool = lib.NewToolInSlot(12).tool;
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->ToolNo(), 12);
    EXPECT_EQ(lib.ElementOfHandle(12, 0), nullptr);
    EXPECT_EQ(lib.LastErrNo(), kBadHandle);
    EXPECT_EQ(lib.LastErrMsg(), "Bad Element Handle; Zero-value Handle, but no Root Element");

    ASSERT_TRUE(tool->LoadXmlCString("<R>\n<A>1</A>\n</R>"));
    // Handle 0 stands for the root, so the call that failed above succeeds once a document is
    // loaded.
    EXPECT_EQ(lib.ElementOfHandle(12, 0), tool->Root());
    const cXmlElement* a = tool->Root()->Children().front().CHILDREF.get();
    EXPECT_EQ(lib.ElementOfHandle(12, a->Handle()), a);
    EXPECT_EQ(lib.ElementOfHandle(12, a->Handle() + 1000), nullptr);
    EXPECT_EQ(lib.LastErrMsg(), "Bad Element Handle; lookup failed");
    // Slot 31 is refused for its number, with another text than the empty slot 12 got above.
    EXPECT_EQ(lib.ElementOfHandle(31, 0), nullptr);
    EXPECT_EQ(lib.LastErrMsg(), "Bad Tool no = 31");

    cXmlTool* other = lib.NewToolInSlot(13).tool;
    ASSERT_TRUE(other->ConstructRoot("X"));
    EXPECT_EQ(lib.ElementOfHandle(13, a->Handle()), nullptr)
        << "a handle is meaningful only with its own document";
    lib.DisposeToolInSlot(12);
    lib.DisposeToolInSlot(13);
}

TEST(Library, TheBusyFlagIsTakenOnce) {
    Library& lib = Library::instance();
    ASSERT_TRUE(lib.TakeBusyFlag());
    EXPECT_FALSE(lib.TakeBusyFlag());
    EXPECT_EQ(lib.LastErrNo(), kBusy);
    EXPECT_EQ(lib.LastErrMsg(), "Cannot set Global Lock -- it's already set");
    lib.ReleaseBusyFlag();
    EXPECT_TRUE(lib.TakeBusyFlag());
    lib.ReleaseBusyFlag();
}

TEST(Library, LockCallsRefuseToRunInsideTheBusyFlag) {
    Library& lib = Library::instance();
    lib.LockRelease(9);
    ASSERT_EQ(lib.LockSet(9, 5), 5);
    ASSERT_TRUE(lib.TakeBusyFlag());
    // Plants another error, so the kBusy read below must come from LockGet.
    lib.SetError(42, "before");
    EXPECT_EQ(lib.LockGet(9), 0);
    EXPECT_EQ(lib.LastErrNo(), kBusy);
    EXPECT_EQ(lib.LockSetAgain(9, 5, 6), 0);
    EXPECT_EQ(lib.LockAllocate(3), 0);
    // This release is refused too: lock 9 still holds 5 once the flag is down.
    lib.LockRelease(9);
    EXPECT_FALSE(lib.TakeBusyFlag()) << "a refused call leaves the flag set";
    lib.ReleaseBusyFlag();
    EXPECT_EQ(lib.LockGet(9), 5) << "nothing ran while the flag was set";
    lib.LockRelease(9);
    EXPECT_EQ(lib.LockGet(9), 0);
    EXPECT_TRUE(lib.TakeBusyFlag()) << "every lock call releases the flag";
    lib.ReleaseBusyFlag();
}

TEST(Library, ClipboardNumbers) {
    Library& lib = Library::instance();
    // 13 has to lie above kClipboardCount, as the loop below expects a clipboard for each number
    // up to it.
    for (const int32_t bad : {0, 13, -1}) {
        EXPECT_EQ(lib.ClipboardOfSlot(bad), nullptr);
        EXPECT_EQ(lib.LastErrNo(), kBadClipboardNo);
        EXPECT_EQ(lib.LastErrMsg(), "Bad Clipboard no = " + std::to_string(bad));
    }
    for (int32_t n = 1; n <= kClipboardCount; ++n) {
        ASSERT_NE(lib.ClipboardOfSlot(n), nullptr);
        EXPECT_EQ(lib.ClipboardOfSlot(n)->Number(), n);
    }
}

TEST(Library, ErrorTextsAreCutAt1100) {
    Library& lib = Library::instance();
    lib.SetError(42, std::string(2000, 'e'));
    EXPECT_EQ(lib.LastErrMsg().size(), kLastErrorWidth);
}

}  // namespace
}  // namespace qm::markup
