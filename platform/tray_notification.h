#pragma once
#include <functional>
#include <juce_gui_extra/juce_gui_extra.h>
#include <memory>

namespace platform
{
// Short notices from the program in the notification area: the tray icon's balloon on Windows;
// on Linux the desktop's notification service, with the program's name and icon and an action
// that opens the panel, and nothing (no error either) when no service runs. Never waits for the
// desktop. Message thread only.
class tray_notifier
{
  public:
    // OPEN_PANEL runs on the message thread when the user picks a notice's action.
    tray_notifier(juce::SystemTrayIconComponent& tray, std::function<void()> openPanel);
    ~tray_notifier();
    void show(const juce::String& title, const juce::String& text);

    tray_notifier(const tray_notifier&) = delete;
    tray_notifier& operator=(const tray_notifier&) = delete;

  private:
    struct impl;
    std::unique_ptr<impl> pimpl;
};
} // namespace platform
