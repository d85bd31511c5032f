#include "platform/global_shortcuts.h"

// The keyboard hook sees every key on Windows: the desktop binds none for us.
namespace platform
{
std::unique_ptr<global_shortcuts> global_shortcuts::create(listener&, bool)
{
    return nullptr;
}

bool global_shortcuts::only_way()
{
    return false;
}
} // namespace platform
