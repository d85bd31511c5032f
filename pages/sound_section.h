#pragma once
#include "device/sound_controls.h"
#include "skin/image_looks.h"
#include "skin/skin_controls.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The main page's sound controls: four levels with their mutes, the three switches, ducking and
// noise reduction. A view of the sound controls' state: clicks go to it, redraw() shows it. It
// spans the main page (its controls sit where the page's picture has room for them) and takes
// no clicks itself.
class sound_section : public juce::Component,
                      public juce::Slider::Listener,
                      public juce::Button::Listener,
                      private sound_controls::listener
{
  public:
    explicit sound_section(sound_controls& model);
    ~sound_section() override;

    // Shows the record and the mutes, without notifications.
    void redraw();
    void set_controls_enabled(bool enabled);

    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;

    juce::Slider& volume_slider(int index) { return *volumes[(size_t)index].slider; }
    juce::Label& volume_label(int index) { return volumes[(size_t)index].label; }
    skin_toggle& mute(int index) { return *volumes[(size_t)index].mute; }
    skin_toggle& switch_on(int index) { return *switches[(size_t)index].on; }
    skin_toggle& switch_off(int index) { return *switches[(size_t)index].off; }
    skin_toggle& ducking_switch() { return duckingSwitch; }
    skin_toggle& ducking_level(int index) { return *duckingLevels[(size_t)index]; }
    skin_toggle& denoise_switch() { return denoiseSwitch; }
    skin_toggle& denoise_kind(int index) { return *denoiseKinds[(size_t)index]; }

  private:
    void sound_controls_changed() override { redraw(); }

    struct volume_channel
    {
        std::unique_ptr<juce::Slider> slider;
        juce::Label label;
        std::unique_ptr<skin_toggle> mute;
    };
    struct switch_pair
    {
        std::unique_ptr<skin_toggle> on, off;
    };

    sound_controls& model;
    std::array<Linear_slider_look, 4> sliderLooks;
    std::array<volume_channel, 4> volumes;
    std::array<switch_pair, 3> switches;
    skin_toggle duckingSwitch{"tog\\"}, denoiseSwitch{"tog\\"};
    std::array<std::unique_ptr<skin_toggle>, 3> duckingLevels;
    std::array<std::unique_ptr<skin_toggle>, 4> denoiseKinds;
};
