#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A window the tray opens (Profiles, OBS): one of a kind at a time, shown in the middle of the
// screen and run until it is closed.
template <typename Window, typename... Args> void run_tool_window(Args&... args)
{
    static bool open = false;
    if (open) return;
    open = true;
    Window window(args...);
    window.centreWithSize(window.getWidth(), window.getHeight());
    window.setVisible(true);
    window.toFront(true);
    window.runModalLoop();
    open = false;
}
