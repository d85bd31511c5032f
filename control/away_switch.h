#pragma once
#include "control/panel_control.h"
#include "platform/session_events.h"
#include <memory>

// Away from the computer: when the session locks or the computer sleeps, the profile chosen for
// it (set.ini "lockProfile", none by default) is applied; when the session is unlocked and the
// computer awake again, the settings from before come back, whatever they were.
class away_switch
{
  public:
    explicit away_switch(panel_control& control);

    // An event of the session, on the message thread.
    void happened(platform::session_events::kind what);

    // The profile for being away, empty when none.
    static juce::String chosen_profile();
    static void choose(const juce::String& name);

  private:
    panel_control& control;
    bool locked = false, asleep = false;
    std::unique_ptr<profile> before; // while away with the profile applied
};
