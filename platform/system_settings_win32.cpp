#include "platform/command_runner.h"
#include "platform/system_settings.h"

namespace platform
{
void open_sound_settings()
{
    run_command("rundll32.exe shell32.dll,Control_RunDLL MMSys.cpl");
}
void open_device_manager()
{
    run_command("mmc devmgmt.msc");
}
void open_region_settings()
{
    run_command("rundll32.exe shell32.dll,Control_RunDLL intl.cpl");
}
bool open_shortcut_settings()
{
    return false; // the program's own hook sees every key there
}
} // namespace platform
