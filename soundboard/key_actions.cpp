/*
 * Builds the list of key actions with their labels. It also answers which action or sound already
 * holds a given key, so callers can refuse a key that is bound twice.
 */
#include "soundboard/key_actions.h"
#include "device/hard_panel.h"
#include "device/sound_controls.h"
#include "platform/ui_language.h"

std::vector<key_action> key_action_catalog()
{
    using platform::tr;
    std::vector<key_action> actions;
    // Mute toggles for channels 1 to 4, then modes 0 to 5; with the four fixed commands below, the
    // catalog holds 14 entries, rebuilt on every call.
    for (int i = 0; i < 4; ++i)
        actions.push_back({"--mute " + juce::String(i + 1) + " toggle",
                           tr("静音开关: ", "Mute on/off: ") + sound_controls::channel_title(i + 1)});
    for (int i = 0; i < 6; ++i)
        actions.push_back({"--mode " + juce::String(i), tr("模式: ", "Mode: ") + hard_panel::mode_title(i)});
    actions.push_back({"--preset next", tr("下一个音效预设", "Next library preset")});
    actions.push_back({"--preset previous", tr("上一个音效预设", "Previous library preset")});
    actions.push_back({"--stop-sounds", tr("停止所有音效", "Stop all sounds")});
    actions.push_back({"--board toggle", tr("音效快捷键开关", "Sound board hotkeys on/off")});
    return actions;
}

juce::String key_action_label(const juce::String& command)
{
    for (const auto& a : key_action_catalog())
        if (a.command == command) return a.label;
    return command;
}

juce::String key_in_use_by(const hotkey_table& table, int code, const juce::String& exceptCommand)
{
    if (code == 0) return {};
    // An action is checked before a sound, so a code bound to both reports the action. The
    // excepted command is skipped, and the check falls through to the sound table.
    if (const auto command = table.action_of(code); command.isNotEmpty() && command != exceptCommand)
        return key_action_label(command);
    if (table.contains(code)) return table.name_of(code);
    return {};
}

juce::String key_taken_message(const juce::String& user)
{
    return platform::tr("该按键已用于“", "This key is already used for \"") + user +
           platform::tr("”，请换一个按键。", "\". Please choose another key.");
}
