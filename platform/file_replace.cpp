/*
 * Holds the shared parts of whole-file replacement: the save-failure hook, the fail and cancel
 * paths of file_replacement, and helpers that fill one file_replacement and commit it. Each
 * platform supplies construction, write, commit and release. A helper returns false at the first
 * failed write; the new file is then removed and the old file is left as it was.
 */
#include "platform/file_replace.h"
#include <mutex>

namespace platform
{
namespace
{
std::mutex hookLock;
std::function<void(const juce::File&)> saveFailureHook;
} // namespace

void report_save_failure(const juce::File& file)
{
    std::function<void(const juce::File&)> hook;
    {
        // The hook is copied under the lock and called outside it. A hook that calls
        // set_save_failure_hook therefore cannot deadlock, and a set from another thread does not
        // swap it out during the call.
        std::lock_guard<std::mutex> g(hookLock);
        hook = saveFailureHook;
    }
    if (hook) hook(file);
}

void set_save_failure_hook(std::function<void(const juce::File&)> hook)
{
    std::lock_guard<std::mutex> g(hookLock);
    saveFailureHook = std::move(hook);
}

bool file_replacement::fail()
{
    // Reports only the first failure, never after commit or cancel, and only when the owner asked
    // for reports.
    if (!failed && !done && tell_user) report_save_failure(target);
    failed = true;
    release();
    return false;
}

void file_replacement::cancel()
{
    done = true;
    release();
}

bool replace_file(const juce::File& file, const void* data, size_t size)
{
    file_replacement r(file);
    return r.write(data, size) && r.commit();
}

bool replace_file(const juce::File& file, const juce::String& text)
{
    return replace_file(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool replace_file_with_copy(const juce::File& file, const juce::File& source, bool tell_user,
                            const std::function<bool(double)>& progress)
{
    juce::FileInputStream in(source);
    if (!in.openedOk()) return false;
    file_replacement r(file, tell_user);
    juce::HeapBlock<char> block(1 << 16);
    juce::int64 copied = 0;
    for (;;)
    {
        const int n = in.read(block, 1 << 16);
        if (n <= 0) break;
        if (!r.write(block, (size_t)n)) return false;
        copied += n;
        // Progress is the share of the source's length copied so far; the jmax keeps an empty
        // source from dividing by zero.
        if (progress && !progress((double)copied / (double)juce::jmax((juce::int64)1, in.getTotalLength())))
        {
            r.cancel();
            return false;
        }
    }
    if (copied != in.getTotalLength())
    {
        r.cancel(); // the source went short: not the disk's fault
        return false;
    }
    return r.commit();
}

bool append_to_file(const juce::File& file, const juce::String& text)
{
    juce::MemoryBlock old;
    // If the file exists but cannot be read, this fails before anything is written, rather than
    // replacing the file with TEXT alone.
    if (file.existsAsFile() && !file.loadFileAsData(old)) return false;
    file_replacement r(file);
    return r.write(old.getData(), old.getSize()) && r.write(text.toRawUTF8(), text.getNumBytesAsUTF8()) &&
           r.commit();
}
} // namespace platform
