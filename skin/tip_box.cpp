/*
 * Alert boxes drawn by the framework rather than the platform. Each box is made inside
 * without_native_alerts, which turns the default look's native alerts off for that call.
 */
#include "skin/tip_box.h"
#include "platform/ui_language.h"

namespace skin
{
void without_native_alerts(const std::function<void()>& show)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    look.setUsingNativeAlertWindows(false);
    show();
    // Native alerts are switched back on afterwards, whatever the setting was before the call.
    look.setUsingNativeAlertWindows(true);
}

void show_tip(juce::MessageBoxIconType icon, const juce::String& text)
{
    without_native_alerts([&]
                          { juce::AlertWindow::showMessageBox(icon, platform::tr("提示", "Tip"), text); });
}

void show_tip_async(juce::MessageBoxIconType icon, const juce::String& text)
{
    without_native_alerts(
        [&] { juce::AlertWindow::showMessageBoxAsync(icon, platform::tr("提示", "Tip"), text); });
}
int ask_yes_no_cancel(const juce::String& text)
{
    int answer = 0;
    without_native_alerts(
        [&]
        {
            // With no associated component and no callback, this is the blocking form, so answer
            // is set before without_native_alerts returns. The values are 1 for Yes, 2 for No and
            // 0 for Cancel.
            answer = juce::AlertWindow::showYesNoCancelBox(juce::MessageBoxIconType::InfoIcon,
                                                           platform::tr("提示", "Tip"), text, "Yes", "No",
                                                           "Cancel", nullptr, nullptr);
        });
    return answer;
}
} // namespace skin
