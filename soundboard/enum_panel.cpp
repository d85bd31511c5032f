#include "soundboard/enum_panel.h"
#include "device/my_message.h"
#include "platform/data_folder.h"
#include "platform/keyboard_hook.h"
#include "platform/program_folder.h"
#include "platform/program_settings.h"
#include "platform/registry.h"
#include "soundboard/hotkey_dialog.h"
#include "soundboard/sound_button.h"

namespace
{
// Read on the message thread; cleared when the engine goes, so a late key reaches nothing.
enum_panel* theEngine = nullptr;

// On the hook's thread: the key goes to the message thread and the hook returns at once (the
// event always goes on: the hook only watches).
void hook_procedure(int hookCode, const platform::key_event& event)
{
    if (hookCode < 0) return;
    juce::MessageManager::callAsync(
        [event]
        {
            if (theEngine != nullptr)
                theEngine->handle_key(event.message, event.virtual_key, event.alt, event.ctrl, event.shift);
        });
}
} // namespace

// Tells the engine when it comes on screen or leaves it (its own or a parent's visibility, or
// its window coming and going).
struct enum_panel::showing_watcher : juce::ComponentMovementWatcher
{
    explicit showing_watcher(enum_panel& e) : juce::ComponentMovementWatcher(&e), engine(e) {}
    void componentMovedOrResized(bool, bool) override {}
    void componentPeerChanged() override { engine.keep_output_while_in_use(); }
    void componentVisibilityChanged() override { engine.keep_output_while_in_use(); }
    enum_panel& engine;
};

enum_panel::enum_panel(bool hotkeysOn) : enabled(hotkeysOn)
{
    theEngine = this;
    hotkeys.load();
    desktopKeys.update(hotkeys);
    reload_sounds();
    platform::set_registry_dword("HKEY_CURRENT_USER\\Control Panel\\Desktop\\LowLevelHooksTimeout", 5000);
    hook = platform::set_keyboard_hook(hook_procedure);
    if (hook == nullptr) juce::Logger::outputDebugString("hook fail"); // it adds the line feed
    mp3.bind();
    // Once the program has started (its window and the recorder's audio device first): opening
    // the player's output beside a sound server client still being made is not safe.
    juce::MessageManager::callAsync(
        [self = juce::Component::SafePointer<enum_panel>(this)]
        {
            if (self != nullptr) self->keep_output_while_in_use();
        });
    showing = std::make_unique<showing_watcher>(*this);
}

enum_panel::~enum_panel()
{
    playWatch.stopTimer();
    showing.reset();
    if (theEngine == this) theEngine = nullptr;
    platform::unhook_keyboard(hook);
    mp3.stop();
    mp3.unbind();
    hotkeys.clear();
}

void enum_panel::keep_output_while_in_use()
{
    if (in_use() == outputKept) return;
    outputKept = !outputKept;
    mp3.keep_open(outputKept);
}

juce::File enum_panel::sound_folder()
{
    return platform::data_file("\\sound\\");
}

juce::File enum_panel::sound_file(const juce::String& name)
{
    // A sound the program folder ships stays playable beside the user's own.
    const auto sub = "\\sound\\" + name + ".mp3";
    const auto own = platform::data_file(sub), shipped = platform::program_file(sub);
    return own.existsAsFile() || !shipped.existsAsFile() ? own : shipped;
}

juce::String enum_panel::sound_name(const juce::File& file)
{
    // The text before the last full stop of the file name, or all of it.
    const auto fileName = file.getFileName();
    return fileName.containsChar('.') ? fileName.upToLastOccurrenceOf(".", false, false) : fileName;
}

void enum_panel::play_sound(const juce::String& name)
{
    if (hotkeys.pad_toggles(name) && name == playingPad && mp3.is_playing())
    {
        stop_sounds();
        return;
    }
    mp3.play(sound_file(name).getFullPathName(), hotkey::player_level(volumeLevel, hotkeys.pad_volume(name)));
    set_playing(name);
}

void enum_panel::stop_sounds()
{
    mp3.stop();
    set_playing({});
}

void enum_panel::set_playing(const juce::String& name)
{
    playStarted = juce::Time::getMillisecondCounter();
    // A player that cannot say whether it plays: the pad counts as playing until a stop.
    if (name.isNotEmpty() && mp3.IsPlaying != nullptr)
    {
        playWatch.tick = [this]
        {
            // The player may take a moment to start: only a silence after that is an end.
            if (mp3.is_playing() || juce::Time::getMillisecondCounter() - playStarted < 300) return;
            set_playing({});
        };
        playWatch.startTimer(100);
    }
    else
        playWatch.stopTimer();
    if (name == playingPad) return;
    playingPad = name;
    listeners.call([](listener& l) { l.playing_changed(); });
}

void enum_panel::set_pad_toggles(const juce::String& name, bool on)
{
    hotkeys.set_pad_toggles(name, on);
    hotkeys.save();
}

void enum_panel::set_pad_volume(const juce::String& name, int percent)
{
    hotkeys.set_pad_volume(name, percent);
    hotkeys.save();
}

bool enum_panel::play_pad(const juce::String& name)
{
    for (auto* pad : pads)
        if (pad->name == name)
        {
            play_sound(name);
            return true;
        }
    return false;
}

void enum_panel::play_file(const juce::String& path)
{
    mp3.play(path, hotkey::player_level(volumeLevel));
    set_playing({});
}

void enum_panel::set_volume(int volume)
{
    volumeLevel = volume;
    mp3.set_level(hotkey::player_level(volume));
}

void enum_panel::choose_volume(int volume)
{
    volume = juce::jlimit(0, 1000, volume);
    if (volume == volumeLevel) return;
    set_volume(volume);
    platform::write_sset("texiaoVol", juce::String(volume));
    listeners.call([](listener& l) { l.volume_changed(); });
}

juce::Rectangle<int> enum_panel::pad_bounds(int index)
{
    return {(index % 3) * 107 + 15, (index / 3) * 54 + 20, 92, 34};
}

int enum_panel::height_for(int count)
{
    return ((count + 3) / 3) * 54 + 20;
}

void enum_panel::reload_sounds()
{
    removeAllChildren();
    pads.clear();
    const auto files = sound_folder().findChildFiles(juce::File::findFiles, true, "*");
    for (int i = 0; i < files.size(); ++i)
    {
        const auto name = sound_name(files[i]);
        auto* pad = pads.add(std::make_unique<sound_button>(files[i], name, hotkeys.first_code_of(name)));
        pad->setBounds(pad_bounds(i));
        addAndMakeVisible(pad);
    }
    setSize(345, height_for(files.size()));
    listeners.call([](listener& l) { l.pads_changed(); });
}

bool enum_panel::hotkeys_setting()
{
    return platform::read_sset("texiaofast", 0) != 0;
}

void enum_panel::set_enabled(bool on)
{
    enabled = on;
    platform::write_sset("texiaofast", on ? "1" : "0");
    keep_output_while_in_use();
    listeners.call([](listener& l) { l.board_switched(); });
}

void enum_panel::refresh_pads()
{
    for (auto* pad : pads)
    {
        pad->code = hotkeys.first_code_of(pad->name);
        pad->relabel();
    }
}

void enum_panel::update_table(int operation, const juce::String& name, int code)
{
    if (operation == 1)
        hotkeys.set(code, name);
    else if (operation == 2)
        hotkeys.remove(code);
    hotkeys.save();
    desktopKeys.update(hotkeys);
    keep_output_while_in_use();
}

void enum_panel::set_action_key(const juce::String& command, int code)
{
    const auto before = hotkeys.all_actions(); // a copy: removing changes the map
    for (const auto& [bound, what] : before)
        if (what == command) hotkeys.remove_action(bound);
    if (code != 0) hotkeys.set_action(code, command);
    hotkeys.save();
    desktopKeys.update(hotkeys);
}

void enum_panel::handle_key(int message, int virtualKey, bool altHeld, bool ctrlHeld, bool shiftHeld)
{
    // System key-downs (Alt without Ctrl) and key-ups never match.
    if (message != platform::wm_keydown) return;
    const int code = hotkey::make(virtualKey, altHeld, ctrlHeld, shiftHeld);
    // A key the desktop holds comes from the desktop: never twice for one press.
    if (desktopKeys.holds(code)) return;
    handle_code(code);
}

void enum_panel::handle_code(int code)
{
    // Actions work with the board's hotkeys off too: one of them may be the switch itself. A key
    // pressed to be captured is not a command.
    if (const auto action = hotkeys.action_of(code); action.isNotEmpty())
    {
        if (!HotKeyDialog::capturing())
        {
            const auto commandLine = juce::StringArray::fromTokens(action, false);
            listeners.call([&commandLine](listener& l) { l.action_key_pressed(commandLine); });
        }
        return;
    }
    if (enabled && hotkeys.contains(code)) play_sound(hotkeys.name_of(code));
}

void enum_panel::handleMessage(const juce::Message& message)
{
    const auto* m = dynamic_cast<const my_message*>(&message);
    if (m == nullptr) return;
    if (m->command == "play")
        play_sound(m->argument);
    else if (m->command == "refresh buttons")
        refresh_pads();
    else if (m->command == "reload all sounds")
        reload_sounds();
    else if (m->command == "play_path")
        play_file(m->argument);
    else if (m->command == "stop_play")
        stop_sounds();
}
