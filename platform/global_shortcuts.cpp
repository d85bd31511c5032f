/*
 * Turns a Windows virtual-key code plus modifiers into the trigger string the GlobalShortcuts
 * portal reads, using xkb key names. Letters, digits, keypad digits and function keys are computed
 * from ranges, and the rest are looked up in a fixed table. A key found in neither gives an empty
 * result.
 */
#include "platform/global_shortcuts.h"

namespace platform
{
namespace
{
// Key names as xkb gives them, for the Windows virtual-key codes a hotkey may hold.
juce::String key_name(int vk)
{
    // Letters map to lower case: 'Q' gives "q".
    if (vk >= 'A' && vk <= 'Z') return juce::String::charToString((juce::juce_wchar)(vk - 'A' + 'a'));
    if (vk >= '0' && vk <= '9') return juce::String::charToString((juce::juce_wchar)vk);
    // Ranges map by offset: 0x63 gives KP_3, 0x70 gives F1 and 0x87 gives F24.
    if (vk >= 0x60 && vk <= 0x69) return "KP_" + juce::String(vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return "F" + juce::String(vk - 0x70 + 1);
    struct named
    {
        int vk;
        const char* name;
    };
    static const named names[] = {
        {0x08, "BackSpace"},    {0x09, "Tab"},         {0x0d, "Return"},      {0x13, "Pause"},
        {0x1b, "Escape"},       {0x20, "space"},       {0x21, "Prior"},       {0x22, "Next"},
        {0x23, "End"},          {0x24, "Home"},        {0x25, "Left"},        {0x26, "Up"},
        {0x27, "Right"},        {0x28, "Down"},        {0x2c, "Print"},       {0x2d, "Insert"},
        {0x2e, "Delete"},       {0x6a, "KP_Multiply"}, {0x6b, "KP_Add"},      {0x6d, "KP_Subtract"},
        {0x6e, "KP_Decimal"},   {0x6f, "KP_Divide"},   {0x91, "Scroll_Lock"}, {0xba, "semicolon"},
        {0xbb, "equal"},        {0xbc, "comma"},       {0xbd, "minus"},       {0xbe, "period"},
        {0xbf, "slash"},        {0xc0, "grave"},       {0xdb, "bracketleft"}, {0xdc, "backslash"},
        {0xdd, "bracketright"}, {0xde, "apostrophe"},
    };
    for (const auto& n : names)
        if (n.vk == vk) return n.name;
    return {};
}
} // namespace

juce::String portal_trigger(int virtualKey, bool alt, bool ctrl, bool shift)
{
    const auto key = key_name(virtualKey);
    // An unnamed key gives no trigger at all, rather than modifiers with no key.
    if (key.isEmpty()) return {};
    juce::String trigger;
    // Modifiers always come out in the order CTRL, ALT, SHIFT: 'A' with alt and ctrl gives
    // CTRL+ALT+a.
    if (ctrl) trigger << "CTRL+";
    if (alt) trigger << "ALT+";
    if (shift) trigger << "SHIFT+";
    return trigger + key;
}
} // namespace platform
