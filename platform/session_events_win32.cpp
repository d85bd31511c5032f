/*
 * Reports lock, unlock, sleep and wake on Windows through a hidden top-level window running on a
 * worker thread. The constructor starts the thread and waits up to five seconds for it to create
 * the window and register for session notifications. procedure turns window messages into
 * callbacks on that thread; the destructor posts WM_CLOSE, which unregisters and destroys the
 * window, quits the loop and lets the join return.
 */
#include "platform/session_events.h"
#include <juce_core/juce_core.h>
#include <thread>
#include <windows.h>
#include <wtsapi32.h>

// A hidden top-level window of its own thread hears the session's lock and unlock
// (WM_WTSSESSION_CHANGE) and the power broadcasts (WM_POWERBROADCAST), which only top-level
// windows are sent.
namespace platform
{
namespace
{
const wchar_t* const window_class = L"rx40panel session events";

class window_session_events : public session_events
{
  public:
    explicit window_session_events(callback told) : tell(std::move(told))
    {
        // Manual-reset and unsignalled; run sets it once the window exists or could not be made.
        ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        worker = std::thread([this] { run(); });
        // After 5000 ms the constructor goes on even if run has not yet set the event.
        WaitForSingleObject(ready, 5000);
    }

    ~window_session_events() override
    {
        if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
        if (worker.joinable()) worker.join();
        if (ready != nullptr) CloseHandle(ready);
    }

  private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Userdata stays null until run stores this pointer, so messages sent during
        // CreateWindowExW fall through to the defaults below.
        auto* self = reinterpret_cast<window_session_events*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self != nullptr)
        {
            if (message == WM_WTSSESSION_CHANGE && wParam == WTS_SESSION_LOCK) self->tell(locked);
            if (message == WM_WTSSESSION_CHANGE && wParam == WTS_SESSION_UNLOCK) self->tell(unlocked);
            if (message == WM_POWERBROADCAST && wParam == PBT_APMSUSPEND) self->tell(sleeping);
            if (message == WM_POWERBROADCAST &&
                (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND))
                self->tell(woken);
            // Every power broadcast is answered TRUE, including kinds not reported.
            if (message == WM_POWERBROADCAST) return TRUE;
        }
        if (message == WM_CLOSE)
        {
            WTSUnRegisterSessionNotification(hwnd);
            DestroyWindow(hwnd);
            return 0;
        }
        if (message == WM_DESTROY)
        {
            // Makes GetMessageW return 0, ending run's loop so the destructor's join can return.
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void run()
    {
        juce::Thread::setCurrentThreadName("session-events");
        WNDCLASSW wc{};
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = window_class;
        RegisterClassW(&wc);
        // Top-level and never shown: power broadcasts do not reach message-only windows.
        window = CreateWindowExW(0, window_class, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                                 nullptr);
        if (window != nullptr)
        {
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION);
        }
        // Set on failure too, so the constructor does not wait the full five seconds.
        SetEvent(ready);
        if (window == nullptr) return;
        MSG msg;
        // GetMessageW returns 0 after WM_QUIT and -1 on error; both end the loop.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
    }

    callback tell;
    HANDLE ready = nullptr;
    HWND window = nullptr;
    std::thread worker;
};
} // namespace

std::unique_ptr<session_events> session_events::start(callback told)
{
    return std::make_unique<window_session_events>(std::move(told));
}
} // namespace platform
