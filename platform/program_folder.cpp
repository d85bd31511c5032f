#include "platform/program_folder.h"

namespace platform
{
juce::File program_executable()
{
    // The framework's "current executable" is argv[0] taken from the working folder on Linux
    // ("rx40panel" started from PATH would be ./rx40panel); the process's own file is not.
    return juce::File::getSpecialLocation(juce::File::hostApplicationPath);
}

juce::File program_folder()
{
    return program_executable().getParentDirectory();
}

juce::File child_of(const juce::File& folder, const juce::String& subPath)
{
    return folder.getChildFile(subPath.replaceCharacter('\\', '/').trimCharactersAtStart("/"));
}

juce::File program_file(const juce::String& subPath)
{
    return child_of(program_folder(), subPath);
}

juce::String program_version()
{
    juce::StringArray lines;
    program_file("\\current_version.txt").readLines(lines);
    return lines.isEmpty() ? juce::String() : lines[0];
}
} // namespace platform
