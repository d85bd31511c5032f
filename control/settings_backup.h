#pragma once
#include "control/profile_store.h"
#include <juce_core/juce_core.h>

// All of a user's settings in one file and back: set.ini's keys (not the OBS password, not the
// remote page's token), the hotkeys and their actions, the profiles with the OBS rules. The
// online list is not in it. An import checks the whole file before it changes anything, and
// keeps a copy of every file it replaces in "setting/before-import-DATE/".
namespace settings_backup
{
constexpr int max_file_bytes = 8 << 20;

// False with ERROR (for the user) when the file could not be written.
bool export_to(const juce::File& file, const profile_store& profiles, juce::String& error);
// False with ERROR when the file is not a whole, valid backup (then nothing changed) or could
// not be taken in; PROFILES takes the profiles and rules at once.
bool import_from(const juce::File& file, profile_store& profiles, juce::String& error);
} // namespace settings_backup
