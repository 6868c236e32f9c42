// The command buffer within one process: names, the header, the refusals of
// the opener, and the handshake against a polling thread.
#include "draw3d/viewer_command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string uniqueName(const char *what)
{
    // Object names are shared by the user's processes. The process id keeps parallel runs apart
    // and the counter keeps calls within one run apart, as in "cmdtest-hdr-4660-0".
    static std::atomic<int> n{0};
    return std::string("cmdtest-") + what + "-" + std::to_string(getpid()) + "-" + std::to_string(n++);
}

// Closes and frees a record at the end of the scope, also when an ASSERT leaves the test early.
// Null is fine, and so is a record the test has closed itself. Use one guard per record, as each
// one frees it.
struct Buffer
{
    QVEDraw3dViewerCommandBuffer *b = nullptr;
    explicit Buffer(QVEDraw3dViewerCommandBuffer *buffer) : b(buffer) {}
    ~Buffer()
    {
        Close_QVEDraw3dViewerCommandBuffer(b);
        std::free(b);
    }
};

// Captures what a call prints on standard output.
template <typename F> std::string printed(F &&f)
{
    // GoogleTest allows one capture of standard output at a time, so calls of this helper must not
    // be nested.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A block under our naming with the given header, mode and owner: what a
// careless or hostile creator could leave. Held by a live owner in this
// process (a block nobody holds counts as absent), or not (held false).
struct RawBlock
{
    std::string obj;
    PLAT_SHM holder;
    RawBlock(const std::string &name, mode_t mode, size_t size, const int32_t header[4], uid_t owner = geteuid(),
             bool held = true)
    {
        char buf[256];
        // Asks the platform layer for the system's object name, so that the raw shm_open and
        // shm_unlink calls reach the same object as plat_shm_create.
        plat_shm_object_name(name.c_str(), buf, sizeof buf);
        obj = buf;
        int fd = -1;
        if (held) {
            EXPECT_EQ(plat_shm_create(name.c_str(), size, &holder), 0);
            fd = holder.fd;
        } else {
            // Made past the platform layer, so that the object exists under the right name without
            // a live holder.
            fd = shm_open(obj.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            EXPECT_EQ(ftruncate(fd, off_t(size)), 0);
        }
        EXPECT_GE(fd, 0);
        if (fd < 0)
            return;
        // A header written to an 8-byte block would lengthen it and spoil the case of a block that
        // is too small.
        if (size >= 16) {
            EXPECT_EQ(pwrite(fd, header, 16, 0), 16);
        }
        // The mode is set afterwards because the umask would strip bits from one given at
        // creation. The owner changes last, while the descriptor is already open.
        EXPECT_EQ(fchmod(fd, mode), 0);
        if (owner != geteuid()) {
            EXPECT_EQ(fchown(fd, owner, owner), 0);
        }
        // Closing the descriptor leaves the named object behind, as a creator that ended without
        // cleaning up would.
        if (!held)
            close(fd);
    }
    ~RawBlock()
    {
        plat_shm_close(&holder);
        // The result is ignored: closing a held block may have removed the name already, while an
        // unheld one is removed only here.
        shm_unlink(obj.c_str());
    }
};

} // namespace

TEST(ViewerCommandName, MadeFromTagAndProcessId)
{
    char out[256];
    ASSERT_EQ(Make_QVEDraw3dViewerCommandBufferName("job", out, sizeof out), 1);
    char expected[64];
    std::snprintf(expected, sizeof expected, "QVEDraw3dViewer-job-0x%x", plat_process_id());
    EXPECT_STREQ(out, expected);
    // Lower-case hex without leading zeros, as for process 4660.
    std::snprintf(expected, sizeof expected, "0x%x", 4660u);
    EXPECT_STREQ(expected, "0x1234");

    EXPECT_EQ(Make_QVEDraw3dViewerCommandBufferName(nullptr, out, sizeof out), 0);
    EXPECT_EQ(Make_QVEDraw3dViewerCommandBufferName("job", nullptr, 64), 0);
    // The caller's room is respected: too small gives 0 and an empty text.
    char small[20];
    // "QVEDraw3dViewer-job-0x" alone is 22 characters, so 20 bytes are too few whatever the
    // process id.
    EXPECT_EQ(Make_QVEDraw3dViewerCommandBufferName("job", small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    char pidHex[16];
    std::snprintf(pidHex, sizeof pidHex, "%x", plat_process_id());
    // Longest tag: the block name plus "_event" just fits an object name.
    const size_t maxTag = plat_shm_max_name() - std::strlen("_event") - std::strlen("QVEDraw3dViewer--0x") -
                          std::strlen(pidHex);
    // The whole name is judged, not the tag alone, so an empty tag passes. The longest tag depends
    // on the number of hex digits in the process id: for 4660 it is the system's limit less 6, 19
    // and 4.
    const struct
    {
        std::string tag;
        int ok;
    } tags[] = {
        {"", 1},
        {"a b", 1},
        {"a/b", 0},
        {"a\tb", 0},
        {"a\x7f", 0},
        {std::string(maxTag, 'x'), 1},
        {std::string(maxTag + 1, 'x'), 0},
    };
    for (const auto &t : tags)
        EXPECT_EQ(Make_QVEDraw3dViewerCommandBufferName(t.tag.c_str(), out, sizeof out), t.ok) << t.tag;
}

TEST(ViewerCommandBuffer, CreateWritesTheHeaderAndOpenSharesTheWord)
{
    const std::string name = uniqueName("hdr");
    // The capacity of -5 is taken as 0, which is why the block is 16 bytes and the header's third
    // field is 0.
    Buffer created(Create_QVEDraw3dViewerCommandBuffer(name.c_str(), -5, 3));
    ASSERT_NE(created.b, nullptr);
    EXPECT_TRUE(created.b->hasEvent);
    EXPECT_EQ(created.b->mapping.size, 16u);
    const auto *bytes = reinterpret_cast<const unsigned char *>(created.b->view);
    // Compared byte by byte to pin the layout in memory: total 16, header size 16, capacity 0 and
    // command 0, each with its low byte first.
    const unsigned char header[16] = {16, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, header, 16), 0);
    EXPECT_EQ(Get_QVEDraw3dViewerCommandPayload(created.b->view), bytes + 16);

    Buffer opened(Open_QVEDraw3dViewerCommandBuffer(name.c_str(), 3));
    ASSERT_NE(opened.b, nullptr);
    EXPECT_TRUE(opened.b->hasEvent);
    // Save and exit is the one send that does not wait. Any other would block this single thread
    // until its time-out, as nobody could clear the word meanwhile.
    Send_QVEDraw3dViewerSaveAndExit(created.b);
    EXPECT_EQ(Get_QVEDraw3dViewerCommand(opened.b), 3);
    // The command is the fourth 32-bit field, so its low byte is at offset 12.
    EXPECT_EQ(bytes[12], 3);
    Clear_QVEDraw3dViewerCommand(opened.b);
    EXPECT_EQ(Get_QVEDraw3dViewerCommand(created.b), 0);
    // No sender was waiting, so the event set by the clear is still set.
    EXPECT_EQ(plat_event_is_set(&created.b->event), 1);

    // A read-only opener sees the word but cannot clear it.
    Buffer reader(Open_QVEDraw3dViewerCommandBuffer(name.c_str(), 0));
    ASSERT_NE(reader.b, nullptr);
    Send_QVEDraw3dViewerSaveAndExit(created.b);
    Clear_QVEDraw3dViewerCommand(reader.b);
    EXPECT_EQ(Get_QVEDraw3dViewerCommand(reader.b), 3);

    // The creator's close removes block and event.
    EXPECT_EQ(Close_QVEDraw3dViewerCommandBuffer(created.b), 1);
    // The record can still be read because closing does not free it; the guard does that at the
    // end of the test.
    EXPECT_EQ(created.b->view, nullptr);
    EXPECT_EQ(Get_QVEDraw3dViewerCommand(created.b), 0);
    QVEDraw3dViewerCommandBuffer *gone = nullptr;
    // Two other records still have the block mapped, yet it can no longer be opened: what the
    // creator's close takes away is the name.
    const std::string text = printed([&] { gone = Open_QVEDraw3dViewerCommandBuffer(name.c_str(), 3); });
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(text, "Open_QVEDraw3dViewerCommandBuffer: Could not open file mapping (" + name + ").\n");
}

TEST(ViewerCommandBuffer, NullsAndMissingEvents)
{
    EXPECT_EQ(Get_QVEDraw3dViewerCommand(nullptr), 0);
    EXPECT_EQ(Clear_QVEDraw3dViewerCommand(nullptr), 0);
    EXPECT_EQ(Close_QVEDraw3dViewerCommandBuffer(nullptr), 0);
    EXPECT_EQ(_Send_QVEDraw3dViewerCommand(nullptr, 1), 0);
    EXPECT_EQ(Create_QVEDraw3dViewerCommandBuffer(nullptr, 0, 3), nullptr);
    EXPECT_EQ(Open_QVEDraw3dViewerCommandBuffer(nullptr, 3), nullptr);
    EXPECT_EQ(Get_QVEDraw3dViewerCommandPayload(nullptr), nullptr);

    // A block whose event is missing: opened with a message, and commands
    // still pass, without acknowledgement.
    const std::string name = uniqueName("noevent");
    PLAT_SHM block;
    // Made directly through the platform layer, so that a block exists without its event. The
    // header is then filled in by hand, with 24 = 8 + 16 as the total.
    ASSERT_EQ(plat_shm_create(name.c_str(), 16 + 8, &block), 0);
    const int32_t header[4] = {24, 16, 8, 0};
    std::memcpy(block.addr, header, sizeof header);
    QVEDraw3dViewerCommandBuffer *opened = nullptr;
    const std::string text = printed([&] { opened = Open_QVEDraw3dViewerCommandBuffer(name.c_str(), 3); });
    Buffer guard(opened);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->hasEvent);
    EXPECT_EQ(text, "Open_QVEDraw3dViewerCommandBuffer: Could not open event (" + name + "_event).\n");
    // A send that waited would end with a time-out line here, since nothing clears the word; empty
    // output shows that it returned at once.
    EXPECT_EQ(printed([&] { _Send_QVEDraw3dViewerCommand(opened, 5); }), ""); // no wait
    EXPECT_EQ(static_cast<int32_t *>(block.addr)[3], 5);
    Clear_QVEDraw3dViewerCommand(opened);
    EXPECT_EQ(static_cast<int32_t *>(block.addr)[3], 0);
    plat_shm_close(&block);
}

TEST(ViewerCommandBuffer, CreateRefusesBadNamesAndLiveTwins)
{
    // This length would fit an object name by itself, but not with the 6 characters of "_event"
    // added, so it is refused.
    const std::string tooLong(plat_shm_max_name(), 'n');
    for (const std::string &name : {std::string(), std::string("a/b"), std::string("a\nb"), tooLong}) {
        QVEDraw3dViewerCommandBuffer *b = nullptr;
        const std::string text = printed([&] { b = Create_QVEDraw3dViewerCommandBuffer(name.c_str(), 0, 3); });
        EXPECT_EQ(b, nullptr) << name;
        EXPECT_EQ(text, "Create_QVEDraw3dViewerCommandBuffer: Could not create file mapping (" + name + ").\n");
    }
    const std::string name = uniqueName("twin");
    // The first buffer has to stay open during the second attempt, since the refusal is for a name
    // that is in use.
    Buffer first(Create_QVEDraw3dViewerCommandBuffer(name.c_str(), 0, 3));
    ASSERT_NE(first.b, nullptr);
    QVEDraw3dViewerCommandBuffer *second = nullptr;
    const std::string text = printed([&] { second = Create_QVEDraw3dViewerCommandBuffer(name.c_str(), 0, 3); });
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(text, "Create_QVEDraw3dViewerCommandBuffer: Could not create file mapping (" + name + ").\n");

    // A live event of the same name: the block is made without event.
    const std::string lone = uniqueName("lone");
    PLAT_NAMED_EVENT squatter;
    // Takes the event's name but not the block's, so that only the second half of the creation
    // fails.
    ASSERT_EQ(plat_event_create((lone + "_event").c_str(), &squatter), 0);
    QVEDraw3dViewerCommandBuffer *b = nullptr;
    const std::string message = printed([&] { b = Create_QVEDraw3dViewerCommandBuffer(lone.c_str(), 4, 3); });
    Buffer guard(b);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->hasEvent);
    EXPECT_EQ(message, "Create_QVEDraw3dViewerCommandBuffer: Could not create event (" + lone + "_event).\n");
    plat_event_close(&squatter);
}

TEST(ViewerCommandBuffer, OpenRefusesForeignWideAndMisfitBlocks)
{
    const int32_t good[4] = {24, 16, 8, 0};
    struct Case
    {
        const char *what;
        mode_t mode;
        size_t size;
        int32_t header[4];
        const char *message; // "mapping" or "view"
        bool held = true;
    };
    // "mapping" rows are refused when the block is opened, "view" rows by the header check after
    // it. The header {15, 16, -1} adds up, as -1 + 16 = 15, so only the test for a negative
    // capacity catches it. {40, 16, 24} adds up too, but claims more than the 24 bytes there are.
    // A block larger than its total is accepted.
    const Case cases[] = {
        {"group and others may read", 0644, 24, {24, 16, 8, 0}, "mapping"},
        {"group may write", 0620, 24, {24, 16, 8, 0}, "mapping"},
        {"header size not 16", 0600, 24, {24, 20, 8, 0}, "view"},
        {"negative capacity", 0600, 24, {15, 16, -1, 0}, "view"},
        {"total not capacity + 16", 0600, 24, {20, 16, 8, 0}, "view"},
        {"total beyond the block", 0600, 24, {40, 16, 24, 0}, "view"},
        {"block smaller than a header", 0600, 8, {0, 0, 0, 0}, "mapping"},
        {"well-formed", 0600, 24, {24, 16, 8, 0}, nullptr},
        {"well-formed, block larger than total", 0600, 4096, {24, 16, 8, 0}, nullptr},
        {"well-formed, but its owner has ended", 0600, 24, {24, 16, 8, 0}, "mapping", false},
    };
    for (const Case &c : cases) {
        const std::string name = uniqueName("raw");
        RawBlock raw(name, c.mode, c.size, c.header, geteuid(), c.held);
        QVEDraw3dViewerCommandBuffer *b = nullptr;
        const std::string text = printed([&] { b = Open_QVEDraw3dViewerCommandBuffer(name.c_str(), 3); });
        Buffer guard(b);
        // The output is not compared for the accepted rows: these blocks have no event, so opening
        // them prints the message about that.
        if (!c.message) {
            EXPECT_NE(b, nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(b, nullptr) << c.what;
        const std::string expected =
            std::strcmp(c.message, "mapping") == 0
                ? "Open_QVEDraw3dViewerCommandBuffer: Could not open file mapping (" + name + ").\n"
                : "Open_QVEDraw3dViewerCommandBuffer: Could not map view of file (" + std::to_string(EINVAL) + ").\n";
        EXPECT_EQ(text, expected) << c.what;
    }
    // Only root may give a block to another user, so the case is left out in ordinary runs.
    if (geteuid() == 0) {
        // Another user's block, even a well-formed private one, is refused.
        const std::string name = uniqueName("foreign");
        RawBlock raw(name, 0600, 24, good, 65534);
        QVEDraw3dViewerCommandBuffer *b = nullptr;
        const std::string text = printed([&] { b = Open_QVEDraw3dViewerCommandBuffer(name.c_str(), 3); });
        Buffer guard(b);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(text, "Open_QVEDraw3dViewerCommandBuffer: Could not open file mapping (" + name + ").\n");
    }
}

TEST(ViewerCommandBuffer, HandshakeAgainstAPollingThread)
{
    const std::string name = uniqueName("shake");
    Buffer sender(Create_QVEDraw3dViewerCommandBuffer(name.c_str(), 0, 3));
    ASSERT_NE(sender.b, nullptr);
    std::atomic<int> seen{0};
    std::atomic<bool> stop{false};
    // The thread opens a record of its own by name, as a second process would, and shares nothing
    // with the sender but the block, the event and the two atomics.
    std::thread viewer([&] {
        Buffer mine(Open_QVEDraw3dViewerCommandBuffer(name.c_str(), 3));
        while (!stop) {
            const int c = Get_QVEDraw3dViewerCommand(mine.b);
            if (c >= 1 && c <= 5) {
                // Gathers the commands as decimal digits, so their order shows as well: 1, 12,
                // 124, 1245. The digit is added before the clear, because the clear lets the
                // sender go on to its next command.
                seen = seen * 10 + c;
                Clear_QVEDraw3dViewerCommand(mine.b);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // The capture covers the whole process, so a message printed by the polling thread during the
    // sends would show up in the text as well.
    const std::string text = printed([&] {
        Send_QVEDraw3dViewerReloadAll(sender.b);
        Send_QVEDraw3dViewerRaiseWindow(sender.b);
        Send_QVEDraw3dViewerDisplayAll(sender.b);
        Send_QVEDraw3dViewerFitViews(sender.b);
    });
    // Stopped only after the last send has returned, as a thread that ended sooner would leave a
    // command unacknowledged. The join also ends the thread's use of the locals it captured by
    // reference.
    stop = true;
    viewer.join();
    // Each send returned only after its acknowledgement: all four were seen
    // in order, none timed out.
    EXPECT_EQ(seen.load(), 1245);
    EXPECT_EQ(text, "");
    EXPECT_EQ(Get_QVEDraw3dViewerCommand(sender.b), 0);
}
