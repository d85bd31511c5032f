#include "platform/program_folder.h"

namespace platform
{
juce::File program_folder()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
}

juce::File child_of(const juce::File& folder, const juce::String& subPath)
{
    return folder.getChildFile(subPath.replaceCharacter('\\', '/').trimCharactersAtStart("/"));
}

juce::File program_file(const juce::String& subPath)
{
    return child_of(program_folder(), subPath);
}
} // namespace platform
