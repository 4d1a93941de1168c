/*
 * Exercises mutexes, shared memory and try-locks that processes find by name, and views mapped
 * from such memory. Other holders are played by a second object in this process, another thread or
 * a forked child, whose exit code is 0 when all went well. The names belong to the runtime folder
 * that TempEnv supplies, so it is declared before the objects made under it. The rule behind most
 * of the checks is that a name lives as long as its holders, even when one dies without closing.
 * Shared memory also has files in /dev/shm, where the tests remove what they planted.
 */
#include "platform/os/named_objects.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/error.hpp"
#include "testkit/files.hpp"
#include "testkit/process.hpp"
#include "testkit/temp_folder.hpp"

namespace os = qm::os;
using namespace std::chrono_literals;

using qm::testkit::inChild;

TEST(OsNamedObjects, NamesBecomeSafeFileNames) {
    EXPECT_EQ(os::encodeObjectName("__$$$-NewTariffDeskWindow-$$$__"),
              "__%24%24%24-NewTariffDeskWindow-%24%24%24__");
    // Encoding the first dot is enough to make the result neither a parent folder nor a hidden
    // file, and with the slashes encoded as %2F the name stays inside its folder.
    EXPECT_EQ(os::encodeObjectName("../x/y"), "%2E.%2Fx%2Fy");
    EXPECT_NE(os::encodeObjectName("Name"), os::encodeObjectName("name"));
}

TEST(OsNamedMutex, ASecondOpenerSeesItExistsAndDoesNotOwnIt) {
    qm::testkit::TempEnv env;
    // Starts as true so that the false expected below must have been written by create.
    bool existed = true;
    auto first = os::NamedMutex::create("guard", true, existed);
    ASSERT_TRUE(first);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(first->ownedByCaller());
    struct stat st {};
    ASSERT_EQ(stat((env.runtime() + "/mutex.guard").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The child's code tells which step failed: 1 for joining wrongly, 2 for getting a mutex the
    // parent still owns, 3 for a wait that failed for a reason other than its time limit.
    EXPECT_EQ(inChild([] {
                  bool e = false;
                  auto m = os::NamedMutex::create("guard", true, e);
                  if (!m || !e || m->ownedByCaller()) {
                      return 1;
                  }
                  return m->lock(30ms) ? 2 : (os::lastError() == os::err::kWaitTimeout ? 0 : 3);
              }),
              0);
    // Once released, another process can take it.
    ASSERT_TRUE(first->unlock());
    // The parent gave up ownership but still has the mutex open, so the child finds an existing
    // name and has to call lock to own it.
    EXPECT_EQ(inChild([] {
                  bool e = false;
                  auto m = os::NamedMutex::create("guard", true, e);
                  return m && e && m->lock(1s) ? 0 : 1;
              }),
              0);
}

TEST(OsNamedMutex, TheNameIsNewAgainAfterEveryHolderHasGone) {
    qm::testkit::TempEnv env;
    bool existed = true;
    {
        auto m = os::NamedMutex::create("once", false, existed);
        ASSERT_TRUE(m);
        EXPECT_FALSE(existed);
        auto again = os::NamedMutex::create("once", false, existed);
        EXPECT_TRUE(existed);  // a second handle in the same process counts as a holder
    }
    // Both handles of the block are gone, so this create makes the name anew.
    auto m = os::NamedMutex::create("once", false, existed);
    ASSERT_TRUE(m);
    EXPECT_FALSE(existed);
    EXPECT_EQ(inChild([] {
                  // A holder that dies without closing anything does not keep the name.
                  bool e = false;
                  auto h = os::NamedMutex::create("crash", true, e);
                  // _exit runs no destructors, so h is never closed in the child and only the end
                  // of the process can free the name.
                  _exit(h && !e ? 0 : 1);
                  return 1;
              }),
              0);
    auto after = os::NamedMutex::create("crash", true, existed);
    ASSERT_TRUE(after);
    EXPECT_FALSE(existed);
    // Being the first holder again, this one also gets the ownership it asked for.
    EXPECT_TRUE(after->ownedByCaller());
}

// The last holder to let go removes the lock file; a file of a holder still there stays.
TEST(OsNamedMutex, TheLastHolderRemovesItsFile) {
    qm::testkit::TempEnv env;
    const std::string file = env.runtime() + "/mutex.tidy";
    bool existed = false;
    auto first = os::NamedMutex::create("tidy", true, existed);
    ASSERT_TRUE(first);
    {
        auto second = os::NamedMutex::create("tidy", false, existed);
        ASSERT_TRUE(second);
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << "a holder is left";
    // The child joins and leaves in the ordinary way, so its clean-up runs while first still holds
    // the name and must leave the file alone.
    EXPECT_EQ(inChild([] {
                  bool e = false;
                  // The && matters: create has to finish before e is read.
                  return os::NamedMutex::create("tidy", false, e) && e ? 0 : 1;
              }),
              0);
    EXPECT_TRUE(std::filesystem::exists(file));
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the last holder removed it";
}

TEST(OsNamedMutex, OwnershipIsPerThreadAndCounted) {
    qm::testkit::TempEnv env;
    bool existed = false;
    auto m = os::NamedMutex::create("threads", false, existed);
    ASSERT_TRUE(m);
    // Nobody has taken the mutex yet, so there is nothing to release and the call fails.
    EXPECT_FALSE(m->unlock());
    EXPECT_EQ(os::lastError(), os::err::kNotOwner);
    ASSERT_TRUE(m->lock());
    ASSERT_TRUE(m->lock());  // taken again by its owner
    bool otherGot = true;
    // The helper threads use the same object, so the refusal depends on which thread asks and not
    // on a second handle.
    std::thread([&] { otherGot = m->lock(30ms); }).join();
    EXPECT_FALSE(otherGot);
    // otherGot now holds the result of unlock: a thread that is not the owner cannot release the
    // mutex.
    std::thread([&] { otherGot = m->unlock(); }).join();
    EXPECT_FALSE(otherGot);
    // Two locks need two unlocks: the count goes from 2 to 1 here, and the mutex comes free only
    // with the next one.
    EXPECT_TRUE(m->unlock());
    std::thread([&] { otherGot = m->lock(30ms); }).join();
    EXPECT_FALSE(otherGot);  // one take still held
    EXPECT_TRUE(m->unlock());
    std::thread t([&] {
        otherGot = m->lock(1s);
        // Ownership belongs to the thread, so the one that took the mutex releases it before
        // ending.
        m->unlock();
    });
    t.join();
    EXPECT_TRUE(otherGot);
}

TEST(OsSharedMemory, LiveHoldersShareTheBytes) {
    qm::testkit::TempEnv env;
    bool existed = true;
    auto a = os::SharedMemory::create("area", 4096, existed);
    ASSERT_TRUE(a);
    EXPECT_FALSE(existed);
    ASSERT_EQ(a->size(), 4096u);
    std::memcpy(a->data(), "hello", 5);
    EXPECT_EQ(inChild([] {
                  auto b = os::SharedMemory::open("area");
                  if (!b || b->size() != 4096 || std::memcmp(b->data(), "hello", 5) != 0) {
                      return 1;
                  }
                  // Two bytes written by the child must turn the parent's hello into HEllo, which
                  // shows that both see the same memory and not a copy.
                  std::memcpy(b->data(), "HE", 2);
                  return 0;
              }),
              0);
    EXPECT_EQ(std::memcmp(a->data(), "HEllo", 5), 0);
    auto joined = os::SharedMemory::create("area", 100, existed);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(existed);
    EXPECT_EQ(joined->size(), 4096u);  // the creator's size stays
}

TEST(OsSharedMemory, ANewGenerationStartsCleared) {
    qm::testkit::TempEnv env;
    // open only joins: without a holder it fails and makes nothing.
    EXPECT_FALSE(os::SharedMemory::open("gen"));
    EXPECT_EQ(os::lastError(), os::err::kFileNotFound);
    EXPECT_EQ(inChild([] {
                  bool e = false;
                  auto m = os::SharedMemory::create("gen", 64, e);
                  if (!m) {
                      return 1;
                  }
                  // Filling the area makes any byte carried over to the next generation show in
                  // the zero check below.
                  std::memset(m->data(), 0x5A, 64);
                  _exit(0);  // ends without tidying up, like a crash
                  return 1;
              }),
              0);
    bool existed = true;
    auto m = os::SharedMemory::create("gen", 64, existed);
    ASSERT_TRUE(m);
    EXPECT_FALSE(existed);
    const auto* bytes = static_cast<const unsigned char*>(m->data());
    for (size_t i = 0; i < 64; ++i) {
        ASSERT_EQ(bytes[i], 0) << i;
    }
}

TEST(OsSharedMemory, TwoRuntimeFoldersNeverShareMemory) {
    qm::testkit::TempEnv first;
    bool existed = true;
    auto a = os::SharedMemory::create("__Segment", 64, existed);
    ASSERT_TRUE(a);
    static_cast<char*>(a->data())[0] = 'a';
    {
        // While this object lives its runtime folder is the current one. After the block the first
        // folder must be current again, as joiner depends on it.
        qm::testkit::TempEnv second;  // another session's runtime folder
        auto b = os::SharedMemory::create("__Segment", 64, existed);
        ASSERT_TRUE(b);
        EXPECT_FALSE(existed);
        EXPECT_EQ(static_cast<char*>(b->data())[0], '\0');
    }
    auto joiner = os::SharedMemory::create("__Segment", 64, existed);
    ASSERT_TRUE(joiner);
    EXPECT_TRUE(existed);
    EXPECT_EQ(static_cast<char*>(joiner->data())[0], 'a') << "the other session left ours alone";
}

namespace {

// A file in the system's shared-memory folder as another user would make it there.
void squat(const std::string& path, uid_t owner) {
    // O_EXCL makes this fail when the path is already taken, so a test cannot mistake an existing
    // file for the one it plants.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR, 0666);
    ASSERT_GE(fd, 0) << path;
    // The umask narrows the mode given to open, so the access for everyone is set again here.
    ASSERT_EQ(::fchmod(fd, 0666), 0);
    // Giving a file away needs root, so the step is left out when the file is to stay the caller's
    // own.
    if (owner != ::getuid()) {
        ASSERT_EQ(::fchown(fd, owner, owner), 0);
    }
    ::close(fd);
}

// When the path cannot be examined the result is -1 converted to uid_t, which matches no expected
// owner. A link is reported with its own owner, not its target's.
uid_t ownerOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// Replaces the source of drawn names and puts the previous one back on destruction, also when a
// failed ASSERT leaves the test early. Variables that the drawer captures by reference must
// outlive this object.
struct ScopedNameDrawer {
    explicit ScopedNameDrawer(os::NameDrawer d) : previous(os::setNameDrawer(std::move(d))) {}
    ~ScopedNameDrawer() { os::setNameDrawer(std::move(previous)); }
    os::NameDrawer previous;
};

constexpr uid_t kAnotherUser = 65534;

}  // namespace

// Names in /dev/shm are seen by every user, who may take any name no one holds: the names
// that a generation had are of no use to them once it has gone.
TEST(OsSharedMemory, ANameSeenWhileTheMemoryLivedIsNeverUsedAgain) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    qm::testkit::TempEnv env;
    std::string seen;
    {
        bool existed = true;
        auto m = os::SharedMemory::create("__Segment", 64, existed);
        ASSERT_TRUE(m);
        // The path is noted while the memory lives, as other users could note it from /dev/shm.
        // The end of the block must remove the file, or squat could not take its place.
        seen = m->systemPath();
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(seen.rfind("/dev/shm/quillmark-" + std::to_string(getuid()) + "-", 0), 0u)
            << seen;
    }
    squat(seen, kAnotherUser);
    bool existed = true;
    auto m = os::SharedMemory::create("__Segment", 64, existed);
    ASSERT_TRUE(m) << os::lastError();
    EXPECT_FALSE(existed);
    // A fresh name is drawn for the same object, so the file planted at the old path does not
    // matter.
    EXPECT_NE(m->systemPath(), seen);
    EXPECT_EQ(ownerOf(m->systemPath()), ::getuid());
    EXPECT_EQ(ownerOf(seen), kAnotherUser) << "someone else's file is left alone";
    ::unlink(seen.c_str());
}

TEST(OsSharedMemory, ANameInTheWayIsSaidAndAnotherOneUsed) {
    qm::testkit::TempEnv env;
    int draws = 0;
    // The first draw gives taken and later ones free, so exactly one collision occurs.
    ScopedNameDrawer drawer([&draws] { return ++draws == 1 ? "taken" : "free"; });
    const std::string prefix = "/dev/shm/quillmark-" + std::to_string(getuid()) + "-";
    // A system path is the prefix, the drawn name, a dash and the object's name: for user 1000
    // this is /dev/shm/quillmark-1000-taken-area.
    const std::string taken = prefix + "taken-area";
    ::unlink(taken.c_str());
    ::unlink((prefix + "free-area").c_str());
    // Without root the planted file belongs to the current user, and the same outcome is expected.
    squat(taken, ::geteuid() == 0 ? kAnotherUser : ::getuid());

    testing::internal::CaptureStderr();
    bool existed = true;
    auto m = os::SharedMemory::create("area", 64, existed);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(m) << os::lastError();
    EXPECT_EQ(m->systemPath(), prefix + "free-area");
    EXPECT_EQ(said, "quillmark: the shared memory " + taken +
                        " is in the way (made by someone else); using another name\n");
    static_cast<char*>(m->data())[0] = 'x';
    // The child knows only the name area, so the name finally drawn must be recorded where a
    // joiner can find it.
    EXPECT_EQ(inChild([] {
                  auto joined = os::SharedMemory::open("area");
                  return joined && static_cast<char*>(joined->data())[0] == 'x' ? 0 : 1;
              }),
              0)
        << "later holders find the memory under its new name";
    struct stat st {};
    ASSERT_EQ(::lstat(taken.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0) << "nothing was written into the file in the way";
    ::unlink(taken.c_str());
}

TEST(OsSharedMemory, AJoinerNeverUsesMemoryThatOthersMayReadOrWrite) {
    qm::testkit::TempEnv env;
    bool existed = true;
    auto m = os::SharedMemory::create("area", 64, existed);
    ASSERT_TRUE(m);
    const std::string path = m->systemPath();
    // m is still held after the unlink, so the name area stays alive while its recorded path leads
    // to the file planted next.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // As root the file has a foreign owner. Otherwise only its mode 0666 sets it apart, and that
    // must be enough for a refusal.
    squat(path, ::geteuid() == 0 ? kAnotherUser : ::getuid());
    EXPECT_FALSE(os::SharedMemory::open("area"));
    EXPECT_EQ(os::lastError(), os::err::kAccessDenied);
    ::unlink(path.c_str());
}

// Nothing of the suite's in the runtime folder, nor in /dev/shm beside what fills it.
bool nothingLeft(const std::string& runtime) {
    return qm::testkit::namesIn(runtime).empty() &&
           qm::testkit::namesIn("/dev/shm") == std::vector<std::string>{qm::testkit::kShmFiller};
}

// Memory that /dev/shm has no room for is an error when it is made, never a SIGBUS at its
// first touch, and leaves neither a segment nor a companion file behind.
TEST(OsSharedMemory, NoRoomInDevShmIsAnErrorThatLeavesNothing) {
    qm::testkit::TempEnv env;
    std::string why;
    const int rc = qm::testkit::inChildWithFullShm(
        [&env] {
            bool existed = false;
            // Giving a file in /dev/shm its size does not yet claim the room, so create has to
            // reserve it to report a full disk at this point.
            if (os::SharedMemory::create("table", 4096, existed) ||
                os::lastError() != os::err::kDiskFull) {
                return 1;
            }
            if (os::RobustMutex::open("lock") || os::lastError() != os::err::kDiskFull) {
                return 2;
            }
            // This has to be looked at inside the child, where the filled /dev/shm is the one in
            // view.
            return nothingLeft(env.runtime()) ? 0 : 3;
        },
        why);
    // Here the child could not get a /dev/shm of its own and nothing was tested, so this is sorted
    // out before the code is compared with 0.
    if (rc == qm::testkit::kNoPrivateMounts) {
        GTEST_SKIP() << "no private /dev/shm here: " << why;
    }
    EXPECT_EQ(rc, 0) << "1, 2: made or not refused as full; 3: something left; 100: a crash";
}

TEST(OsNamedTryLock, HoldersExcludeEachOtherAndACrashDropsTheLock) {
    qm::testkit::TempEnv env;
    // Two objects in one process must count as two holders, so the lock cannot be of a kind that
    // belongs to the process as a whole.
    auto mine = os::NamedTryLock::open("__Table_Lock");
    auto other = os::NamedTryLock::open("__Table_Lock");
    ASSERT_TRUE(mine && other);
    ASSERT_TRUE(mine->tryTake());
    // Unlike NamedMutex, this lock does not count: a second take by the same holder fails.
    EXPECT_FALSE(mine->tryTake()) << "held already";
    EXPECT_FALSE(other->tryTake()) << "another holder of this process";
    EXPECT_EQ(inChild([] {
                  auto theirs = os::NamedTryLock::open("__Table_Lock");
                  return theirs && !theirs->tryTake() ? 0 : 1;
              }),
              0);
    // Both objects stay open after this, yet the child can take the lock, because only holding it
    // shuts others out.
    mine->release();
    EXPECT_EQ(inChild([] {
                  auto theirs = os::NamedTryLock::open("__Table_Lock");
                  if (!theirs || !theirs->tryTake()) {
                      return 1;
                  }
                  ::_exit(0);  // ends holding it
              }),
              0);
    // The child ended without calling release, so its death alone must have freed the lock.
    EXPECT_TRUE(other->tryTake());
}

TEST(OsMappedViews, AViewKeepsItsMemoryUntilItIsUnmappedOnce) {
    qm::testkit::TempEnv env;
    bool existed = false;
    auto memory = os::SharedMemory::create("views", 64, existed);
    ASSERT_TRUE(memory);
    // The memory is moved into a shared_ptr because the view shares ownership of it. The
    // moved-from object is not used again.
    auto held = std::make_shared<os::SharedMemory>(std::move(*memory));
    void* view = os::mapView(held);
    ASSERT_EQ(view, held->data());
    // Five bytes include the closing zero, which the string comparison below needs.
    std::memcpy(view, "kept", 5);
    held.reset();  // the handle it was mapped through is closed
    EXPECT_STREQ(static_cast<const char*>(view), "kept");
    EXPECT_TRUE(os::unmapView(view));
    // The first call ended the view, so the same address is now refused, just as an address that
    // never was a view.
    EXPECT_FALSE(os::unmapView(view));
    int notAView = 0;
    EXPECT_FALSE(os::unmapView(&notAView));
}
