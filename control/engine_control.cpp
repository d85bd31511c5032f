/*
 * Builds the panel's whole visible state and its lists from the device link, sound controls,
 * effect library, sound board and profile store. It reports a change only when a fresh snapshot
 * differs from the last one kept. Every listener callback from those engines ends in check_state
 * or check_lists, and commands delegate to an engine. While a profile applies, a flag silences the
 * checks until all its steps are done, then one comparison tells the result.
 */
#include "control/engine_control.h"
#include "control/panel_commands.h"
#include "device/connected_model.h"
#include "platform/diagnostics.h"
#include "platform/program_folder.h"
#include "platform/program_settings.h"
#include "soundboard/sound_button.h"

// Every field takes part, so a difference in any one, even only the battery or the OBS status,
// counts as a change to tell.
bool panel_state::operator==(const panel_state& o) const
{
    return connected == o.connected && model == o.model && battery == o.battery && library == o.library &&
           problem == o.problem && record == o.record && muted == o.muted && board == o.board &&
           playing == o.playing && preset == o.preset && profile == o.profile && obs == o.obs;
}

bool panel_lists::operator==(const panel_lists& o) const
{
    return presets == o.presets && preset == o.preset && pads == o.pads && profiles == o.profiles;
}

engine_control::engine_control(sound_controls& soundControls, preset_library& presets, enum_panel& soundBoard,
                               profile_store& profileStore)
    : sound(soundControls), link(soundControls.device()), library(presets), board(soundBoard),
      profiles(profileStore), profileEngine(soundControls, presets, soundBoard)
{
    // Snapshots are taken before listening starts, so the first engine event is compared with the
    // real starting state, not an empty one.
    lastState = state();
    lastLists = lists();
    link.add_listener(this);
    sound.add_listener(this);
    library.add_listener(this);
    board.add_listener(this);
    profiles.add_listener(this);
}

engine_control::~engine_control()
{
    // Unhooked from every engine before the members go, so no engine calls back into this object
    // after it is destroyed.
    profiles.remove_listener(this);
    board.remove_listener(this);
    library.remove_listener(this);
    sound.remove_listener(this);
    link.remove_listener(this);
}

panel_state engine_control::state() const
{
    panel_state s;
    s.connected = link.is_connected();
    if (s.connected) s.model = connected_model();
    // The battery is read only for one kind of connected model; otherwise it keeps its default.
    if (s.connected && connected_model_kind() == 2) s.battery = battery_level(link.record().batteryVoltage);
    s.library = link.library().in_use();
    s.problem = link.problem();
    s.record = link.record();
    for (int c = 1; c <= 4; ++c)
        s.muted[(size_t)c - 1] = sound.muted(c);
    s.board = board.enabled;
    // The first stored profile that matches the current settings names the state; when none
    // matches, the name keeps its default.
    for (const auto& p : profiles.all())
        if (profileEngine.matches(p))
        {
            s.profile = p.name;
            break;
        }
    s.obs = obsStatus;
    s.preset = library.sent_name();
    s.playing = board.playing_pad();
    return s;
}

panel_lists engine_control::lists() const
{
    panel_lists l;
    const auto& entries = library.entries();
    for (int i = 0; i < entries.count(); ++i)
        l.presets.add(entries.name(i));
    l.preset = library.selected_entry();
    for (int i = 0; i < board.pad_count(); ++i)
        l.pads.add(board.pad(i).name);
    l.profiles = profiles.names();
    return l;
}

void engine_control::check_state()
{
    // While a profile applies, the many events its steps cause are ignored; applied compares once
    // afterwards.
    if (applying) return;
    auto now = state();
    // An unchanged snapshot tells nobody, so repeated engine events for the same visible state
    // cost no listener calls.
    if (now == lastState) return;
    lastState = std::move(now);
    tell_state_changed();
}

void engine_control::check_lists()
{
    if (applying) return;
    auto now = lists();
    if (now == lastLists) return;
    lastLists = std::move(now);
    tell_lists_changed();
}

void engine_control::device_event_happened(const device_event&)
{
    check_state();
}

std::vector<int> engine_control::set_fields(const std::vector<std::pair<int, int>>& fields)
{
    return sound.set_fields(fields);
}

void engine_control::set_mode(int mode)
{
    link.choose_mode(mode);
}

void engine_control::set_mute(int channel, bool on)
{
    // Read before the change to detect a real toggle; a channel outside 1 to 4 counts as unmuted.
    const bool before = channel >= 1 && channel <= 4 && sound.muted(channel);
    sound.set_mute(channel, on);
    // The microphone muted or released from outside the window (a key, a deck, a command): a cue
    // the user hears without looking, one for each, where set.ini asks for it.
    if (channel == 1 && sound.muted(1) != before && platform::read_sset("muteCue", 0) == 1)
        board.play_file(platform::program_file(sound.muted(1) ? "\\cues\\muted.mp3" : "\\cues\\unmuted.mp3")
                            .getFullPathName());
}

bool engine_control::apply_preset(int index)
{
    return library.apply_entry(index);
}

bool engine_control::play(const juce::String& name)
{
    return board.play_pad(name);
}

void engine_control::stop_sounds()
{
    board.stop_sounds();
}

void engine_control::set_board(bool on)
{
    board.set_enabled(on);
}

bool engine_control::apply_profile(const juce::String& name, juce::String& missingPreset)
{
    const auto* p = profiles.find(name);
    if (p == nullptr) return false;
    const auto chosen = *p; // applying tells listeners, who may change the store
    lastProfile = chosen.name;
    missingPreset = applied(chosen).missingPreset;
    return true;
}

void engine_control::apply_settings(const profile& settings)
{
    applied(settings);
}

profile_engine::outcome engine_control::applied(const profile& settings)
{
    applying = true;
    const auto done = profileEngine.apply(settings);
    // Cleared before the checks; otherwise check_state and check_lists would return at once and
    // the profile's change would never be told.
    applying = false;
    check_state();
    check_lists();
    return done;
}

bool engine_control::save_profile(const juce::String& name)
{
    if (!valid_profile_name(name)) return false;
    const auto now = profileEngine.capture(name);
    // Saving settings identical to the stored profile of that name succeeds without writing, and
    // lastProfile stays as it was.
    if (const auto* same = profiles.find(name); same != nullptr && *same == now) return true;
    if (!profiles.put(now)) return false;
    lastProfile = name;
    return true;
}

bool engine_control::delete_profile(const juce::String& name)
{
    return profiles.remove(name);
}

void engine_control::action_key_pressed(const juce::StringArray& commandLine)
{
    // Runs the bound command line like any other command, and logs its answer text instead of
    // showing it.
    const auto answer = run_panel_command(panel_command::parse(commandLine), *this);
    diagnostics::log("action %s: %s", commandLine.joinIntoString(" ").toRawUTF8(), answer.text.toRawUTF8());
}
