#pragma once

// The system's own settings windows, opened detached; nothing happens where the system has none.
namespace platform
{
void open_sound_settings();
void open_device_manager();
void open_region_settings();
// The desktop's keyboard shortcuts; false where the desktop's own settings are not known.
bool open_shortcut_settings();
} // namespace platform
