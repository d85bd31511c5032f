#pragma once
#include "control/panel_control.h"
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
                       private enum_panel::listener
{
  public:
    engine_control(sound_controls& sound, preset_library& library, enum_panel& board);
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

  private:
    void device_event_happened(const device_event& event) override;
    void sound_controls_changed() override { check_state(); }
    void library_changed() override { check_lists(); }
    void board_switched() override { check_state(); }
    void pads_changed() override { check_lists(); }
    void action_key_pressed(const juce::StringArray& commandLine) override;
    void check_state();
    void check_lists();

    sound_controls& sound;
    device_link& link;
    preset_library& library;
    enum_panel& board;
    panel_state lastState;
    panel_lists lastLists;
};
