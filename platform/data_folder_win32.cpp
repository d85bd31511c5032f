#include "platform/data_folder.h"
#include <shlobj.h>
#include <windows.h>

namespace platform
{
juce::File per_user_data_folder()
{
    // The known folder, not %APPDATA%: the environment can be changed or missing.
    PWSTR path = nullptr;
    juce::File root;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path) == S_OK)
        root = juce::File(juce::String(path));
    CoTaskMemFree(path);
    if (root == juce::File()) root = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    return root.getChildFile("rx40panel");
}
} // namespace platform
