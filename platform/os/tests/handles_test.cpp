/*
 * Checks the table that gives objects integer handles, and the lookup of loaded libraries that
 * hands out such handles. An object stays in the table until its handle is closed, and a lookup
 * must also name the right kind. Library handles are closed through the same closeHandle, and
 * modulePath gives an empty path for handles of other kinds.
 */
#include "platform/os/handles.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/os/modules.hpp"

namespace os = qm::os;

namespace {

// Sets a flag from its destructor to show when the last reference has gone. The flag is held by
// reference and must outlive the object.
struct Probe : os::HandleObject {
    explicit Probe(bool& gone) : os::HandleObject(os::HandleKind::Mutex), gone_(gone) {}
    ~Probe() override { gone_ = true; }
    bool& gone_;
};

}  // namespace

TEST(OsHandles, HandlesFindTheirObjectUntilClosed) {
    bool gone = false;
    const int32_t h = os::addHandle(std::make_shared<Probe>(gone));
    // Handles are positive multiples of 4, which leaves 0 to mean no handle.
    EXPECT_GT(h, 0);
    EXPECT_EQ(h % 4, 0);
    EXPECT_TRUE(os::findHandleOf<Probe>(h, os::HandleKind::Mutex));
    EXPECT_FALSE(os::findHandleOf<Probe>(h, os::HandleKind::Process));  // another kind
    const int32_t h2 = os::addHandle(std::make_shared<os::HandleObject>(os::HandleKind::File));
    EXPECT_NE(h, h2);
    EXPECT_TRUE(os::closeHandle(h));
    // The table held the last reference, so the object is destroyed before closeHandle returns.
    EXPECT_TRUE(gone);
    EXPECT_FALSE(os::findHandle(h));
    EXPECT_FALSE(os::closeHandle(h));
    EXPECT_FALSE(os::findHandle(0));
    os::closeHandle(h2);
}

TEST(OsModules, LoadedLibrariesAreFoundByTheirWindowsStyleName) {
    const std::string libc = os::loadedModulePath("libc.so.6");
    EXPECT_NE(libc.find("libc.so.6"), std::string::npos);
    EXPECT_EQ(os::loadedModulePath("LIBC.SO.6"), libc);
    EXPECT_EQ(os::loadedModulePath("NoSuchModule.dll"), "");
    EXPECT_EQ(os::loadedModulePath(""), "");
    // A library given as Name.dll is found as libName.so.
    const std::string gtest = os::loadedModulePath("gtest.dll");
    // With a statically linked gtest there is no such library and nothing to compare.
    if (!gtest.empty()) {
        EXPECT_NE(gtest.find("libgtest.so"), std::string::npos);
    }
}

TEST(OsModules, ALoadedLibraryHasOneHandleWhateverTheCaseOfItsName) {
    const int32_t libc = os::moduleHandle("libc.so.6");
    ASSERT_GT(libc, 0);
    EXPECT_EQ(os::moduleHandle("LIBC.SO.6"), libc);
    EXPECT_NE(os::modulePath(libc).find("libc.so.6"), std::string::npos);
    // The handle stands for the library, not for whoever asked first: a closed one is made anew.
    ASSERT_TRUE(os::closeHandle(libc));
    // The new handle may or may not equal the closed one: it only has to be valid and stay the
    // same for later lookups.
    const int32_t again = os::moduleHandle("libc.so.6");
    EXPECT_GT(again, 0);
    EXPECT_EQ(os::moduleHandle("libc.so.6"), again);
    EXPECT_NE(os::modulePath(again).find("libc.so.6"), std::string::npos);
}

TEST(OsModules, NoHandleForALibraryThatIsNotLoadedOrForOtherHandles) {
    EXPECT_EQ(os::moduleHandle("NoSuchLibrary.dll"), 0);
    EXPECT_EQ(os::moduleHandle(""), 0);
    EXPECT_EQ(os::modulePath(0), "");
    struct Other : os::HandleObject {
        Other() : os::HandleObject(os::HandleKind::File) {}
    };
    const int32_t file = os::addHandle(std::make_shared<Other>());
    EXPECT_EQ(os::modulePath(file), "");
    os::closeHandle(file);
}
