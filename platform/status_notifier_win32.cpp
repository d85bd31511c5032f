#include "platform/status_notifier.h"

// Windows has its own notification area: the framework's icon serves there.
namespace platform
{
std::unique_ptr<status_notifier> status_notifier::create(listener&, const juce::String&)
{
    return nullptr;
}

bool status_notifier::host_available(int)
{
    return false;
}
} // namespace platform
