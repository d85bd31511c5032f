#pragma once
#include "device/device_link.h"
#include "platform/listener_list.h"
#include <array>
#include <utility>
#include <vector>

// The main page's sound controls as state beside the record: the four levels with their mutes
// and the level each mute restores, the three switches, the head unit, ducking and noise
// reduction with the choice each section comes back to. Every change is one change transaction
// of the device link, so a mute from anywhere restores the same level.
class sound_controls : private device_link::listener
{
  public:
    struct listener
    {
        virtual ~listener() = default;
        // A mute or a memory changed (the record's own changes come from the device link).
        virtual void sound_controls_changed() = 0;
    };

    explicit sound_controls(device_link& link);
    ~sound_controls() override;
    sound_controls(const sound_controls&) = delete;
    sound_controls& operator=(const sound_controls&) = delete;

    void add_listener(listener* l) { listeners.add(l); }
    void remove_listener(listener* l) { listeners.remove(l); }

    const ui_para& record() const { return link.record(); }
    device_link& device() { return link; }

    // Channels 1-4 (channels 3 and 4 sit on bytes 6 and 5).
    static uint8_t ui_para::*level_field(int channel);
    // Its byte in the record.
    static int level_index(int channel);
    int level(int channel) const { return link.record().*level_field(channel); }
    bool muted(int channel) const { return channel_at(channel).muted; }
    // Channel 1-4 as the interface names it ("麦克风" / "Microphone").
    static juce::String channel_title(int channel);
    // The level a release restores; above 8: none set yet.
    int memory(int channel) const { return channel_at(channel).memory; }

    // A move of the channel's slider to V (0-8).
    bool set_level(int channel, int v);
    // Mutes the channel, or restores the level it had; nothing when it already is as asked.
    bool set_mute(int channel, bool on);
    // The three switches of the page (0 left, 1 middle = hardMode, 2 right).
    bool set_switch(int index, bool on);
    bool set_head_unit(bool on);
    // Ducking on at its last level (1 when none), or off.
    bool set_ducking(bool on);
    bool set_ducking_level(int level); // 1-3
    // Noise reduction on as last chosen, or off.
    bool set_denoise(bool on);
    // 0 level 1, 1 level 2, 2 AI noise reduction 1, 3 AI noise reduction 2.
    bool set_denoise_kind(int index);
    // Noise reduction's switch: on as the record shows it, or switched on with no kind chosen yet
    // (then the kinds wait to be chosen and nothing was sent).
    bool denoise_on() const { return denoiseSection; }
    // The kind the record shows (when noise reduction is on).
    static int denoise_kind_of(const ui_para& record);

    // Several bytes (index, value) in one change transaction; a level acts as moving its slider.
    // Returns the bytes that changed.
    std::vector<int> set_fields(const std::vector<std::pair<int, int>>& fields);
    // A whole set-up in one change transaction: each byte of FIELDS that is not negative, and
    // for each channel whose level is among them, muted (restoring MUTERESTORE's level, 0-8) or
    // not (negative). True when a record was sent.
    bool apply_setup(const std::array<int, ui_para::size>& fields, const std::array<int, 4>& muteRestore);

  private:
    struct channel
    {
        uint8_t memory = 100; // above 8: not set
        bool muted = false;
    };
    const channel& channel_at(int c) const { return channels[(size_t)juce::jlimit(1, 4, c) - 1]; }
    channel& channel_at(int c) { return channels[(size_t)juce::jlimit(1, 4, c) - 1]; }
    void device_event_happened(const device_event& event) override;
    // What a record from the device does to the mutes and memories.
    void take_record(bool keepVolumeMemories);
    void changed();

    device_link& link;
    std::array<channel, 4> channels;
    uint8_t duckingMemory = 0;
    uint8_t denoiseMemory[2] = {0, 0};
    bool denoiseSection = false;
    listener_list<listener> listeners;
};
