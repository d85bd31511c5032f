#pragma once
#include "control/command_channel.h"
#include "control/panel_control.h"
#include <condition_variable>
#include <mutex>

// The --status --json text as it changes, for the callers that watch it: made on the message
// thread at each change of the panel's state, waited for on the callers' threads.
class status_feed : public command_channel::watch_source, private panel_control::listener
{
  public:
    explicit status_feed(panel_control& control);
    ~status_feed() override;

    std::uint64_t version() const override;
    bool wait_newer(std::uint64_t& version, juce::String& text, int timeoutMs) override;
    // Every waiter returns false from now on: the program ends.
    void close();

  private:
    void state_changed() override;

    panel_control& control;
    mutable std::mutex lock;
    std::condition_variable changed;
    juce::String text;
    std::uint64_t current = 0;
    bool closed = false;
};
