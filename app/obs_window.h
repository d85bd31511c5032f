#pragma once
#include "control/obs_link.h"
#include "control/profile_store.h"
#include "skin/dialog_lookfeel.h"
#include <juce_gui_basics/juce_gui_basics.h>

// OBS's link and its rules: on or off, host, port and password (saved in set.ini and used at
// once), what the link is, and for each of OBS's scenes, any other scene and the four output
// events the profile it switches to. A choice is saved at once.
class obs_panel : public juce::Component,
                  private juce::AsyncUpdater,
                  private obs_link::listener,
                  private profile_store::listener
{
  public:
    obs_panel(obs_link& link, profile_store& store);
    ~obs_panel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::ToggleButton& on_switch() { return onSwitch; }
    juce::TextEditor& host_field() { return host; }
    juce::TextEditor& port_field() { return port; }
    juce::TextEditor& password_field() { return password; }
    juce::TextButton& apply_button() { return applyButton; }
    juce::TextButton& close_button() { return closeButton; }
    juce::Label& status_label() { return status; }
    // A rule's row: its label (a scene, "Any other scene", an event) and its choice, item 1 none,
    // then the profiles in order.
    int rule_rows() const { return rows.size(); }
    juce::String rule_key(int row) const;
    juce::ComboBox& rule_choice(int row);

    // The text shown for a link state.
    static juce::String status_text(const juce::String& status);

  private:
    struct rule_row;
    void obs_status_changed() override;
    void obs_scenes_changed() override { fill_rules(); }
    // Later: the change may come from a choice whose box the new rows replace.
    void profiles_changed() override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override { fill_rules(); }
    void apply_settings();
    void fill_rules();
    void save_rules();

    obs_link& link;
    profile_store& store;
    flat_look buttonLook; // declared before the controls: it outlives them
    juce::ToggleButton onSwitch;
    juce::Label hostLabel, portLabel, passwordLabel, status, rulesLabel;
    juce::TextEditor host, port, password;
    juce::TextButton applyButton, closeButton;
    juce::Viewport viewport;
    juce::Component rulesArea;
    juce::OwnedArray<rule_row> rows;
};

// Its look, made before the window and ended after it.
struct obs_look
{
    flat_look windowLook;
};

// The window around it, titled "OBS"; one at a time.
class obs_window : private obs_look, public juce::DocumentWindow
{
  public:
    obs_window(obs_link& link, profile_store& store);
    ~obs_window() override { setLookAndFeel(nullptr); }
    void closeButtonPressed() override { exitModalState(0); }
    obs_panel& panel() { return *static_cast<obs_panel*>(getContentComponent()); }

    // Shows the window in the middle of the screen and runs it until it is closed.
    static void run(obs_link& link, profile_store& store);
};
