#pragma once
#include "device/ui_para.h"
#include <array>
#include <juce_core/juce_core.h>

// A named set-up: what a user sets on the device and around it. Each part may be left out (a
// profile written by hand may hold only a mode); what is left out stays as it is when applied.
struct profile
{
    static constexpr int unset = -1;

    juce::String name;
    // The record's user-settable bytes, by byte index; unset for the device's own and for bytes
    // the profile leaves alone.
    std::array<int, ui_para::size> fields;
    // Channels 1-4: the level a mute restores while the channel is muted, unset when it is not
    // muted. Only for channels whose level the profile sets.
    std::array<int, 4> muteRestore;
    juce::String preset;     // the library entry by name; empty: none
    int board = unset;       // the sound board's hotkeys 0 or 1
    int boardVolume = unset; // the sound board's volume 0-1000

    profile()
    {
        fields.fill(unset);
        muteRestore.fill(unset);
    }
    bool operator==(const profile& other) const;
    bool operator!=(const profile& other) const { return !(*this == other); }

    // Its element, <profile name="...">, and back. Null with ERROR set when the element is not a
    // whole, valid profile (unknown or out-of-range values are refused, not clamped).
    std::unique_ptr<juce::XmlElement> to_xml() const;
    static std::unique_ptr<profile> from_xml(const juce::XmlElement& element, juce::String& error);
};

// The longest profile name taken, in characters.
constexpr int max_profile_name = 100;
// A name a profile may have: not empty, not too long, no control characters, not only spaces.
bool valid_profile_name(const juce::String& name);
