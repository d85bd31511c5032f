#include "platform/command_runner.h"
#include <windows.h>

namespace platform
{
void run_command(const juce::String& commandLine)
{
    // WinExec takes the system's code page.
    WinExec(commandLine.toStdString().c_str(), SW_SHOWNORMAL);
}
} // namespace platform
