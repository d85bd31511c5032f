/*
 * Sets window-manager hints on an X11 window passed as a native handle: a minimum size (also given
 * as the base size) and an icon name. Each call opens its own connection to the default display,
 * sends its requests, waits with XSync until the server has handled them, then closes the
 * connection, so no display state is kept between calls.
 */
#include "platform/window_hints.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdint>
#include <cstring>

namespace platform
{
void set_minimum_window_size(void* nativeWindow, int width, int height)
{
    Display* d = XOpenDisplay(nullptr);
    // Without a display or a window nothing is sent, and a display that did open is still closed.
    if (d == nullptr || nativeWindow == nullptr)
    {
        if (d != nullptr) XCloseDisplay(d);
        return;
    }
    if (XSizeHints* hints = XAllocSizeHints())
    {
        hints->flags = PMinSize | PBaseSize;
        // Base and minimum are the same, so a call with 400 by 300 sets both hints to 400 by 300.
        hints->min_width = hints->base_width = width;
        hints->min_height = hints->base_height = height;
        XSetWMNormalHints(d, (Window)(uintptr_t)nativeWindow, hints);
        XFree(hints);
    }
    XSync(d, False);
    XCloseDisplay(d);
}

void set_window_icon_name(void* nativeWindow, const char* utf8Name)
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr || nativeWindow == nullptr)
    {
        if (d != nullptr) XCloseDisplay(d);
        return;
    }
    const auto window = (Window)(uintptr_t)nativeWindow;
    // Sets the UTF-8 _NET_WM_ICON_NAME property to the whole name, with its length taken by
    // strlen, so utf8Name must be a non-null, null-terminated string.
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_ICON_NAME", False),
                    XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace, (const unsigned char*)utf8Name,
                    (int)std::strlen(utf8Name));
    char* list[] = {const_cast<char*>(utf8Name)};
    XTextProperty text{};
    // WM_ICON_NAME is set too, from a converted text property; when the conversion fails, only the
    // UTF-8 property has been set.
    if (Xutf8TextListToTextProperty(d, list, 1, XUTF8StringStyle, &text) == Success)
    {
        XSetWMIconName(d, window, &text);
        XFree(text.value);
    }
    XSync(d, False);
    XCloseDisplay(d);
}
} // namespace platform
