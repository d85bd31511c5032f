/*
 * Turns the OBS link's events into profile changes: a scene switch applies its scene rule's
 * profile, an output event the profile of the first rule naming that event, and the link's status
 * is passed to the panel at construction and on each change.
 */
#include "control/obs_switch.h"

obs_switch::obs_switch(obs_link& obsLink, panel_control& panelControl, const profile_store& store)
    : link(obsLink), control(panelControl), profiles(store)
{
    link.add_listener(this);
    control.set_obs_status(link.status());
}

obs_switch::~obs_switch()
{
    link.remove_listener(this);
}

// Event rules are skipped; an exact match returns at once, otherwise the first "*" rule stands.
// Rules "*"→A then "Live"→B give B for "Live" and A for "Intro".
juce::String obs_switch::profile_for_scene(const std::vector<obs_rule>& rules, const juce::String& scene)
{
    juce::String otherwise;
    for (const auto& r : rules)
    {
        if (r.event.isNotEmpty()) continue;
        if (r.scene == scene) return r.profile;
        if (r.scene == "*" && otherwise.isEmpty()) otherwise = r.profile;
    }
    return otherwise;
}

void obs_switch::obs_status_changed()
{
    control.set_obs_status(link.status());
}

void obs_switch::obs_scene_switched(const juce::String& scene)
{
    apply(profile_for_scene(profiles.obs_rules(), scene));
}

void obs_switch::obs_output_event(const juce::String& event)
{
    for (const auto& r : profiles.obs_rules())
        if (r.event == event)
        {
            apply(r.profile);
            return;
        }
}

void obs_switch::apply(const juce::String& name)
{
    // A rule for a profile since deleted, or with no device there, changes nothing.
    if (name.isEmpty() || !control.state().connected) return;
    juce::String missingPreset;
    control.apply_profile(name, missingPreset);
}
