#pragma once
#include "device/sound_controls.h"
#include "skin/skin_controls.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The main page's row for wireless units: the receiver's pairing button and state, the head
// unit's switch, pairing button and state. Spans the main page and takes no clicks itself.
class wireless_section : public juce::Component, public juce::Button::Listener
{
  public:
    explicit wireless_section(sound_controls& model);
    ~wireless_section() override;

    void buttonClicked(juce::Button* button) override;
    void set_controls_enabled(bool enabled);
    // The head unit's switch and the states the record reports.
    void redraw();
    void show_states(const ui_para& record);
    // The receiver's link, as the device picture beside it shows it.
    void show_link(bool linked);
    void show_not_connected();
    // Pairing the receiver is for wired units only.
    void set_receiver_pairing(bool allowed) { mainPair.setEnabled(allowed); }

    skin_toggle& head_on() { return headOn; }
    skin_toggle& head_off() { return headOff; }
    skin_push& head_pair() { return headPair; }
    skin_push& receiver_pair() { return mainPair; }
    skin_picture& head_image() { return headState; }
    skin_picture& receiver_image() { return mainState; }

  private:
    sound_controls& model;
    skin_picture headState, mainState;
    skin_toggle headOn{"on\\"}, headOff{"off\\"};
    skin_push headPair{"pair\\"}, mainPair{"pair\\"};
};
