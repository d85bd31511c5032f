// The keyboard hook on Windows: WH_KEYBOARD_LL for all threads of the desktop, installed on a
// thread of its own with its own message loop. Windows calls the procedure on that thread, so
// every key of every program waits only for the procedure, never for the panel's message thread
// (which an export or a modal box may keep busy past the hook time-out, after which Windows
// silently removes the hook).
#include "platform/keyboard_hook.h"
#include <atomic>
#include <juce_core/juce_core.h>
#include <windows.h>

namespace platform
{
namespace
{
std::atomic<keyboard_hook_proc> hookProc{nullptr};

LRESULT CALLBACK low_level_keyboard(int code, WPARAM message, LPARAM data)
{
    if (auto proc = hookProc.load(); proc != nullptr)
    {
        const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        proc(code, key_event{(int)message, (int)info->vkCode, async_key_down(vk_menu),
                             async_key_down(vk_control), async_key_down(vk_shift)});
    }
    return CallNextHookEx(nullptr, code, message, data);
}

struct hook_thread : juce::Thread
{
    juce::WaitableEvent ready;
    std::atomic<DWORD> threadId{0};
    HHOOK hook = nullptr;

    hook_thread() : juce::Thread("hotkeythread") {}
    void run() override
    {
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // this thread's queue, for WM_QUIT
        threadId = GetCurrentThreadId();
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, low_level_keyboard, GetModuleHandleW(nullptr), 0);
        ready.signal();
        if (hook == nullptr) return;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        UnhookWindowsHookEx(hook);
    }
};
hook_thread* installed = nullptr;
} // namespace

hook_handle set_keyboard_hook(keyboard_hook_proc proc)
{
    if (installed != nullptr) return nullptr; // one hook per process
    auto thread = std::make_unique<hook_thread>();
    hookProc = proc;
    thread->startThread();
    thread->ready.wait();
    if (thread->hook == nullptr)
    {
        hookProc = nullptr;
        thread->stopThread(-1);
        return nullptr;
    }
    installed = thread.release(); // owned by the handle, as an HHOOK owns its hook
    return installed;
}

void unhook_keyboard(hook_handle hook)
{
    if (hook == nullptr || hook != installed) return;
    std::unique_ptr<hook_thread> thread(installed);
    installed = nullptr;
    PostThreadMessageW(thread->threadId, WM_QUIT, 0, 0);
    thread->stopThread(-1);
    hookProc = nullptr;
}

bool async_key_down(int virtualKey)
{
    // The high bit is "down now"; the low one only says it was pressed since the last call.
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}
} // namespace platform
