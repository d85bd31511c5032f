#pragma once
#include "control/profile.h"
#include "device/ui_para.h"
#include "platform/listener_list.h"
#include <algorithm>
#include <array>
#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

// What the panel is, as every control outside the window sees it.
struct panel_state
{
    bool connected = false;
    juce::String model;   // the connected model, empty while none
    int battery = 0;      // a connected wireless unit's level 1-6, else 0
    juce::String library; // the device library in use
    juce::String problem; // why no device can come, as the library told; empty when none
    ui_para record = ui_para::initial();
    std::array<bool, 4> muted{};
    bool board = false;       // the sound board's hotkeys
    juce::String playing;     // the pad whose sound plays; empty when none
    juce::String preset;      // the library preset last sent to the device; empty when none
    juce::String profile;     // the profile the panel is set to exactly; empty when none
    juce::String obs = "off"; // "off", "connected", or why OBS is not

    // A device is connected and one of its channels is muted.
    bool any_muted() const { return connected && std::find(muted.begin(), muted.end(), true) != muted.end(); }

    bool operator==(const panel_state& other) const;
    bool operator!=(const panel_state& other) const { return !(*this == other); }
};

// What can be offered to choose from: the library's presets and the sound board's pads.
struct panel_lists
{
    juce::StringArray presets;
    int preset = -1; // the entry chosen, from 0
    juce::StringArray pads;
    juce::StringArray profiles; // in their order

    bool operator==(const panel_lists& other) const;
    bool operator!=(const panel_lists& other) const { return !(*this == other); }
};

// The one road from outside the window (the command line, the remote page, action keys) to the
// panel's engines. Each call is one step a user could take, on the message thread; listeners
// hear of every change, whoever made it.
class panel_control
{
  public:
    struct listener
    {
        virtual ~listener() = default;
        virtual void state_changed() {}
        virtual void lists_changed() {}
    };

    virtual ~panel_control() = default;
    void add_listener(listener* l) { listeners.add(l); }
    void remove_listener(listener* l) { listeners.remove(l); }

    virtual panel_state state() const = 0;
    virtual panel_lists lists() const = 0;

    // Bytes (index, value) of the record in one change; a level acts as moving its slider.
    // Returns the bytes that changed.
    virtual std::vector<int> set_fields(const std::vector<std::pair<int, int>>& fields) = 0;
    // Effect mode 0-5; the current one changes nothing.
    virtual void set_mode(int mode) = 0;
    // Channel 1-4 muted, or its level restored.
    virtual void set_mute(int channel, bool on) = 0;
    // Library entry INDEX (from 0) to the device; false when there is none.
    virtual bool apply_preset(int index) = 0;
    // The pad named NAME, as a press of it; false when there is none.
    virtual bool play(const juce::String& name) = 0;
    virtual void stop_sounds() = 0;
    // The sound board's hotkeys on or off, as its switch.
    virtual void set_board(bool on) = 0;
    // The profile NAME applied; false when there is none. MISSINGPRESET names a preset it names
    // that the library no longer has (the rest was applied).
    virtual bool apply_profile(const juce::String& name, juce::String& missingPreset) = 0;
    // The panel's settings now saved as profile NAME (replacing one of that name); false when
    // the name is not one a profile can have or the file could not be written.
    virtual bool save_profile(const juce::String& name) = 0;
    virtual bool delete_profile(const juce::String& name) = 0;
    // The settings now as an unnamed profile, and such a profile applied as a named one is.
    virtual profile settings_now() const = 0;
    virtual void apply_settings(const profile& settings) = 0;
    // The profile last applied (empty when none was), for stepping through them.
    virtual juce::String last_profile() const = 0;
    // What the link to OBS is (the state's "obs"), as the link tells it.
    virtual void set_obs_status(const juce::String& status) = 0;

  protected:
    void tell_state_changed()
    {
        listeners.call([](listener& l) { l.state_changed(); });
    }
    void tell_lists_changed()
    {
        listeners.call([](listener& l) { l.lists_changed(); });
    }

  private:
    listener_list<listener> listeners;
};
