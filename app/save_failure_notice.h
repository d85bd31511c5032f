#pragma once
#include <juce_core/juce_core.h>

// Tells the user, once for each file, that it could not be saved. Any thread may report; the
// prompt is shown on the message thread.
namespace save_failure_notice
{
void install();
void uninstall();
juce::String text_for(const juce::File& file);
} // namespace save_failure_notice
