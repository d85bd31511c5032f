#pragma once
#include <functional>
#include <juce_core/juce_core.h>
#include <memory>

// Every user file is replaced whole: the new contents go to a file beside it, reach the disk,
// and only then take its name. A full disk, a refused folder or a crash leaves the old file as
// it was.
namespace platform
{
class file_replacement
{
  public:
    // TELL_USER false: the caller has a message of its own for a failure.
    explicit file_replacement(const juce::File& target, bool tell_user = true);
    ~file_replacement(); // removes the new file unless it was committed
    file_replacement(const file_replacement&) = delete;
    file_replacement& operator=(const file_replacement&) = delete;

    // False once any byte did not reach the file; later writes and the commit then fail too.
    bool write(const void* data, size_t size);
    // Flushes to the disk, closes and moves the new file over the target.
    bool commit();
    // Gives up without reporting (the caller's own reason, not the disk's).
    void cancel();

  private:
    struct system_file; // the system's handle and the new file's name
    bool fail();
    void release(); // closes and removes the new file (the system's part)
    juce::File target;
    std::unique_ptr<system_file> file;
    bool tell_user, failed = false, done = false;
};

bool replace_file(const juce::File& file, const void* data, size_t size);
// TEXT as UTF-8 without a byte-order mark.
bool replace_file(const juce::File& file, const juce::String& text);
// A copy of SOURCE; false also when SOURCE cannot be read whole. PROGRESS, where given, hears the
// share copied and stops the copy, leaving FILE as it was, by answering false.
bool replace_file_with_copy(const juce::File& file, const juce::File& source, bool tell_user = true,
                            const std::function<bool(double)>& progress = {});
// The file as it was with TEXT after it (a missing file starts empty).
bool append_to_file(const juce::File& file, const juce::String& text);

// Told of each file that could not be written (on the writing thread), so the user hears of it.
void set_save_failure_hook(std::function<void(const juce::File&)> hook);
// Tells the hook of a file that could not be written by other means.
void report_save_failure(const juce::File& file);
} // namespace platform
