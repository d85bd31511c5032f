#pragma once
#include <juce_core/juce_core.h>

namespace platform
{
// Empty when windows can be shown; otherwise one line saying what is missing and what to do.
juce::String display_problem();
// True when a tray icon would be seen: a Windows session always has its notification area; on
// X11 a tray must own the screen's tray selection. A desktop that starts its tray beside the
// program at login gets up to waitMs.
bool notification_area_available(int waitMs);
} // namespace platform
