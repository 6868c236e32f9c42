/*
 * Exercises named events and plain shared blocks by creating a block under a fresh name, attaching
 * further mappings to it inside the same process, and checking that a change made through one is
 * seen through the other. Failures are expected as negative errno values returned by the call
 * itself. The creator's handle governs the name's lifetime: its close removes the name, while
 * closing an attached handle does not. Blocks that an open must refuse are mostly built by hand
 * with raw POSIX calls, so that mode, size or owner can be wrong.
 */
#include "plat/shmevent.h"
#include "plat_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// An object under our naming made by hand, as a foreign or careless
// creator would leave it.
struct RawObject {
    std::string obj;
    explicit RawObject(const std::string& name, mode_t mode, size_t size, uid_t owner = geteuid())
        : obj(shm_object_of(name)) {
        // O_EXCL makes a leftover object of the same name fail the test instead of being reused
        // with its old mode and size.
        int fd = shm_open(obj.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0);
        if (fd < 0) return;
        EXPECT_EQ(ftruncate(fd, off_t(size)), 0);
        // The umask filters the mode given to shm_open, so the exact mode is set afterwards; with
        // umask 022, a requested 0660 would otherwise become 0640.
        EXPECT_EQ(fchmod(fd, mode), 0);
        // Giving an object to another user needs privilege, so the default owner skips this step.
        if (owner != geteuid()) {
            EXPECT_EQ(fchown(fd, owner, owner), 0);
        }
        close(fd);
    }
    // The result is ignored because the object may already be gone, as in the ownerless case
    // below.
    ~RawObject() { shm_unlink(obj.c_str()); }
};

} // namespace

TEST(ShmEvent, ManualResetSemantics) {
    const std::string name = unique_shm_name("evtest", "manual");
    PLAT_NAMED_EVENT owner, other;
    ASSERT_EQ(plat_event_create(name.c_str(), &owner), 0);
    ASSERT_EQ(plat_event_open(name.c_str(), &other), 0);
    EXPECT_EQ(plat_event_is_set(&other), 0);
    EXPECT_EQ(plat_event_wait(&other, 0), -ETIMEDOUT);
    EXPECT_EQ(plat_event_wait(&other, 30), -ETIMEDOUT);

    // Set through one mapping is seen through the other, and stays set for
    // every wait until it is reset.
    EXPECT_EQ(plat_event_set(&owner), 0);
    EXPECT_EQ(plat_event_is_set(&other), 1);
    EXPECT_EQ(plat_event_wait(&other, 0), 0);
    EXPECT_EQ(plat_event_wait(&other, 1000), 0);
    // The negative timeout is tried only while the event is set, so the call has nothing to wait
    // for.
    EXPECT_EQ(plat_event_wait(&owner, -1), 0);
    EXPECT_EQ(plat_event_reset(&other), 0);
    EXPECT_EQ(plat_event_is_set(&owner), 0);
    EXPECT_EQ(plat_event_wait(&owner, 10), -ETIMEDOUT);

    // A second creator is refused while the owner lives.
    PLAT_NAMED_EVENT twin;
    EXPECT_EQ(plat_event_create(name.c_str(), &twin), -EEXIST);

    plat_event_close(&other);
    plat_event_close(&owner);
    // The owner's close removed the name.
    EXPECT_EQ(plat_event_open(name.c_str(), &other), -ENOENT);
    // After its close and the failed open, the handle must be refused with an error.
    EXPECT_EQ(plat_event_set(&other), -EINVAL);
    EXPECT_EQ(plat_event_wait(&other, 0), -EINVAL);
}

TEST(ShmEvent, WaitersOnAnotherMappingWakeOnSet) {
    const std::string name = unique_shm_name("evtest", "wake");
    PLAT_NAMED_EVENT owner;
    ASSERT_EQ(plat_event_create(name.c_str(), &owner), 0);
    std::atomic<int> results{0};
    std::atomic<int> woken{0};
    std::thread waiters[3];
    for (auto& t : waiters)
        t = std::thread([&] {
            PLAT_NAMED_EVENT mine;
            if (plat_event_open(name.c_str(), &mine) != 0) return;
            // The finite timeout lets the joins below finish even if a wake-up is lost. A thread
            // that opens late still succeeds, since the event stays set.
            const int rc = plat_event_wait(&mine, 20000);
            // Success adds 1 and failure 100, so only three successes give 3: two successes and a
            // timeout give 102, and a failed open leaves the sum at 2.
            results += rc == 0 ? 1 : 100;
            ++woken;
            plat_event_close(&mine);
        });
    // The waiters sleep until the set; none may have returned before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(woken.load(), 0);
    EXPECT_EQ(plat_event_set(&owner), 0);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(results.load(), 3);
    plat_event_close(&owner);
}

TEST(ShmEvent, OpenRefusesObjectsThatAreNotOurPrivateEvents) {
    PLAT_NAMED_EVENT ev;
    {
        const std::string name = unique_shm_name("evtest", "wide");
        RawObject raw(name, 0644, 64);
        EXPECT_EQ(plat_event_open(name.c_str(), &ev), -EACCES);
    }
    {
        // Right mode and size, but no event in it.
        const std::string name = unique_shm_name("evtest", "blank");
        PLAT_SHM blank;
        // Created through the library so that a live owner holds it; the open then gets as far as
        // the contents and fails with -EINVAL, not -ENOENT.
        ASSERT_EQ(plat_shm_create(name.c_str(), 64, &blank), 0);
        EXPECT_EQ(plat_event_open(name.c_str(), &ev), -EINVAL);
        plat_shm_close(&blank);
    }
    {
        // The same without an owner that holds it: none at all, and gone.
        const std::string name = unique_shm_name("evtest", "ownerless");
        RawObject raw(name, 0600, 64);
        EXPECT_EQ(plat_event_open(name.c_str(), &ev), -ENOENT);
        // The unlink fails because the refused open has already removed the orphaned object.
        EXPECT_EQ(shm_unlink(raw.obj.c_str()), -1);
    }
    {
        const std::string name = unique_shm_name("evtest", "size");
        // This object has no owner either, yet the result is -EINVAL, so the wrong size is noticed
        // before the missing owner.
        RawObject raw(name, 0600, 4096);
        EXPECT_EQ(plat_event_open(name.c_str(), &ev), -EINVAL);
    }
    EXPECT_EQ(plat_event_open("", &ev), -EINVAL);
    EXPECT_EQ(plat_event_open("a/b", &ev), -EINVAL);
    EXPECT_EQ(plat_event_open(std::string(300, 'x').c_str(), &ev), -ENAMETOOLONG);
    // Only root can hand the object to another user. Mode and size are right here, leaving the
    // foreign owner as the reason for -EACCES.
    if (geteuid() == 0) {
        const std::string name = unique_shm_name("evtest", "foreign");
        RawObject raw(name, 0600, 64, 65534);
        EXPECT_EQ(plat_event_open(name.c_str(), &ev), -EACCES);
    }
}

TEST(ShmOpenAny, MapsWhateverSizeTheOwnerMade) {
    const std::string name = unique_shm_name("evtest", "any");
    PLAT_SHM owner;
    ASSERT_EQ(plat_shm_create(name.c_str(), 4000, &owner), 0);
    // Index 3999 is the last byte of the block, so reading it back later shows that the whole
    // length was mapped.
    static_cast<char*>(owner.addr)[3999] = 'z';

    PLAT_SHM reader;
    // The 16 is a minimum, not the length to map: the reader gets all 4000 bytes, while asking for
    // at least 4001 fails below.
    ASSERT_EQ(plat_shm_open_any(name.c_str(), 16, true, &reader), 0);
    EXPECT_EQ(reader.size, 4000u);
    EXPECT_FALSE(reader.owner);
    EXPECT_EQ(static_cast<char*>(reader.addr)[3999], 'z');
    static_cast<char*>(reader.addr)[0] = 'a';
    EXPECT_EQ(plat_shm_flush(&reader, 4000), 0);
    EXPECT_EQ(static_cast<char*>(owner.addr)[0], 'a');
    EXPECT_EQ(plat_shm_flush(&reader, 4001), -EINVAL);
    plat_shm_close(&reader);

    PLAT_SHM readOnly;
    ASSERT_EQ(plat_shm_open_any(name.c_str(), 0, false, &readOnly), 0);
    EXPECT_EQ(static_cast<char*>(readOnly.addr)[0], 'a');
    plat_shm_close(&readOnly);

    EXPECT_EQ(plat_shm_open_any(name.c_str(), 4001, true, &reader), -EINVAL);
    // A reader's close leaves the owner's block alone.
    ASSERT_EQ(plat_shm_open_any(name.c_str(), 1, true, &reader), 0);
    plat_shm_close(&reader);
    // Opening a second time proves that the name survived the previous reader's close.
    ASSERT_EQ(plat_shm_open_any(name.c_str(), 1, true, &reader), 0);
    plat_shm_close(&reader);
    plat_shm_close(&owner);
    EXPECT_EQ(plat_shm_open_any(name.c_str(), 1, true, &reader), -ENOENT);

    {
        const std::string wide = unique_shm_name("evtest", "anywide");
        RawObject raw(wide, 0660, 64);
        EXPECT_EQ(plat_shm_open_any(wide.c_str(), 1, true, &reader), -EACCES);
    }
    EXPECT_EQ(plat_shm_open_any(std::string(plat_shm_max_name() + 1, 'n').c_str(), 1, true, &reader),
              -ENAMETOOLONG);
    EXPECT_GE(plat_shm_max_name(), 100u);
}
