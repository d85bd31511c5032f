/*
 * Keeps the preset list and the copy of it that the selector offers, and sends a chosen entry to
 * the device. Loading or taking a list copies it into the entries, selects the first one and bumps
 * the generation. Applying an entry, under the device parameter lock, sends either the mic part or
 * the whole block, then notifies listeners.
 */
#include "presets/preset_library.h"
#include "presets/list_file.h"

preset_library::preset_library(device_link& deviceLink) : link(deviceLink)
{
    // No one is notified here, since no listener can be registered while the constructor runs.
    if (load_list_file(presetList) > 0) offer_list();
}

void preset_library::changed()
{
    listeners.call([](listener& l) { l.library_changed(); });
}

void preset_library::offer_list()
{
    if (presetList.count() == 0) return;
    selectorPresets.copy_from(presetList);
    // Entry 0 becomes the chosen one, and the generation changes so views rebuild their items.
    selected = 0;
    ++generation;
}

void preset_library::take_list(const preset_list& list)
{
    presetList.copy_from(list);
    // An empty list still replaces presetList, but the entries offered stay as they were.
    if (presetList.count() == 0) return;
    offer_list();
    changed();
}

bool preset_library::apply_entry(int index)
{
    platform::scoped_critical_section lock(device_parameter_lock());
    if (index < 0 || index >= selectorPresets.count()) return false;
    selected = index;
    sentName = selectorPresets.name(index);
    const effect_preset chosen = selectorPresets.record(index);
    const auto& api = link.library();
    if (chosen.mic_only())
    {
        // A mic-only preset overwrites only the first mic_bytes of the current block; the rest
        // stays from earlier presets.
        std::copy_n(chosen.bytes.begin(), effect_preset::mic_bytes, currentPreset.bytes.begin());
        // A device function that is missing is skipped, but the entry is still marked chosen and
        // its name is kept in sentName.
        if (api.SendUIParaP12MIC != nullptr) api.SendUIParaP12MIC(currentPreset.bytes.data());
    }
    else
    {
        currentPreset = chosen;
        if (api.SendUIParaP12Setting != nullptr) api.SendUIParaP12Setting(currentPreset.bytes.data());
    }
    changed();
    return true;
}

int preset_library::entry_named(const juce::String& name) const
{
    for (int i = 0; i < selectorPresets.count(); ++i)
        if (selectorPresets.name(i) == name) return i;
    return -1;
}
