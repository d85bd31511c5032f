#include "platform/data_folder.h"

namespace platform
{
juce::File per_user_data_folder()
{
    // An XDG variable that is not an absolute path is to be ignored.
    const auto xdg = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    const auto root =
        juce::File::isAbsolutePath(xdg)
            ? juce::File(xdg)
            : juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share");
    return root.getChildFile("rx40panel");
}
} // namespace platform
