#include "platform/command_runner.h"
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform
{
void run_command(const juce::String& commandLine)
{
    const auto& command = commandLine;
    if (command.isEmpty()) return;
    // Everything the children need is made here: after a fork in a process with other threads
    // only async-signal-safe calls are allowed (a lock another thread held stays locked).
    const std::string text = (command + " >/dev/null 2>&1").toStdString();
    char shell[] = "/bin/sh", name[] = "sh", flag[] = "-c";
    char* const argv[] = {name, flag, const_cast<char*>(text.c_str()), nullptr};
    // Double fork so the child is adopted by init and never left as a zombie.
    const auto pid = fork();
    if (pid == 0)
    {
        if (fork() == 0)
        {
            setsid();
            execve(shell, argv, environ);
        }
        _exit(0);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
}
} // namespace platform
