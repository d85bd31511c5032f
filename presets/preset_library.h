#pragma once
#include "device/device_link.h"
#include "platform/listener_list.h"
#include "presets/effect_preset.h"

// The effect library's engine: the list of presets, the entries the selector offers, the one
// chosen and the preset last sent. Applying an entry sends its block to the device at once.
class preset_library
{
  public:
    struct listener
    {
        virtual ~listener() = default;
        // The entries or the chosen one changed.
        virtual void library_changed() = 0;
    };

    // Loads the list file.
    explicit preset_library(device_link& link);
    preset_library(const preset_library&) = delete;
    preset_library& operator=(const preset_library&) = delete;

    void add_listener(listener* l) { listeners.add(l); }
    void remove_listener(listener* l) { listeners.remove(l); }

    // Sends entry INDEX (from 0) to the device and marks it chosen; false when there is none.
    bool apply_entry(int index);
    // The first entry named NAME, or -1.
    int entry_named(const juce::String& name) const;
    // The entry chosen (from 0), or -1.
    int selected_entry() const { return selected; }
    // The name of the entry last sent to the device; empty until one is (the device's block is
    // not read back).
    const juce::String& sent_name() const { return sentName; }
    // A new list (the online one, already written to the file): offered when it has entries.
    void take_list(const preset_list& list);

    // Counts the lists offered, so a view knows when its items are out of date.
    int list_generation() const { return generation; }
    const preset_list& presets() const { return presetList; }
    const preset_list& entries() const { return selectorPresets; }
    const effect_preset& current() const { return currentPreset; }

  private:
    void offer_list();
    void changed();

    device_link& link;
    effect_preset currentPreset;
    preset_list selectorPresets;
    preset_list presetList;
    int selected = -1;
    juce::String sentName;
    int generation = 0;
    listener_list<listener> listeners;
};
