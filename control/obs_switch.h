#pragma once
#include "control/obs_link.h"
#include "control/panel_control.h"
#include "control/profile_store.h"

// OBS switching profiles: the program scene's rule (or the one for any other scene) and the
// rules for streaming and recording starting and stopping, as the profiles file keeps them.
// The link's state goes into the panel's.
class obs_switch : private obs_link::listener
{
  public:
    obs_switch(obs_link& link, panel_control& control, const profile_store& profiles);
    ~obs_switch() override;

    // The profile a rule names for SCENE (else the one for any other scene), empty when none.
    static juce::String profile_for_scene(const std::vector<obs_rule>& rules, const juce::String& scene);

  private:
    void obs_status_changed() override;
    void obs_scene_switched(const juce::String& scene) override;
    void obs_output_event(const juce::String& event) override;
    void apply(const juce::String& name);

    obs_link& link;
    panel_control& control;
    const profile_store& profiles;
};
