// The keyboard hook on X11: XInput2 raw key events of the root window, read on a thread of the
// hook's own ("hotkeythread") from a display connection of its own, so a busy message thread
// never delays them. Raw events reach every client without grabbing anything, so no key is ever
// taken from the focused window.
#include "platform/keyboard_hook.h"
#include "platform/x11_keys.h"
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <juce_core/juce_core.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace platform
{
namespace
{
// Raw events carry neither the lock state nor key repeat. The locked modifiers (Num Lock for the
// keypad) are followed from the keyboard's XKB state events, which arrive on this connection in
// order with the keys; so are the keys held down (the modifiers), as they were at each key, from
// the raw events themselves: nothing asks the server per key. A held key repeats at the server's
// repeat rate, the last pressed key only, as on Windows.
struct x11_hook : juce::Thread
{
    Display* display = nullptr;
    std::mutex displayLock; // Xlib connections serve one thread at a time
    int xiOpcode = 0, xkbEventBase = 0;
    keyboard_hook_proc proc = nullptr;
    unsigned numLockMask = 0, lockedMods = 0;
    char held[32] = {}; // a bit per keycode, as XQueryKeymap gives them
    unsigned repeatDelay = 660, repeatInterval = 40;
    int repeatKey = 0;
    juce::uint32 nextRepeat = 0;
    int wake[2] = {-1, -1}; // written to stop the thread
    // The X server went away: this thread stops instead of ending the process. Xlib's own ending
    // (exit) is left to the framework's connection, on the message thread: two threads running
    // exit's handlers at once crashed at a logout.
    std::atomic<bool> lost{false};

    x11_hook() : juce::Thread("hotkeythread") {}
    ~x11_hook() override
    {
        for (const int fd : wake)
            if (fd >= 0) close(fd);
    }
    void poke()
    {
        const char c = 0;
        [[maybe_unused]] const auto n = write(wake[1], &c, 1);
    }
    void run() override;
    void read_events();
    void deliver(int type, int keycode);
};
x11_hook* installed = nullptr;

// Xlib tells every lost connection to one process-wide handler, the framework's, which ends the
// message loop. The hooks' own connection lost is theirs alone: their thread stops (the exit
// handler below), and the window's connection decides for the program.
std::atomic<Display*> hookDisplay{nullptr};
XIOErrorHandler windowsHandler = nullptr;
int io_error(Display* d)
{
    if (d == hookDisplay.load()) return 0;
    return windowsHandler != nullptr ? windowsHandler(d) : 0;
}

bool any_down(Display* d, const char keys[32], std::initializer_list<KeySym> syms)
{
    for (const KeySym s : syms)
    {
        const KeyCode c = XKeysymToKeycode(d, s);
        if (c != 0 && (keys[c / 8] & (1 << (c % 8))) != 0) return true;
    }
    return false;
}

// With the display's lock held.
bool key_down(Display* d, const char keys[32], int virtualKey)
{
    switch (virtualKey)
    {
    case vk_shift:
        return any_down(d, keys, {XK_Shift_L, XK_Shift_R});
    case vk_control:
        return any_down(d, keys, {XK_Control_L, XK_Control_R});
    case vk_menu:
        return any_down(d, keys, {XK_Alt_L, XK_Alt_R, XK_Meta_L});
    default:
        return false;
    }
}

void x11_hook::deliver(int type, int keycode)
{
    key_event event{};
    event.virtual_key = x11::virtual_key_of_keycode(display, keycode, (lockedMods & numLockMask) != 0);
    event.alt = key_down(display, held, vk_menu);
    event.ctrl = key_down(display, held, vk_control);
    event.shift = key_down(display, held, vk_shift);
    // Windows reports presses with Alt held and Ctrl not (and F10) as system keys.
    const bool system = (event.alt && !event.ctrl) || event.virtual_key == 0x79;
    if (type == XI_RawKeyPress)
        event.message = system ? wm_syskeydown : wm_keydown;
    else
        event.message = system ? wm_syskeyup : wm_keyup;
    proc(0, event);
}

void x11_hook::read_events()
{
    while (XPending(display) > 0)
    {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == xkbEventBase)
        {
            const auto* x = reinterpret_cast<const XkbEvent*>(&e);
            if (x->any.xkb_type == XkbStateNotify) lockedMods = x->state.locked_mods;
            continue;
        }
        XGenericEventCookie* cookie = &e.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xiOpcode || !XGetEventData(display, cookie))
            continue;
        const int type = cookie->evtype;
        const int keycode = static_cast<XIRawEvent*>(cookie->data)->detail;
        XFreeEventData(display, cookie);
        if ((type != XI_RawKeyPress && type != XI_RawKeyRelease) || keycode < 0 || keycode > 255) continue;
        const char bit = (char)(1 << (keycode % 8));
        if (type == XI_RawKeyPress)
            held[keycode / 8] |= bit;
        else
            held[keycode / 8] &= (char)~bit;
        if (type == XI_RawKeyPress)
        {
            repeatKey = keycode;
            nextRepeat = juce::Time::getMillisecondCounter() + repeatDelay;
        }
        else if (keycode == repeatKey)
            repeatKey = 0;
        deliver(type, keycode);
    }
}

void x11_hook::run()
{
    while (!threadShouldExit() && !lost)
    {
        {
            std::lock_guard<std::mutex> g(displayLock);
            read_events(); // first: a release already there ends the repeat
            if (lost) break;
            if (repeatKey != 0 && (juce::int32)(juce::Time::getMillisecondCounter() - nextRepeat) >= 0)
            {
                nextRepeat += repeatInterval;
                deliver(XI_RawKeyPress, repeatKey);
            }
        }
        int timeout = -1;
        if (repeatKey != 0)
            timeout = juce::jmax(0, (int)(juce::int32)(nextRepeat - juce::Time::getMillisecondCounter()));
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) break;
        if ((fds[1].revents & POLLIN) != 0)
        {
            char drain[64];
            while (read(wake[0], drain, sizeof(drain)) > 0)
            {
            }
        }
    }
}
} // namespace

hook_handle set_keyboard_hook(keyboard_hook_proc proc)
{
    if (installed != nullptr) return nullptr; // one hook per process
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return nullptr;
    // XI 2.2: raw events then arrive even while another client grabs the keyboard (an open
    // menu, a game, a locker's prompt); a 2.0 client gets none during the grab.
    int opcode = 0, firstEvent = 0, firstError = 0, major = 2, minor = 2;
    int xkbOpcode = 0, xkbEvent = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
    if (!XQueryExtension(d, "XInputExtension", &opcode, &firstEvent, &firstError) ||
        XIQueryVersion(d, &major, &minor) != Success ||
        !XkbQueryExtension(d, &xkbOpcode, &xkbEvent, &xkbError, &xkbMajor, &xkbMinor))
    {
        XCloseDisplay(d);
        return nullptr;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, (int)sizeof(bits), bits};
    XISelectEvents(d, DefaultRootWindow(d), &mask, 1);

    // Owned by the handle, as an HHOOK owns its hook; unhook_keyboard frees it.
    auto h = std::make_unique<x11_hook>();
    h->display = d;
    hookDisplay = d;
    if (auto previous = XSetIOErrorHandler(io_error); previous != io_error) windowsHandler = previous;
    XSetIOErrorExitHandler(
        d, [](Display*, void* hook) { static_cast<x11_hook*>(hook)->lost = true; }, h.get());
    h->xiOpcode = opcode;
    h->xkbEventBase = xkbEvent;
    h->proc = proc;
    h->numLockMask = x11::num_lock_mask(d);
    XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask, XkbModifierLockMask);
    XkbStateRec state;
    if (XkbGetState(d, XkbUseCoreKbd, &state) == Success) h->lockedMods = state.locked_mods;
    XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &h->repeatDelay, &h->repeatInterval);
    XSync(d, False);          // the selection is in place before this returns
    XQueryKeymap(d, h->held); // what is held already; the events follow it from here
    if (pipe2(h->wake, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        XCloseDisplay(d);
        return nullptr;
    }
    h->startThread();
    installed = h.release();
    return installed;
}

void unhook_keyboard(hook_handle hook)
{
    if (hook == nullptr || hook != installed) return;
    std::unique_ptr<x11_hook> h(installed);
    installed = nullptr;
    h->signalThreadShouldExit();
    h->poke();
    h->stopThread(-1);
    // A connection whose server has gone is left as it is: closing it waits forever.
    if (!h->lost) XCloseDisplay(h->display);
    hookDisplay = nullptr;
}

bool async_key_down(int virtualKey)
{
    if (installed == nullptr) return false;
    std::lock_guard<std::mutex> g(installed->displayLock);
    return key_down(installed->display, installed->held, virtualKey);
}
} // namespace platform
