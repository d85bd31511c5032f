/*
 * Keeps the latest status JSON text and a version counter under one mutex. Panel state changes
 * bump the version on the message thread. Callers on other threads block in wait_newer until the
 * version moves, the timeout passes or close is called. The destructor unregisters before closing.
 */
#include "control/status_feed.h"
#include "control/panel_commands.h"

status_feed::status_feed(panel_control& panelControl) : control(panelControl)
{
    text = status_json(control.state());
    control.add_listener(this);
}

status_feed::~status_feed()
{
    control.remove_listener(this);
    close();
}

void status_feed::state_changed()
{
    auto now = status_json(control.state());
    {
        std::lock_guard<std::mutex> held(lock);
        // An unchanged text keeps the version, so waiters wake only for a real change.
        if (now == text) return;
        text = std::move(now);
        ++current;
    }
    changed.notify_all();
}

std::uint64_t status_feed::version() const
{
    std::lock_guard<std::mutex> held(lock);
    return current;
}

bool status_feed::wait_newer(std::uint64_t& version, juce::String& newest, int timeoutMs)
{
    std::unique_lock<std::mutex> held(lock);
    changed.wait_for(held, std::chrono::milliseconds(timeoutMs),
                     [&] { return closed || current != version; });
    if (closed) return false;
    if (current != version)
    {
        version = current;
        newest = text;
    }
    return true;
}

void status_feed::close()
{
    {
        std::lock_guard<std::mutex> held(lock);
        closed = true;
    }
    changed.notify_all();
}
