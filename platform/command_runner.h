#pragma once
#include <juce_core/juce_core.h>

namespace platform
{
// WinExec in normal-window mode: starts the command detached, the result is ignored.
void run_command(const juce::String& commandLine);
} // namespace platform
