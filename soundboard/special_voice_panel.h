#pragma once
#include "skin/dialog_lookfeel.h"
#include "skin/image_looks.h"
#include "skin/skin_controls.h"
#include "soundboard/enum_panel.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The sound board page: hotkeys on or off, the sound-board volume, import of MP3 files, and
// the engine's grid of pads in a scrolling viewport.
class special_voice_panel : public juce::Component,
                            public juce::Button::Listener,
                            public juce::Slider::Listener,
                            private enum_panel::listener
{
  public:
    // Shows ENGINE's pads, which outlive the page.
    explicit special_voice_panel(enum_panel& engine);
    ~special_voice_panel() override;

    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    // Copies the files into "\sound\" (replacing same names) and rebuilds the grid when any.
    void import_files(const juce::Array<juce::File>& files);
    // The hotkeys switch, as its buttons set it: shown, used by the engine, kept in set.ini.
    void set_hotkeys_on(bool on) { soundEngine.set_enabled(on); }

    enum_panel& engine() { return soundEngine; }
    juce::Slider& volume_slider() { return volumeSlider; }
    juce::Label& volume_label() { return volumeLabel; }
    juce::Button& on_switch() { return onSwitch; }
    juce::Button& off_switch() { return offSwitch; }
    juce::TextButton& stop_button() { return stopButton; }

  private:
    void board_switched() override;
    void volume_changed() override;

    juce::Viewport padView;
    enum_panel& soundEngine;
    Linear_slider_look_v1 sliderLook;
    juce::Slider volumeSlider{"new slider"};
    bool volumeDragged = false;
    juce::Label volumeLabel;
    skin_toggle onSwitch{"on\\"}, offSwitch{"off\\"}, importButton{"import\\"};
    flat_look textLook;
    juce::TextButton stopButton, hotkeysButton;
};
