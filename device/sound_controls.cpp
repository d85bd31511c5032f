/*
 * Keeps the sound-control state that the device record alone does not hold: a restore level and a
 * mute flag for each channel, the last ducking level and the last noise-reduction pair. Each
 * setter first updates that state, then writes the matching bytes in one device_link::change, and
 * calls changed() so sound_controls listeners hear of moved mutes, memories or section flags.
 * Records from the device arrive through device_event_happened and take_record, which re-derive
 * mutes and memories from them. apply_setup and set_fields write many bytes at once, then run
 * take_record so the derived state catches up.
 */
#include "device/sound_controls.h"
#include "platform/ui_language.h"

namespace
{
// Member pointers to the four level bytes, indexed by channel minus one; level_field, level_index
// and take_record all go through them.
uint8_t ui_para::*const levelFields[4] = {&ui_para::volume1, &ui_para::volume2, &ui_para::volume3,
                                          &ui_para::volume4};
// Indexed by set_switch's 0-2 index, so index 1 writes hardMode.
uint8_t ui_para::*const switchFields[3] = {&ui_para::switch1, &ui_para::hardMode, &ui_para::switch3};
// denoiseLevel, aiDenoise of each noise-reduction kind
const uint8_t denoiseValues[4][2] = {{6, 0}, {14, 0}, {0, 1}, {0, 3}};
} // namespace

sound_controls::sound_controls(device_link& deviceLink) : link(deviceLink)
{
    // Registering lets device_event_happened see new records and connections; the destructor
    // removes this object again.
    link.add_listener(this);
}

sound_controls::~sound_controls()
{
    link.remove_listener(this);
}

uint8_t ui_para::*sound_controls::level_field(int channel)
{
    // Out-of-range channels are clamped, not rejected: 0 maps to channel 1 and 9 to channel 4.
    return levelFields[juce::jlimit(1, 4, channel) - 1];
}

int sound_controls::level_index(int channel)
{
    ui_para probe{};
    // The byte index is the field's address minus the start of bytes() in a zeroed probe record,
    // so it can index bytes() and the FIELDS array of apply_setup.
    return (int)(&(probe.*level_field(channel)) - probe.bytes());
}

void sound_controls::changed()
{
    listeners.call([](listener& l) { l.sound_controls_changed(); });
}

void sound_controls::device_event_happened(const device_event& event)
{
    // A new record refreshes the memories from it; a new connection keeps the memories already
    // held. Other events change nothing here.
    if (event.what == device_event::new_para)
        take_record(false);
    else if (event.what == device_event::new_connect)
        take_record(true);
}

void sound_controls::take_record(bool keepVolumeMemories)
{
    const auto& record = link.record();
    // Channel 2 first, then 1, 4 and 3.
    {
        auto& ch = channels[1];
        const uint8_t v = record.*levelFields[1];
        // While unmuted, the memory follows the record. Muted with a non-zero level on the record,
        // the channel is released: memory 5, record level 3 and keepVolumeMemories false give
        // memory 3, unmuted; a kept memory of 0 stays muted.
        if (!ch.muted)
            ch.memory = v;
        else if (v != 0)
        {
            if (!keepVolumeMemories) ch.memory = v;
            if (ch.memory > 0) ch.muted = false;
        }
    }
    // Channels 1, 4 and 3 change only while their memory is unset (above 8). Keeping memories, it
    // stays 100 and the channel is unmuted; otherwise it takes the record's level and stays muted
    // only when that level is 0.
    for (int n : {0, 3, 2})
    {
        auto& ch = channels[(size_t)n];
        if (ch.memory <= 8) continue;
        if (!keepVolumeMemories) ch.memory = record.*levelFields[n];
        if (ch.memory > 0) ch.muted = false;
    }
    // The remembered pair is overwritten only while the record shows noise reduction on, so
    // set_denoise(true) can resend the last kind after an off.
    denoiseSection = record.aiDenoise != 0 || record.denoiseLevel != 0;
    if (denoiseSection)
    {
        denoiseMemory[0] = record.denoiseLevel;
        denoiseMemory[1] = record.aiDenoise;
    }
    // Taken even when 0; set_ducking then falls back to level 1.
    duckingMemory = record.duckingLevel;
    changed();
}

bool sound_controls::set_level(int c, int v)
{
    // Rejected input leaves the state as it was and returns false without sending.
    if (c < 1 || c > 4 || v < 0 || v > 255) return false;
    auto& ch = channel_at(c);
    // The copy lets listeners be told only when the memory or mute really moved; a level of 0
    // keeps the mute flag as it was.
    const auto before = ch;
    ch.memory = (uint8_t)v;
    if (v != 0) ch.muted = false;
    const bool sent = link.change([&](ui_para& p) { p.*level_field(c) = (uint8_t)v; });
    if (ch.memory != before.memory || ch.muted != before.muted) changed();
    return sent;
}

bool sound_controls::set_mute(int c, bool on)
{
    if (c < 1 || c > 4) return false;
    auto& ch = channel_at(c);
    // Asking for the current state sends nothing and returns false.
    if (ch.muted == on) return false;
    ch.muted = on;
    // A memory that was never set takes the level at the moment of muting, so a release never
    // restores a value the device cannot take.
    if (on && ch.memory > 8) ch.memory = link.record().*level_field(c);
    // Muting sends 0; releasing sends the memory capped at 8. Example: record level 5, memory 100:
    // muting stores 5 and sends 0, release sends 5.
    const uint8_t v = on ? 0 : juce::jmin<uint8_t>(ch.memory, 8);
    const bool sent = link.change([&](ui_para& p) { p.*level_field(c) = v; });
    changed();
    return sent;
}

bool sound_controls::set_switch(int index, bool on)
{
    if (index < 0 || index > 2) return false;
    // No listener call: this object holds no state for the switches.
    return link.change([&](ui_para& p) { p.*switchFields[index] = on ? 1 : 0; });
}

bool sound_controls::set_head_unit(bool on)
{
    return link.change([&](ui_para& p) { p.headEnable = on ? 1 : 0; });
}

bool sound_controls::set_ducking(bool on)
{
    // Off sends 0 but keeps duckingMemory, so the next on restores that level.
    if (on && duckingMemory == 0) duckingMemory = 1;
    return link.change([&](ui_para& p) { p.duckingLevel = on ? duckingMemory : 0; });
}

bool sound_controls::set_ducking_level(int level)
{
    // Only 1-3 are stored and sent; anything else returns false.
    if (level < 1 || level > 3) return false;
    duckingMemory = (uint8_t)level;
    return link.change([&](ui_para& p) { p.duckingLevel = (uint8_t)level; });
}

bool sound_controls::set_denoise(bool on)
{
    const bool wasOn = denoiseSection;
    // Listeners hear only of a flip of the section flag. On sends the remembered pair, so with
    // none yet remembered it sends two zeros while the flag stays on.
    denoiseSection = on;
    if (wasOn != on) changed();
    return link.change(
        [&](ui_para& p)
        {
            p.denoiseLevel = on ? denoiseMemory[0] : 0;
            p.aiDenoise = on ? denoiseMemory[1] : 0;
        });
}

bool sound_controls::set_denoise_kind(int index)
{
    if (index < 0 || index > 3) return false;
    denoiseMemory[0] = denoiseValues[index][0];
    denoiseMemory[1] = denoiseValues[index][1];
    // Choosing a kind turns the section on as well, without a changed() call.
    denoiseSection = true;
    return link.change(
        [&](ui_para& p)
        {
            p.denoiseLevel = denoiseValues[index][0];
            p.aiDenoise = denoiseValues[index][1];
        });
}

int sound_controls::denoise_kind_of(const ui_para& record)
{
    // Reverses denoiseValues: (6,0) gives 0, (14,0) 1, (0,1) 2, (0,3) 3. Without AI any
    // denoiseLevel of 10 or more gives 1; both bytes non-zero give 0.
    return record.aiDenoise == 0      ? (record.denoiseLevel < 10 ? 0 : 1)
           : record.denoiseLevel != 0 ? 0
           : record.aiDenoise < 2     ? 2
                                      : 3;
}

bool sound_controls::apply_setup(const std::array<int, ui_para::size>& fields,
                                 const std::array<int, 4>& muteRestore)
{
    const bool sent = link.change(
        [&](ui_para& p)
        {
            // A negative entry leaves its byte alone; others are truncated to a byte, so 300 is
            // written as 44.
            for (int i = 0; i < ui_para::size; ++i)
                if (fields[(size_t)i] >= 0) p.bytes()[i] = (uint8_t)fields[(size_t)i];
        });
    for (int c = 1; c <= 4; ++c)
    {
        // Only channels whose level byte is in FIELDS change. Level 6 with restore -1 gives
        // unmuted, memory 6; restore 3 gives muted, memory 3; restore 12 gives memory 8.
        const int level = fields[(size_t)level_index(c)];
        if (level < 0) continue;
        auto& ch = channel_at(c);
        const int restore = muteRestore[(size_t)c - 1];
        ch.muted = restore >= 0;
        ch.memory = (uint8_t)(ch.muted ? juce::jmin(restore, 8) : level);
    }
    // Ducking and noise reduction come back to what the record now shows; the views hear of it.
    take_record(true);
    return sent;
}

std::vector<int> sound_controls::set_fields(const std::vector<std::pair<int, int>>& fields)
{
    // A copy, so the comparison below sees the bytes as they were before the change.
    const ui_para before = link.record();
    link.change(
        [&](ui_para& p)
        {
            for (const auto& [index, value] : fields)
            {
                // Out-of-range indices are skipped; values are truncated to a byte.
                if (index < 0 || index >= ui_para::size) continue;
                p.bytes()[index] = (uint8_t)value;
                // A written byte is matched by address against each channel's level field.
                for (int c = 1; c <= 4; ++c)
                    if (p.bytes() + index == &(p.*level_field(c)))
                    {
                        // What a move of that slider does.
                        auto& ch = channel_at(c);
                        ch.memory = (uint8_t)value;
                        if (value != 0) ch.muted = false;
                    }
            }
        });
    // The page then shows the record as after a new connection.
    take_record(true);
    // Indices come out ascending; a byte rewritten with its old value is not listed.
    std::vector<int> changedBytes;
    for (int i = 0; i < ui_para::size; ++i)
        if (before.bytes()[i] != link.record().bytes()[i]) changedBytes.push_back(i);
    return changedBytes;
}

juce::String sound_controls::channel_title(int channel)
{
    static const char* const names[4][2] = {
        {"麦克风", "Microphone"}, {"耳机", "Headphones"}, {"伴奏", "Music"}, {"监听", "Monitor"}};
    // Outside 1-4 the title is an empty string.
    return channel >= 1 && channel <= 4 ? platform::tr(names[channel - 1][0], names[channel - 1][1])
                                        : juce::String();
}
