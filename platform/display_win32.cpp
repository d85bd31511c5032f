#include "platform/display.h"

namespace platform
{
juce::String display_problem()
{
    return {}; // a Windows session always has its desktop
}

bool notification_area_available(int)
{
    // The icon comes back by itself when the taskbar starts again.
    return true;
}
} // namespace platform
