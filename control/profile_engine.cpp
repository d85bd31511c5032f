/*
 * Links profiles to the sound controls, the preset library and the sound board, all held by
 * reference. capture reads their present state, matches compares only the parts a profile sets,
 * and apply pushes those parts back. A captured mute takes the form from_xml demands, so a
 * captured profile can be read back.
 */
#include "control/profile_engine.h"
#include "device/connected_model.h"
#include "device/ui_para_fields.h"

profile_engine::profile_engine(sound_controls& soundControls, preset_library& presets, enum_panel& soundBoard)
    : sound(soundControls), library(presets), board(soundBoard)
{
}

profile profile_engine::capture(const juce::String& name) const
{
    profile p;
    p.name = name;
    const auto& record = sound.record();
    for (int i = 0; i < ui_para::size; ++i)
        if (ui_para_fields::at(i).writable) p.fields[(size_t)i] = record.bytes()[i];
    for (int c = 1; c <= 4; ++c)
        if (sound.muted(c))
        {
            // A muted channel is saved at level 0, with its remembered level as the restore
            // clamped to 0-8; a memory of 12 is saved as 8.
            p.fields[(size_t)sound_controls::level_index(c)] = 0;
            p.muteRestore[(size_t)c - 1] = juce::jlimit(0, 8, sound.memory(c));
        }
    p.preset = library.sent_name();
    p.board = board.enabled ? 1 : 0;
    p.boardVolume = board.volume();
    return p;
}

bool profile_engine::matches(const profile& p) const
{
    const auto& record = sound.record();
    for (int i = 0; i < ui_para::size; ++i)
        if (p.fields[(size_t)i] != profile::unset && p.fields[(size_t)i] != record.bytes()[i]) return false;
    for (int c = 1; c <= 4; ++c)
    {
        // Mutes count only for channels whose level the profile sets; for those, the mute state
        // and the clamped restore must both agree.
        if (p.fields[(size_t)sound_controls::level_index(c)] == profile::unset) continue;
        const int restore = p.muteRestore[(size_t)c - 1];
        if (sound.muted(c) != (restore != profile::unset)) return false;
        if (restore != profile::unset && juce::jlimit(0, 8, sound.memory(c)) != restore) return false;
    }
    if (p.preset.isNotEmpty() && p.preset != library.sent_name()) return false;
    if (p.board != profile::unset && p.board != (board.enabled ? 1 : 0)) return false;
    if (p.boardVolume != profile::unset && p.boardVolume != board.volume()) return false;
    return true;
}

profile_engine::outcome profile_engine::apply(const profile& p)
{
    outcome done;
    if (sound.device().is_connected())
    {
        sound.apply_setup(p.fields, p.muteRestore);
        // Wireless units have no effect library.
        if (p.preset.isNotEmpty() && connected_model_kind() != 2)
        {
            const int index = library.entry_named(p.preset);
            // A name missing from the library is reported in the outcome instead of failing, and
            // the entry last sent is not sent again.
            if (index < 0)
                done.missingPreset = p.preset;
            else if (library.sent_name() != p.preset)
                library.apply_entry(index);
        }
    }
    // The hotkeys are toggled only when they differ, and a set volume is chosen every time.
    if (p.board != profile::unset && (p.board == 1) != board.enabled) board.set_enabled(p.board == 1);
    if (p.boardVolume != profile::unset) board.choose_volume(p.boardVolume);
    return done;
}
