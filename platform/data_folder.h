#pragma once
#include <juce_core/juce_core.h>

// Where the user's files live (setting/, sound/, wav/, log.log): the program folder when the
// user can create files in its setting/ (a portable or per-user install), else a folder of the
// user's own. Decided once, at the first call; read-only program files stay beside the executable.
namespace platform
{
juce::File data_folder();
// Data folder + a sub path written with backslashes ("\\setting\\hotkey.xml").
juce::File data_file(const juce::String& subPath);

// The decision itself, for a program folder and a per-user folder given.
struct data_folder_choice
{
    juce::File folder;
    bool perUser = false;
};
data_folder_choice choose_data_folder(const juce::File& programFolder, const juce::File& perUserFolder);
// The user's own folder for this program: %APPDATA%\rx40panel, $XDG_DATA_HOME/rx40panel.
juce::File per_user_data_folder();
} // namespace platform
