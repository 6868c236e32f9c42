#include "plat/process.h"
#include "plat/shm.h"
#include "plat_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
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

    // Killed, it leaves its block behind; an open reader does not keep the
    // block alive, and the next owner gets a fresh one.
    EXPECT_EQ(plat_proc_terminate(&owner, 5000), 128 + SIGTERM);
    PLAT_SHM left;
    ASSERT_EQ(plat_shm_open(name.c_str(), 64, &left), 0) << "the block should be left behind";
    plat_shm_close(&left);
    ASSERT_EQ(plat_shm_create(name.c_str(), 64, &second), 0);
    EXPECT_EQ(static_cast<const char*>(second.addr)[0], 0);
    EXPECT_STREQ(static_cast<const char*>(reader.addr), "old owner");
    plat_shm_close(&reader);

    // An owner that ends in order removes its block.
    plat_shm_close(&second);
    ASSERT_TRUE(start_owner(name, 64, "orderly", &owner));
    EXPECT_EQ(plat_proc_stop(&owner), 0);
    EXPECT_EQ(plat_proc_wait(&owner), 0);
    EXPECT_EQ(plat_shm_open(name.c_str(), 64, &reader), -ENOENT);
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
