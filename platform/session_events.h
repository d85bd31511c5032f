#pragma once
#include <functional>
#include <memory>

namespace platform
{
// The computer going to sleep and waking, and this user's session locked and unlocked, told on
// a thread of its own ("session-events") that sleeps until the system has news, for as long as
// the watcher lives.
class session_events
{
  public:
    enum kind
    {
        locked,
        unlocked,
        sleeping,
        woken
    };
    using callback = std::function<void(kind)>;

    // Null where the system offers none of it (no system bus).
    static std::unique_ptr<session_events> start(callback told);
    virtual ~session_events() = default;
};
} // namespace platform
