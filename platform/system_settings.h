#pragma once

// The system's own settings windows, opened detached; nothing happens where the system has none.
namespace platform
{
void open_sound_settings();
void open_device_manager();
void open_region_settings();
} // namespace platform
