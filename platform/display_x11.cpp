/*
 * Uses X11 to check whether windows can be shown and whether a system tray owns the default
 * screen's tray selection. Each check opens its own display connection and closes it before it
 * returns.
 */
#include "platform/display.h"
#include <X11/Xlib.h>
#include <thread>

namespace platform
{
juce::String display_problem()
{
    const char* name = std::getenv("DISPLAY");
    // An unset or empty DISPLAY gets its own message, which tells the user to start a session
    // instead of checking the server.
    if (name == nullptr || *name == 0)
        return "rx40panel: no X display (DISPLAY is not set); start it from an X11 desktop session, "
               "or a Wayland session with XWayland.";
    Display* d = XOpenDisplay(nullptr);
    if (d != nullptr)
    {
        XCloseDisplay(d);
        return {};
    }
    return "rx40panel: cannot open the X display \"" + juce::String::fromUTF8(name) +
           "\"; check that the X server runs and that this user may use it (XAUTHORITY).";
}

bool notification_area_available(int waitMs)
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return false;
    // The selection name carries the screen number: screen 0 gives _NET_SYSTEM_TRAY_S0.
    const auto name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
    const Atom selection = XInternAtom(d, name.c_str(), False);
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax(0, waitMs);
    bool found = false;
    for (;;)
    {
        found = XGetSelectionOwner(d, selection) != None;
        // Polls every 100 ms until an owner appears or waitMs has passed; a waitMs of 0 or less
        // gives exactly one check.
        if (found || juce::Time::getMillisecondCounter() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    XCloseDisplay(d);
    return found;
}
} // namespace platform
