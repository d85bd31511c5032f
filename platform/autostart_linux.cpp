/*
 * Linux side of the autostart entry: a desktop entry file in the autostart folder under the XDG
 * config home. Writing builds the whole file text and replaces the file through file_replacement,
 * committing only after a successful write; switching off deletes the file. The entry counts as on
 * only when the file exists and no line reads Hidden=true.
 */
#include "platform/autostart.h"
#include "platform/file_replace.h"
#include "platform/xdg_folder_linux.h"

namespace platform
{
namespace
{
juce::File entry_file()
{
    return xdg_folder("XDG_CONFIG_HOME", ".config").getChildFile("autostart/rx40panel.desktop");
}
} // namespace

juce::String autostart_place()
{
    return entry_file().getFullPathName();
}

juce::String autostart_command(const juce::File& program)
{
    // Exec quoting: inside double quotes ", `, $ and \ take a backslash; the value itself is a
    // string whose backslashes are doubled again, and a literal % is written %%.
    juce::String quoted;
    // Example: each backslash in the path becomes four backslashes, a dollar becomes two
    // backslashes and the dollar, and 50% becomes 50%%.
    for (auto c : program.getFullPathName())
    {
        if (c == '\\')
            quoted << "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$')
            quoted << "\\\\" << juce::String::charToString(c);
        else if (c == '%')
            quoted << "%%";
        else
            quoted << juce::String::charToString(c);
    }
    return "\"" + quoted + "\" --hidden";
}

bool autostart_on()
{
    const auto file = entry_file();
    if (!file.existsAsFile()) return false;
    juce::StringArray lines;
    file.readLines(lines);
    for (auto line : lines)
        if (line.removeCharacters(" \t").equalsIgnoreCase("Hidden=true")) return false;
    return true;
}

bool set_autostart(bool on, const juce::File& program)
{
    const auto file = entry_file();
    // A missing file already means off, so that counts as success.
    if (!on) return !file.exists() || file.deleteFile();
    const auto icon = program.getSiblingFile("icon.png").getFullPathName();
    const juce::String text = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=rx40panel\n"
                              "Comment=Control panel for the RX40 microphone, started hidden in the tray\n"
                              "Exec=" +
                              autostart_command(program) +
                              "\n"
                              "Icon=" +
                              icon.replace("\\", "\\\\") +
                              "\n"
                              "Terminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n";
    // On a fresh account the autostart folder may not exist yet.
    if (!file.getParentDirectory().createDirectory()) return false;
    file_replacement out(file, false);
    const auto utf8 = text.toStdString();
    return out.write(utf8.data(), utf8.size()) && out.commit();
}
} // namespace platform
