#include "platform/window_hints.h"
#include <string>
#include <windows.h>

namespace platform
{
void set_minimum_window_size(void*, int, int)
{
    // The notification area sizes its icons itself.
}

void set_window_icon_name(void* nativeWindow, const char* utf8Name)
{
    // A tray icon's window is never shown: its text is free to carry the name.
    if (nativeWindow == nullptr) return;
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Name, -1, nullptr, 0);
    if (n <= 0) return;
    std::wstring wide((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Name, -1, wide.data(), n);
    SetWindowTextW((HWND)nativeWindow, wide.c_str());
}
} // namespace platform
