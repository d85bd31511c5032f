#pragma once
#include "platform/listener_list.h"
#include "soundboard/desktop_keys.h"
#include "soundboard/hotkey_table.h"
#include "soundboard/mp3_player.h"
#include <juce_gui_basics/juce_gui_basics.h>

class sound_button;

// The sound board's engine: the grid of pads, one per file of "\sound\", the hotkey table and
// its file, the global keyboard hook that plays a sound for a hotkey, and the MP3 player.
// Everything runs on the message thread but the hook procedure, which hands each key to it.
class enum_panel : public juce::Component, public juce::Button::Listener, public juce::MessageListener
{
  public:
    struct listener
    {
        virtual ~listener() = default;
        // The hotkeys' switch changed.
        virtual void board_switched() {}
        // The pads were made anew from the sound folder.
        virtual void pads_changed() {}
        // The volume was chosen from outside the board's slider.
        virtual void volume_changed() {}
        // A pad's sound started, or the one playing stopped or ended.
        virtual void playing_changed() {}
        // A key bound to a command line of the panel's own was pressed (not while capturing).
        virtual void action_key_pressed(const juce::StringArray& commandLine)
        {
            juce::ignoreUnused(commandLine);
        }
    };

    // HOTKEYSON: the hotkeys' switch, as hotkeys_setting() reads it for the program.
    explicit enum_panel(bool hotkeysOn = true);
    // The switch as set.ini keeps it ("texiaofast"), off when not set.
    static bool hotkeys_setting();
    ~enum_panel() override;

    void add_listener(listener* l) { listeners.add(l); }
    void remove_listener(listener* l) { listeners.remove(l); }
    // The hotkeys' switch, kept in set.ini; listeners are told.
    void set_enabled(bool on);

    // Plays the sound NAME from its beginning; a pad set to stop on a second press stops it
    // instead while it still plays.
    void play_sound(const juce::String& name);
    // Stops whatever plays.
    void stop_sounds();
    void set_pad_toggles(const juce::String& name, bool on);
    // The pad's own volume, 0-100 %, kept in the hotkey file.
    void set_pad_volume(const juce::String& name, int percent);
    // Plays the pad's sound named NAME; false when no pad has that name.
    bool play_pad(const juce::String& name);
    void play_file(const juce::String& path);
    // The volume 0-1000 while its slider moves; choose_volume keeps it in set.ini too and tells
    // the listeners.
    void set_volume(int volume);
    void choose_volume(int volume);
    int volume() const { return volumeLevel; }
    void reload_sounds();
    void refresh_pads();
    // Binds COMMAND to CODE in place of its key before (0: to no key); saves the file.
    void set_action_key(const juce::String& command, int code);
    // 1: table[code] = name; 2: removes code. Then saves the whole file.
    void update_table(int operation, const juce::String& name, int code);
    bool enabled = true;

    // The work for one key event from the keyboard hook, with the modifiers held when it came.
    void handle_key(int message, int virtualKey, bool altHeld, bool ctrlHeld, bool shiftHeld);
    // The work for a hotkey pressed, from the hook or the desktop.
    void handle_code(int code);

    void buttonClicked(juce::Button*) override {}
    void handleMessage(const juce::Message& message) override;

    // The grid's geometry: the bounds of pad I and the engine's height for COUNT pads.
    static juce::Rectangle<int> pad_bounds(int index);
    static int height_for(int count);
    // The sound name of a file: its name without the extension.
    static juce::String sound_name(const juce::File& file);
    static juce::File sound_folder();
    static juce::File sound_file(const juce::String& name);

    // For tests and the page.
    const hotkey_table& table() const { return hotkeys; }
    mp3_player& player() { return mp3; }
    int pad_count() const { return pads.size(); }
    sound_button& pad(int index) { return *pads[index]; }
    bool hook_installed() const { return hook != nullptr; }
    const desktop_keys& desktop() const { return desktopKeys; }
    // The pad whose sound plays, empty when none.
    const juce::String& playing_pad() const { return playingPad; }

    // While the sound board is in use (shown, or hotkeys on with any set) the player keeps its
    // output open, so a sound is heard at once; otherwise it gives the device back when idle.
    bool in_use() const { return isShowing() || (enabled && hotkeys.size() > 0); }
    // Tells the player when that changed: called when the board is shown or hidden, and when its
    // switch or its keys change.
    void keep_output_while_in_use();

  private:
    struct showing_watcher;
    std::unique_ptr<showing_watcher> showing;

    bool outputKept = false;
    int volumeLevel = 300;
    hotkey_table hotkeys;
    juce::OwnedArray<sound_button> pads;
    mp3_player mp3;
    juce::String playingPad; // the sound the last play started, until a stop or its end
    // Looks at the player only while a pad's sound plays, to tell when it ends by itself.
    struct play_watch : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    } playWatch;
    juce::uint32 playStarted = 0;
    void set_playing(const juce::String& name);
    void* hook = nullptr;
    desktop_keys desktopKeys{[this](int code) { handle_code(code); }};
    listener_list<listener> listeners;
};
