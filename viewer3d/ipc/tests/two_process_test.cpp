// raumschau-cmd create against raumschau-cmd listen: the sender and the
// polling receiver in two processes.
#include "draw3d/viewer_command.h"
#include "plat/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// A child with a pipe into its standard input and one out of its standard
// output, read line by line.
class Child
{
public:
    explicit Child(const std::vector<std::string> &argv)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        PLAT_SPAWN_OPTS options;
        options.stdin_fd = in[0];
        options.stdout_fd = out[1];
        m_started = plat_spawn(argv, &options, &m_proc) == 0;
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Child()
    {
        closeInput();
        if (m_out >= 0)
            close(m_out);
        if (m_started && !m_proc.ended)
            plat_proc_terminate(&m_proc, 500);
    }
    bool started() const { return m_started; }

    void send(const std::string &line)
    {
        const std::string text = line + "\n";
        ASSERT_EQ(write(m_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void closeInput()
    {
        if (m_in >= 0)
            close(m_in);
        m_in = -1;
    }

    // The next line, or "" when none comes within limitMs (a safety net
    // against a hanging test, not a measurement).
    std::string line(int limitMs = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            const size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                std::string l = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return l;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return "";
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return "";
            char buf[256];
            const ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0)
                return "";
            m_buffer.append(buf, static_cast<size_t>(n));
        }
    }

    // The exit code, waiting at most limitMs; -1 when still running.
    int exitCode(int limitMs = 30000)
    {
        int code = -1;
        return plat_proc_wait_ms(&m_proc, limitMs, &code) == 1 ? code : -1;
    }

private:
    PLAT_PROC m_proc;
    bool m_started = false;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

std::string uniqueTag(const char *what)
{
    static int n = 0;
    return std::string(what) + std::to_string(n++);
}

} // namespace

TEST(CommandBufferTwoProcesses, ListenerAcknowledgesAndEndsOnSaveAndExit)
{
    Child sender({RAUMSCHAU_CMD, "create", uniqueTag("ack"), "64"});
    ASSERT_TRUE(sender.started());
    const std::string name = sender.line();
    ASSERT_EQ(name.rfind("QVEDraw3dViewer-ack", 0), 0u) << name;

    Child listener({RAUMSCHAU_CMD, "listen", name});
    ASSERT_TRUE(listener.started());
    ASSERT_EQ(listener.line(), "bereit");

    // Acknowledged by the listener's clear; a missed acknowledgement would
    // show as the sender's time-out line first.
    sender.send("1");
    EXPECT_EQ(sender.line(), "1: quittiert");
    EXPECT_EQ(listener.line(), "Befehl 1");
    sender.send("5");
    EXPECT_EQ(sender.line(), "5: quittiert");
    EXPECT_EQ(listener.line(), "Befehl 5");

    // Save and exit does not wait; the listener clears it and exits with 7.
    sender.send("3");
    EXPECT_EQ(sender.line(), "3: offen");
    EXPECT_EQ(listener.line(), "Befehl 3");
    EXPECT_EQ(listener.exitCode(), 7);

    // End of input: the sender removes block and event.
    sender.closeInput();
    EXPECT_EQ(sender.exitCode(), 0);
    testing::internal::CaptureStdout();
    QVEDraw3dViewerCommandBuffer *gone = Open_QVEDraw3dViewerCommandBuffer(name.c_str(), 3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gone, nullptr);
}

TEST(CommandBufferTwoProcesses, UnknownCommandStaysAndTheSenderTimesOut)
{
    // Waits the full 10 s acknowledgement time once.
    Child sender({RAUMSCHAU_CMD, "create", uniqueTag("stay")});
    ASSERT_TRUE(sender.started());
    const std::string name = sender.line();
    Child listener({RAUMSCHAU_CMD, "listen", name});
    ASSERT_EQ(listener.line(), "bereit");

    sender.send("9");
    EXPECT_EQ(listener.line(), "Befehl 9");
    EXPECT_EQ(sender.line(20000), "_Send_QVEDraw3dViewerCommand(9): timeout 10000ms");
    EXPECT_EQ(sender.line(), "9: offen");
    // The listener is still there, and the 9 was left in the block.
    EXPECT_EQ(listener.exitCode(0), -1);
    QVEDraw3dViewerCommandBuffer *peek = Open_QVEDraw3dViewerCommandBuffer(name.c_str(), 0);
    ASSERT_NE(peek, nullptr);
    EXPECT_EQ(Get_QVEDraw3dViewerCommand(peek), 9);
    Close_QVEDraw3dViewerCommandBuffer(peek);
    std::free(peek);

    sender.send("3");
    EXPECT_EQ(listener.exitCode(), 7);
    sender.closeInput();
    EXPECT_EQ(sender.exitCode(), 0);
}

TEST(CommandBufferTwoProcesses, ProgramRefusals)
{
    // A listener on a name nobody created: the open message and exit 1.
    Child listener({RAUMSCHAU_CMD, "listen", "QVEDraw3dViewer-nobody-0x1"});
    EXPECT_EQ(listener.line(), "Open_QVEDraw3dViewerCommandBuffer: Could not open file mapping "
                               "(QVEDraw3dViewer-nobody-0x1).");
    EXPECT_EQ(listener.exitCode(), 1);
    Child wrong({RAUMSCHAU_CMD, "create"});
    EXPECT_EQ(wrong.exitCode(), 2);
    Child badTag({RAUMSCHAU_CMD, "create", "a/b"});
    EXPECT_EQ(badTag.exitCode(), 1);
}
