#pragma once
#include "control/panel_control.h"
#include "control/profile_engine.h"
#include "control/profile_store.h"
#include "device/sound_controls.h"
#include "presets/preset_library.h"
#include "soundboard/enum_panel.h"

// The panel's control over its engines: the device link with the sound controls, the effect
// library and the sound board. It hears every change they make, whoever asked, and tells its
// listeners once for each change of what they see; keys bound to command lines run here.
class engine_control : public panel_control,
                       private device_link::listener,
                       private sound_controls::listener,
                       private preset_library::listener,
                       private enum_panel::listener,
                       private profile_store::listener
{
  public:
    engine_control(sound_controls& sound, preset_library& library, enum_panel& board,
                   profile_store& profiles);
    ~engine_control() override;

    panel_state state() const override;
    panel_lists lists() const override;
    std::vector<int> set_fields(const std::vector<std::pair<int, int>>& fields) override;
    void set_mode(int mode) override;
    void set_mute(int channel, bool on) override;
    bool apply_preset(int index) override;
    bool play(const juce::String& name) override;
    void stop_sounds() override;
    void set_board(bool on) override;
    bool apply_profile(const juce::String& name, juce::String& missingPreset) override;
    bool save_profile(const juce::String& name) override;
    bool delete_profile(const juce::String& name) override;
    juce::String last_profile() const override { return lastProfile; }
    profile settings_now() const override { return profileEngine.capture({}); }
    void apply_settings(const profile& settings) override;
    void set_obs_status(const juce::String& status) override
    {
        obsStatus = status;
        check_state();
    }

  private:
    void device_event_happened(const device_event& event) override;
    void sound_controls_changed() override { check_state(); }
    void library_changed() override
    {
        check_lists();
        check_state(); // the preset sent is in the state
    }
    void board_switched() override { check_state(); }
    void pads_changed() override { check_lists(); }
    void volume_changed() override { check_state(); }
    void playing_changed() override { check_state(); }
    void profiles_changed() override
    {
        check_lists();
        check_state();
    }
    void action_key_pressed(const juce::StringArray& commandLine) override;
    void check_state();
    void check_lists();
    // Its steps told to the listeners as one change.
    profile_engine::outcome applied(const profile& settings);

    sound_controls& sound;
    device_link& link;
    preset_library& library;
    enum_panel& board;
    profile_store& profiles;
    profile_engine profileEngine;
    juce::String lastProfile;
    juce::String obsStatus = "off";
    bool applying = false; // a profile's steps are told as one change
    panel_state lastState;
    panel_lists lastLists;
};
