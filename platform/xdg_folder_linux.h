#pragma once
#include <juce_core/juce_core.h>

namespace platform
{
// An XDG base folder: the variable VARIABLE when it holds an absolute path (any other value is
// to be ignored), else FALLBACK below the user's home ("~/.config", "~/.local/share").
inline juce::File xdg_folder(const char* variable, const char* fallback)
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable(variable, {});
    return juce::File::isAbsolutePath(xdg)
               ? juce::File(xdg)
               : juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(fallback);
}
} // namespace platform
