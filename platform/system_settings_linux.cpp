/*
 * Opens the system's settings tools on Linux by starting external programs through run_command.
 * Only the keyboard-shortcut settings choose a tool, going by the desktop named in
 * XDG_CURRENT_DESKTOP.
 */
#include "platform/command_runner.h"
#include "platform/system_settings.h"
#include <cstdlib>

namespace platform
{
void open_sound_settings()
{
    run_command("pavucontrol");
}
void open_device_manager()
{
    run_command("gnome-control-center");
}
void open_region_settings()
{
    run_command("gnome-control-center region");
}
bool open_shortcut_settings()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // An unset variable reads as empty, matches no desktop and leads to false. A value such as
    // "ubuntu:GNOME" matches on "GNOME".
    const auto which = juce::String(desktop != nullptr ? desktop : "").toUpperCase();
    if (which.contains("KDE"))
        run_command("systemsettings kcm_keys");
    else if (which.contains("GNOME") || which.contains("UNITY"))
        run_command("gnome-control-center keyboard");
    else
        return false;
    return true;
}
} // namespace platform
