// The command runner forks a process that has other threads: the child may make only
// async-signal-safe calls until it runs the command, so it must not allocate. Its own program:
// it replaces malloc, and a forked child that allocates writes a byte to a pipe.
#include "platform/command_runner.h"
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace
{
bool inForkedChild = false; // set in the child only, by the fork handler
int witness = -1;           // the pipe's write end
} // namespace

extern "C"
{
    void* __libc_malloc(size_t);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);

    static void told_by_child()
    {
        if (inForkedChild && witness >= 0)
        {
            const char byte = 'a';
            [[maybe_unused]] auto n = write(witness, &byte, 1);
        }
    }
    void* malloc(size_t n)
    {
        told_by_child();
        return __libc_malloc(n);
    }
    void* calloc(size_t count, size_t n)
    {
        told_by_child();
        return __libc_calloc(count, n);
    }
    void* realloc(void* p, size_t n)
    {
        told_by_child();
        return __libc_realloc(p, n);
    }
}

TEST(command_runner, the_child_makes_no_allocation_before_it_runs_the_command)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    witness = fds[1];
    static bool handlerSet = false;
    if (!handlerSet) pthread_atfork(nullptr, nullptr, [] { inForkedChild = true; });
    handlerSet = true;

    // Another thread allocating all the while, as the panel's threads do.
    std::atomic<bool> stop{false};
    std::thread busy(
        [&]
        {
            while (!stop)
                delete[] new char[64];
        });
    for (auto* command : {"true", "rundll32.exe shell32.dll,Control_RunDLL MMSys.cpl"})
        platform::run_command(juce::String::fromUTF8(command) + " " + juce::String::repeatedString("x", 300));
    stop = true;
    busy.join();

    // The pipe's write end closes in the children at exec (or exit): then the read ends.
    close(fds[1]);
    witness = -1;
    int allocations = 0;
    char buffer[64];
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 5000) > 0)
    {
        const auto n = read(fds[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        allocations += (int)n;
    }
    close(fds[0]);
    EXPECT_EQ(allocations, 0);
}
