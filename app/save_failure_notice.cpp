/*
 * Turns the platform's save-failure hook into one warning per file path. The hook may run on any
 * thread: it records the path under a mutex, logs the failure, and posts the tip and the optional
 * TELL_TOO call to the message thread. uninstall clears the hook again.
 */
#include "app/save_failure_notice.h"
#include "platform/diagnostics.h"
#include "platform/file_replace.h"
#include "platform/ui_language.h"
#include "skin/tip_box.h"
#include <cstdio>
#include <mutex>
#include <set>

namespace save_failure_notice
{
namespace
{
std::mutex lock;
std::set<juce::String> told; // one prompt a file: a full disk fails every write after the first
} // namespace

juce::String text_for(const juce::File& file)
{
    const auto path = file.getFullPathName();
    return platform::ui_is_english()
               ? "Could not save " + path + "\nThe disk may be full, or the folder cannot be written to."
               : juce::String(juce::CharPointer_UTF8("无法保存文件：")) + path +
                     juce::String(juce::CharPointer_UTF8("\n磁盘可能已满，或者没有写入该文件夹的权限。"));
}

void install(std::function<void(const juce::String& text)> tellToo)
{
    platform::set_save_failure_hook(
        [tellToo](const juce::File& file)
        {
            {
                std::lock_guard<std::mutex> g(lock);
                // insert reports false for a path that was already recorded, so a repeated failure
                // returns here before it is logged. The lock is held only for this check.
                if (!told.insert(file.getFullPathName()).second) return;
            }
            diagnostics::log("could not save %s", file.getFullPathName().toRawUTF8());
            juce::MessageManager::callAsync(
                [text = text_for(file), tellToo]
                {
                    skin::show_tip_async(juce::MessageBoxIconType::WarningIcon, text);
                    if (tellToo != nullptr) tellToo(text);
                });
        });
}

void uninstall()
{
    platform::set_save_failure_hook(nullptr);
}
} // namespace save_failure_notice
