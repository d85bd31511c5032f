/*
 * Asks for a profile's name in a modal alert window and builds the text shown when a profile was
 * applied without its preset. ask_name checks the trimmed name with valid_profile_name and calls
 * done only for a valid one. Cancel, Escape or an invalid name end the dialog without calling
 * done; an invalid name also shows a warning tip.
 */
#include "app/profile_prompts.h"
#include "control/profile.h"
#include "platform/ui_language.h"
#include "skin/tip_box.h"

namespace profile_prompts
{
void ask_name(std::function<void(const juce::String&)> done, const juce::String& initial)
{
    using platform::tr;
    auto window = std::make_unique<juce::AlertWindow>(
        initial.isEmpty() ? tr("保存配置方案", "Save profile") : tr("重命名配置方案", "Rename profile"),
        tr("配置方案名称：", "The profile's name:"), juce::MessageBoxIconType::NoIcon);
    window->addTextEditor("name", initial);
    // Return presses OK (result 1) and Escape cancels (result 0); the callback acts only on 1.
    window->addButton(tr("确定", "OK"), 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton(tr("取消", "Cancel"), 0, juce::KeyPress(juce::KeyPress::escapeKey));
    auto* shown = window.get();
    // The modal manager owns the window from here and deletes it when it is dismissed.
    shown->enterModalState(true,
                           juce::ModalCallbackFunction::create(
                               [shown, done = std::move(done)](int result)
                               {
                                   if (result != 1) return;
                                   // Trimmed before the check and before done hears it, so " a "
                                   // arrives as "a".
                                   const auto name = shown->getTextEditorContents("name").trim();
                                   if (!valid_profile_name(name))
                                       skin::show_tip_async(
                                           juce::MessageBoxIconType::WarningIcon,
                                           tr("配置方案名称需为 1-100 个字符，且不含控制字符。",
                                              "A profile's name is 1-100 characters, without control "
                                              "characters."));
                                   else
                                       done(name);
                               }),
                           true);
    // release hands the window to the modal manager; without it the unique_ptr would delete the
    // window when this function returns.
    window.release();
    // Opened from the tray, the dialog is typed into at once.
    shown->toFront(true);
    // Focus goes to the name field so typing starts there without a click.
    if (auto* editor = shown->getTextEditor("name")) editor->grabKeyboardFocus();
}

juce::String missing_preset_text(const juce::String& profile, const juce::String& preset)
{
    // The two languages are built apart because the names sit in different places, inside
    // different quote marks.
    return platform::ui_is_english()
               ? "Profile \"" + profile + "\" was applied without its effect preset \"" + preset +
                     "\", which is no longer in the library."
               : juce::String(juce::CharPointer_UTF8("配置方案“")) + profile +
                     juce::String(juce::CharPointer_UTF8("”已应用，但音效库中已没有它的音效“")) + preset +
                     juce::String(juce::CharPointer_UTF8("”。"));
}
} // namespace profile_prompts
