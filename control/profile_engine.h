#pragma once
#include "control/profile.h"
#include "device/sound_controls.h"
#include "presets/preset_library.h"
#include "soundboard/enum_panel.h"

// Profiles against the engines: what the panel is set to now as a profile, whether a profile is
// what the panel is set to, and applying one.
class profile_engine
{
  public:
    profile_engine(sound_controls& sound, preset_library& library, enum_panel& board);

    // The panel now as a profile named NAME: every user-settable byte of the record with the
    // mutes, the preset last sent (if any) and the sound board.
    profile capture(const juce::String& name) const;
    // The device and the panel are as P sets them.
    bool matches(const profile& p) const;

    struct outcome
    {
        juce::String missingPreset; // named by the profile, not in the library
    };
    // One change transaction for the record (none when nothing differs; none without a device),
    // then the preset's block when it differs from the one last sent, then the sound board.
    outcome apply(const profile& p);

  private:
    sound_controls& sound;
    preset_library& library;
    enum_panel& board;
};
