#pragma once

namespace platform
{
// Gives a native top-level window a minimum size before a tray or window manager takes it in
// (a notification area sizes an icon from its hints when it docks). Does nothing without a
// display.
void set_minimum_window_size(void* nativeWindow, int width, int height);
// The name a window's icon goes by (UTF-8): what a tray icon's tooltip says, for whoever reads
// the window rather than the tooltip (accessibility tools, scripts). Leaves the window's title.
void set_window_icon_name(void* nativeWindow, const char* utf8Name);
} // namespace platform
