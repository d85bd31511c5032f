#pragma once
#include <juce_core/juce_core.h>

// The current user's entry that starts the program when they log in, as "PROGRAM --hidden".
// Linux: $XDG_CONFIG_HOME/autostart/rx40panel.desktop (default ~/.config/autostart).
// Windows: the value "rx40panel" under HKCU\Software\Microsoft\Windows\CurrentVersion\Run.
namespace platform
{
// As the entry is on disk now; one the desktop was told to skip (Hidden=true, or switched off in
// the task manager's start-up list) is off.
bool autostart_on();
// Writes or removes the entry for PROGRAM; false when it could not be changed.
bool set_autostart(bool on, const juce::File& program);
// Where the entry lives, for messages.
juce::String autostart_place();
// The command line the entry runs, in the entry's own syntax.
juce::String autostart_command(const juce::File& program);
} // namespace platform
