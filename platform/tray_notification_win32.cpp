/*
 * Shows notices as the JUCE tray icon's info bubble. The open-panel callback is dropped, so a
 * notice here has no action.
 */
#include "platform/tray_notification.h"

namespace platform
{
struct tray_notifier::impl
{
    juce::SystemTrayIconComponent& tray;
};

tray_notifier::tray_notifier(juce::SystemTrayIconComponent& tray, std::function<void()>)
    : pimpl(std::make_unique<impl>(impl{tray}))
{
}

tray_notifier::~tray_notifier() = default;

void tray_notifier::show(const juce::String& title, const juce::String& text)
{
    pimpl->tray.showInfoBubble(title, text);
}
} // namespace platform
