#pragma once
// Counts the times a file is given a new version by a rename into its folder, as the program's
// writers do, through inotify.
#include <juce_core/juce_core.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

struct file_replacements
{
    explicit file_replacements(const juce::File& file) : name(file.getFileName().toStdString())
    {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd, file.getParentDirectory().getFullPathName().toRawUTF8(),
                          IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~file_replacements() { close(fd); }
    // The replacements since the last call.
    int count()
    {
        int n = 0;
        alignas(inotify_event) char buffer[8192];
        for (;;)
        {
            const auto got = read(fd, buffer, sizeof(buffer));
            if (got <= 0) break;
            for (char* p = buffer; p < buffer + got;)
            {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && name == e->name) ++n; // a rename onto it, or a write in place
                p += sizeof(inotify_event) + e->len;
            }
        }
        return n;
    }
    std::string name;
    int fd = -1;
};
