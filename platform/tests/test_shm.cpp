#include "plat/process.h"
#include "plat/shm.h"
#include "plat/shmevent.h"
#include "plat_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kPeer = std::string(TROV_TEST_HELPER_DIR) + "/shm_peer";

// Tests run in parallel: each block name is unique to this process.
struct ShmPeer {
    int code = -1;
    std::string out;
};

ShmPeer peer(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kPeer};
    argv.insert(argv.end(), args.begin(), args.end());
    ShmPeer r;
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return r;
    PLAT_SPAWN_OPTS o;
    o.stdout_fd = p[1];
    PLAT_PROC proc;
    int rc = plat_spawn(argv, &o, &proc);
    close(p[1]);
    char buf[512];
    ssize_t n;
    while (rc == 0 && (n = read(p[0], buf, sizeof buf)) > 0) r.out.append(buf, size_t(n));
    close(p[0]);
    if (rc == 0) r.code = plat_proc_wait(&proc);
    return r;
}

// Starts a peer that creates and owns a block until stopped; returns when
// the block is there.
bool start_owner(const std::string& name, size_t size, const char* text, PLAT_PROC* proc) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) return false;
    PLAT_SPAWN_OPTS o;
    o.stdout_fd = p[1];
    int rc = plat_spawn({kPeer, "own", name, std::to_string(size), text}, &o, proc);
    close(p[1]);
    char buf[6] = {};
    bool ok = rc == 0 && read(p[0], buf, 6) == 6 && std::memcmp(buf, "ready\n", 6) == 0;
    close(p[0]);
    return ok;
}

// Whether an object stands under the block's name, looked at without
// opening it as a block (that removes a stale one).
bool name_exists(const std::string& name) {
    int fd = shm_open(shm_object_of(name).c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}

// A block whose owner was killed (it could not remove it).
bool leave_stale(const std::string& name, size_t size, const char* text) {
    PLAT_PROC owner;
    return start_owner(name, size, text, &owner) && plat_proc_terminate(&owner, 5000) == 128 + SIGTERM &&
           name_exists(name);
}

} // namespace

TEST(Shm, OwnerCreatesPrivateBlockOthersSeeItsData) {
    const std::string name = unique_shm_name("test", "share");
    EXPECT_EQ(shm_object_of(name), "/trov-" + std::to_string(geteuid()) + "-" + name);
    // Even a permissive umask gives no one else access.
    mode_t old_mask = umask(0);
    PLAT_SHM owner;
    int rc = plat_shm_create(name.c_str(), 4096, &owner);
    umask(old_mask);
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(owner.owner);
    struct stat st;
    ASSERT_EQ(fstat(owner.fd, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_size, 4096);
    const char* mem = static_cast<const char*>(owner.addr);
    EXPECT_EQ(std::memcmp(mem, std::string(4096, '\0').data(), 4096), 0) << "not zero-filled";
    EXPECT_EQ(fcntl(owner.fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);

    plat_shm_lock(&owner);
    std::strcpy(static_cast<char*>(owner.addr), "from the owner");
    plat_shm_unlock(&owner);

    // Another process sees it, and what it writes comes back here.
    ShmPeer r = peer({"read", name, "4096"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "from the owner\n");
    EXPECT_EQ(peer({"write", name, "4096", "from the peer"}).code, 0);
    EXPECT_STREQ(mem, "from the peer");

    // A second open in this process is a second view of the same memory.
    PLAT_SHM reader;
    ASSERT_EQ(plat_shm_open(name.c_str(), 4096, &reader), 0);
    EXPECT_FALSE(reader.owner);
    EXPECT_STREQ(static_cast<const char*>(reader.addr), "from the peer");
    std::strcpy(static_cast<char*>(reader.addr) + 100, "reader");
    EXPECT_STREQ(mem + 100, "reader");

    // Readers leave the name alone; the owner removes it.
    plat_shm_close(&reader);
    EXPECT_EQ(reader.addr, nullptr);
    EXPECT_EQ(reader.fd, -1);
    EXPECT_EQ(peer({"read", name, "4096"}).out, "from the peer\n");
    plat_shm_close(&owner);
    PLAT_SHM gone;
    EXPECT_EQ(plat_shm_open(name.c_str(), 4096, &gone), -ENOENT);
    plat_shm_close(&owner); // twice is harmless
}

TEST(Shm, OpenRefusesWrongSizeModeAndNames) {
    const std::string name = unique_shm_name("test", "refuse");
    PLAT_SHM owner;
    ASSERT_EQ(plat_shm_create(name.c_str(), 1000, &owner), 0);
    struct Case {
        std::string name;
        size_t size;
        int rc;
    } cases[] = {
        {name, 999, -EINVAL},
        {name, 1001, -EINVAL},
        {name, 4096, -EINVAL},
        {name, 0, -EINVAL},
        {name + "-missing", 1000, -ENOENT},
        {"a/b", 1000, -EINVAL},
        {"", 1000, -EINVAL},
        {std::string(300, 'x'), 1000, -ENAMETOOLONG},
        {name, 1000, 0},
    };
    for (const auto& c : cases) {
        PLAT_SHM s;
        EXPECT_EQ(plat_shm_open(c.name.c_str(), c.size, &s), c.rc) << c.name << " " << c.size;
        EXPECT_EQ(s.addr != nullptr, c.rc == 0);
        plat_shm_close(&s);
    }
    EXPECT_EQ(peer({"read", name, "999"}).out, "rc " + std::to_string(-EINVAL) + "\n");

    // A block someone made readable for others is not trusted.
    for (mode_t m : {0644, 0660, 0700, 0400}) {
        ASSERT_EQ(fchmod(owner.fd, m), 0);
        PLAT_SHM s;
        EXPECT_EQ(plat_shm_open(name.c_str(), 1000, &s), -EACCES) << std::oct << m;
    }
    plat_shm_close(&owner);

    PLAT_SHM s;
    EXPECT_EQ(plat_shm_create("a/b", 10, &s), -EINVAL);
    EXPECT_EQ(plat_shm_create(name.c_str(), 0, &s), -EINVAL);
    EXPECT_EQ(plat_shm_create(nullptr, 10, &s), -EINVAL);
    char small[8] = "junk";
    plat_shm_object_name("a/b", small, sizeof small);
    EXPECT_STREQ(small, "");
}

TEST(Shm, LiveOwnerKeepsItsBlockStaleOneIsReplaced) {
    const std::string name = unique_shm_name("test", "stale");
    PLAT_SHM first, second;
    ASSERT_EQ(plat_shm_create(name.c_str(), 64, &first), 0);
    EXPECT_EQ(plat_shm_create(name.c_str(), 64, &second), -EEXIST);
    EXPECT_EQ(second.addr, nullptr);
    plat_shm_close(&first);

    // An owner in another process, alive: its block stays.
    PLAT_PROC owner;
    ASSERT_TRUE(start_owner(name, 64, "old owner", &owner));
    EXPECT_EQ(plat_shm_create(name.c_str(), 64, &second), -EEXIST);
    PLAT_SHM reader;
    ASSERT_EQ(plat_shm_open(name.c_str(), 64, &reader), 0);
    EXPECT_STREQ(static_cast<const char*>(reader.addr), "old owner");

    // Killed, it cannot remove its block; an open reader does not keep the
    // block alive, and the next owner removes it and gets a fresh one.
    EXPECT_EQ(plat_shm_live(&reader), 1);
    EXPECT_EQ(plat_proc_terminate(&owner, 5000), 128 + SIGTERM);
    EXPECT_EQ(plat_shm_live(&reader), 0);
    ASSERT_TRUE(name_exists(name));
    ASSERT_EQ(plat_shm_create(name.c_str(), 64, &second), 0);
    EXPECT_EQ(static_cast<const char*>(second.addr)[0], 0);
    EXPECT_STREQ(static_cast<const char*>(reader.addr), "old owner");
    // The old block's reader lets go of it, not of the new owner's name.
    plat_shm_close(&reader);
    EXPECT_EQ(peer({"write", name, "64", "new owner"}).code, 0);
    EXPECT_STREQ(static_cast<const char*>(second.addr), "new owner");

    // An owner that ends in order removes its block.
    plat_shm_close(&second);
    ASSERT_TRUE(start_owner(name, 64, "orderly", &owner));
    EXPECT_EQ(plat_proc_stop(&owner), 0);
    EXPECT_EQ(plat_proc_wait(&owner), 0);
    EXPECT_EQ(plat_shm_open(name.c_str(), 64, &reader), -ENOENT);
}

// Once its owner has ended, a block is absent for every opener, here and
// in other processes, whatever they ask for; the first to meet it removes
// it, and the readers that still hold it are told.
TEST(Shm, BlockOfAnEndedOwnerCountsAsAbsent) {
    const std::string name = unique_shm_name("test", "ended");
    PLAT_PROC owner;
    ASSERT_TRUE(start_owner(name, 256, "the owner's", &owner));
    PLAT_SHM reader;
    ASSERT_EQ(plat_shm_open(name.c_str(), 256, &reader), 0);
    EXPECT_EQ(plat_shm_live(&reader), 1);
    EXPECT_EQ(peer({"read", name, "256"}).out, "the owner's\n");

    EXPECT_EQ(plat_proc_terminate(&owner, 5000), 128 + SIGTERM);
    EXPECT_EQ(plat_shm_live(&reader), 0);
    ASSERT_TRUE(name_exists(name));
    EXPECT_EQ(peer({"write", name, "256", "into a dead block"}).out, "rc " + std::to_string(-ENOENT) + "\n");
    EXPECT_FALSE(name_exists(name)) << "the stale block stays";
    EXPECT_STREQ(static_cast<const char*>(reader.addr), "the owner's");

    ASSERT_TRUE(leave_stale(name, 256, "again"));
    PLAT_SHM s;
    EXPECT_EQ(plat_shm_open(name.c_str(), 256, &s), -ENOENT);
    EXPECT_EQ(s.addr, nullptr);
    EXPECT_FALSE(name_exists(name));
    ASSERT_TRUE(leave_stale(name, 256, "again"));
    EXPECT_EQ(plat_shm_open_any(name.c_str(), 1, false, &s), -ENOENT);
    EXPECT_FALSE(name_exists(name));
    plat_shm_close(&reader);
    EXPECT_EQ(plat_shm_live(&reader), 0);
}

// The last one holding a block whose owner was killed removes it when it
// lets go, whichever way it opened it.
TEST(Shm, LastHolderRemovesTheBlockOfAnEndedOwner) {
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        const std::string name = unique_shm_name("test", "holder");
        PLAT_PROC owner;
        ASSERT_TRUE(start_owner(name, 64, "held", &owner));
        PLAT_SHM held;
        ASSERT_EQ(how == 0 ? plat_shm_open(name.c_str(), 64, &held)
                           : plat_shm_open_any(name.c_str(), 1, how == 1, &held),
                  0);
        EXPECT_EQ(plat_proc_terminate(&owner, 5000), 128 + SIGTERM);
        EXPECT_EQ(plat_shm_live(&held), 0);
        ASSERT_TRUE(name_exists(name));
        plat_shm_close(&held);
        EXPECT_FALSE(name_exists(name));
    }
}

// An owner that ends without closing its block (exit() from anywhere)
// takes it along; a child forked from the owner does not, whatever way it
// ends; an end that skips the exit handlers asks for it.
TEST(Shm, OwnerEndingWithoutCloseRemovesItsBlock) {
    const std::string name = unique_shm_name("test", "left");
    ShmPeer r = peer({"leave", name, "64", "left behind?"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(name_exists(name));

    PLAT_SHM owner;
    ASSERT_EQ(plat_shm_create(name.c_str(), 64, &owner), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) std::exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(name_exists(name)) << "a forked child removed its parent's block";
    EXPECT_EQ(peer({"write", name, "64", "still here"}).code, 0);

    plat_shm_remove_owned();
    EXPECT_FALSE(name_exists(name));
    EXPECT_STREQ(static_cast<const char*>(owner.addr), "still here");
    std::strcpy(static_cast<char*>(owner.addr), "mapped");
    // A new owner can take the name; the old one's close leaves it alone.
    PLAT_SHM next;
    ASSERT_EQ(plat_shm_create(name.c_str(), 64, &next), 0);
    plat_shm_close(&owner);
    EXPECT_TRUE(name_exists(name));
    plat_shm_close(&next);
    EXPECT_FALSE(name_exists(name));
}

// A creator clears what ended owners left of its block under the names
// tagged under it ("<name>-<tag>"), and nothing else.
TEST(Shm, CreatorRemovesStaleBlocksTaggedUnderItsName) {
    const std::string base = unique_shm_name("test", "family");
    ASSERT_TRUE(leave_stale(base, 64, "mine, stale"));
    ASSERT_TRUE(leave_stale(base + "-gone", 64, "stale"));
    ASSERT_TRUE(leave_stale(base + "-gone-too", 128, "stale"));
    ASSERT_TRUE(leave_stale(base + "x", 64, "another name"));
    PLAT_PROC live;
    ASSERT_TRUE(start_owner(base + "-live", 64, "alive", &live));
    PLAT_SHM mine;
    ASSERT_EQ(plat_shm_create(base.c_str(), 64, &mine), 0);
    EXPECT_FALSE(name_exists(base + "-gone"));
    EXPECT_FALSE(name_exists(base + "-gone-too"));
    EXPECT_TRUE(name_exists(base + "x"));
    EXPECT_EQ(peer({"read", base + "-live", "64"}).out, "alive\n");
    EXPECT_EQ(plat_proc_stop(&live), 0);
    EXPECT_EQ(plat_proc_wait(&live), 0);
    EXPECT_FALSE(name_exists(base + "-live"));
    plat_shm_close(&mine);
    shm_unlink(shm_object_of(base + "x").c_str());
}

TEST(Shm, ForeignObjectUnderOurNameIsNeverTouched) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give an object away";
    const std::string name = unique_shm_name("test", "foreign");
    const std::string obj = shm_object_of(name);
    int fd = shm_open(obj.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 64), 0);
    ASSERT_EQ(fchown(fd, 65534, 65534), 0);
    PLAT_SHM s;
    EXPECT_EQ(plat_shm_open(name.c_str(), 64, &s), -EACCES);
    EXPECT_EQ(plat_shm_create(name.c_str(), 64, &s), -EACCES);
    struct stat st;
    int again = shm_open(obj.c_str(), O_RDONLY, 0);
    EXPECT_GE(again, 0) << "the foreign object was removed";
    if (again >= 0) {
        ASSERT_EQ(fstat(again, &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        close(again);
    }
    close(fd);
    shm_unlink(obj.c_str());
}

TEST(Shm, LockMakesUpdatesOfProcessesAndThreadsAtomic) {
    const std::string name = unique_shm_name("test", "count");
    PLAT_SHM owner;
    ASSERT_EQ(plat_shm_create(name.c_str(), 64, &owner), 0);
    const long per = 3000;

    // Two other processes, and two threads here sharing one handle.
    std::vector<PLAT_PROC> procs(2);
    for (auto& p : procs)
        ASSERT_EQ(plat_spawn({kPeer, "count", name, "64", std::to_string(per)}, nullptr, &p), 0);
    auto bump = [&] {
        for (long i = 0; i < per; ++i) {
            plat_shm_lock(&owner);
            uint64_t v;
            std::memcpy(&v, owner.addr, sizeof v);
            sched_yield();
            ++v;
            std::memcpy(owner.addr, &v, sizeof v);
            plat_shm_unlock(&owner);
        }
    };
    std::thread a(bump), b(bump);
    a.join();
    b.join();
    for (auto& p : procs) EXPECT_EQ(plat_proc_wait(&p), 0);
    uint64_t total;
    std::memcpy(&total, owner.addr, sizeof total);
    EXPECT_EQ(total, uint64_t(4 * per));
    plat_shm_close(&owner);
}
