#pragma once
#include "presets/preset_library.h"
#include "skin/image_looks.h"
#include "skin/skin_controls.h"
#include <atomic>
#include <juce_gui_basics/juce_gui_basics.h>

// The effect library page: a selector of the online presets that applies the chosen one at
// once, the refresh button that downloads the online list on this page's own thread, the save
// button, and two on/off pairs on the device record. (A Component is already a MouseListener.)
class tavri_zdy_set : public juce::Component,
                      public juce::ComboBox::Listener,
                      public juce::Button::Listener,
                      public juce::Thread,
                      private preset_library::listener
{
  public:
    explicit tavri_zdy_set(preset_library& library);
    ~tavri_zdy_set() override;

    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    // The download of the online list.
    void run() override;

    // Sends selector entry INDEX (from 0) to the device and shows it chosen; false when there is
    // no such entry.
    bool apply_entry(int index) { return library.apply_entry(index); }
    // The entry the selector shows chosen (from 0), or -1.
    int selected_entry() const { return presetSelector.getSelectedId() - 1; }

    // Shows the record of the device link; does nothing while there is none.
    void sync_switches();
    // The device-dependent controls: refresh, save and the selector.
    void set_controls_enabled(bool enabled);

    // For tests.
    juce::ComboBox& selector() { return presetSelector; }
    juce::Button& refresh_button() { return refreshButton; }
    juce::Button& save_button() { return saveButton; }
    skin_toggle& switch_a_on() { return switchAOn; }
    skin_toggle& switch_a_off() { return switchAOff; }
    skin_toggle& switch_b_on() { return switchBOn; }
    skin_toggle& switch_b_off() { return switchBOff; }
    const preset_list& presets() const { return library.presets(); }
    const preset_list& selector_presets() const { return library.entries(); }
    const effect_preset& current() const { return library.current(); }
    bool downloading() const { return downloadingFlag; }

  private:
    // Shows the library's entries and the one chosen.
    void library_changed() override;

    preset_library& library;
    int shownGeneration = -1; // the library's list the selector's items show
    combox_look_blue selectorLook;
    skin_push refreshButton{"refresh\\"}, saveButton{"saveSelf\\"};
    juce::ComboBox presetSelector;
    skin_toggle switchAOn{"on\\"}, switchAOff{"off\\"}, switchBOn{"on\\"}, switchBOff{"off\\"};

    std::atomic<bool> downloadingFlag{false};
};
