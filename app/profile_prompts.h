#pragma once
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// The questions and words about profiles the tray and the Profiles window share.
namespace profile_prompts
{
// Asks for a profile's name (INITIAL shown first: a rename); DONE hears a valid name once OK is
// pressed. A name a profile cannot have is said so, and nothing is done.
void ask_name(std::function<void(const juce::String&)> done, const juce::String& initial = {});
// PROFILE was applied without the preset PRESET, which the library no longer has.
juce::String missing_preset_text(const juce::String& profile, const juce::String& preset);
} // namespace profile_prompts
