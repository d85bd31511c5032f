#pragma once
#include <functional>
#include <juce_core/juce_core.h>

// Tells the user, once for each file, that it could not be saved. Any thread may report; the
// prompt is shown on the message thread, and TELL_TOO gets the same text there (for a notice
// where the window is not seen).
namespace save_failure_notice
{
void install(std::function<void(const juce::String& text)> tellToo = {});
void uninstall();
juce::String text_for(const juce::File& file);
} // namespace save_failure_notice
