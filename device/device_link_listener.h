#pragma once
#include <juce_events/juce_events.h>

// What the device link component tells the main page: direct calls, plus the posted command
// words "hard_have_new_para", "hard_have_new_connect" and "hard_have_battery_para" (level "1"-"6").
class device_link_listener : public juce::MessageListener
{
  public:
    virtual void on_device_connecting() = 0;
    virtual void on_device_connected() = 0;
    virtual void on_device_lost() = 0;
};
