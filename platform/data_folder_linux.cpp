/*
 * The per-user data folder on Linux: rx40panel inside the folder xdg_folder gives for
 * XDG_DATA_HOME, with .local/share as its fallback.
 */
#include "platform/data_folder.h"
#include "platform/xdg_folder_linux.h"

namespace platform
{
juce::File per_user_data_folder()
{
    return xdg_folder("XDG_DATA_HOME", ".local/share").getChildFile("rx40panel");
}
} // namespace platform
