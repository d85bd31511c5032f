/*
 * Applies the chosen profile when the computer goes away (locked or asleep), and restores a
 * snapshot of the earlier settings when it comes back. happened tracks both flags so that only the
 * edges act, and before is held only while the away profile is applied.
 */
#include "control/away_switch.h"
#include "platform/program_settings.h"

away_switch::away_switch(panel_control& panelControl) : control(panelControl) {}

juce::String away_switch::chosen_profile()
{
    return platform::read_sset_text("lockProfile");
}

void away_switch::choose(const juce::String& name)
{
    platform::write_sset("lockProfile", name);
}

void away_switch::happened(platform::session_events::kind what)
{
    using events = platform::session_events;
    // Away is either flag. A lock while already asleep finds wasAway true and does nothing.
    const bool wasAway = locked || asleep;
    if (what == events::locked || what == events::unlocked) locked = what == events::locked;
    if (what == events::sleeping || what == events::woken) asleep = what == events::sleeping;
    const bool away = locked || asleep;
    if (away && !wasAway)
    {
        const auto name = chosen_profile();
        if (name.isEmpty() || !control.state().connected) return;
        auto now = std::make_unique<profile>(control.settings_now());
        juce::String missingPreset;
        // The snapshot is kept only when the profile was found and applied, so a missing profile
        // leaves nothing to restore.
        if (control.apply_profile(name, missingPreset)) before = std::move(now);
    }
    else if (!away && wasAway && before != nullptr)
    {
        // Back only while the same device is there to take it.
        if (control.state().connected) control.apply_settings(*before);
        before.reset();
    }
}
