#include "platform/command_runner.h"
#include "platform/system_settings.h"

namespace platform
{
void open_sound_settings()
{
    run_command("pavucontrol");
}
void open_device_manager()
{
    run_command("gnome-control-center");
}
void open_region_settings()
{
    run_command("gnome-control-center region");
}
} // namespace platform
