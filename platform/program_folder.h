#pragma once
#include <juce_core/juce_core.h>

namespace platform
{
// The running executable, links resolved: started through a link or from PATH, it is still the
// file in the program folder.
juce::File program_executable();
// The folder of the running executable; every program path starts here.
juce::File program_folder();
// Program folder + a sub path written with backslashes ("\\setting\\set.ini").
juce::File program_file(const juce::String& subPath);
// FOLDER + a sub path written with backslashes.
juce::File child_of(const juce::File& folder, const juce::String& subPath);
// The first line of the program folder's "current_version.txt", or empty.
juce::String program_version();
} // namespace platform
