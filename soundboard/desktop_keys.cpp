/*
 * Offers the hotkey table to the desktop's global shortcut service and maps its reports back to
 * hotkey codes. Each code becomes an id made of "key-" plus eight lowercase hex digits, which
 * code_of reverses. update sends a sorted list only when it differs from the last one sent.
 * shortcut_activated passes a reported code to the callback, and shortcuts_bound records which
 * codes the desktop took.
 */
#include "soundboard/desktop_keys.h"
#include "platform/program_settings.h"
#include "platform/ui_language.h"
#include "soundboard/key_actions.h"
#include <algorithm>

desktop_keys::desktop_keys(std::function<void(int)> onPress) : pressed(std::move(onPress))
{
    shortcuts = platform::global_shortcuts::create(*this, platform::read_sset("desktopShortcuts", 0) == 1);
}

desktop_keys::~desktop_keys()
{
    shortcuts.reset(); // it ends before the keys it tells of
}

juce::String desktop_keys::id_of(int code)
{
    // For example, code 0x00410003 gives "key-00410003". The uint32 cast writes a negative code as
    // its eight-digit bit pattern.
    return "key-" + juce::String::toHexString((juce::uint32)code).paddedLeft('0', 8);
}

int desktop_keys::code_of(const juce::String& id)
{
    // Ids with another prefix or length, or with uppercase or non-hex characters, map to 0, the
    // code that means none.
    if (!id.startsWith("key-") || id.length() != 12 || !id.substring(4).containsOnly("0123456789abcdef"))
        return 0;
    // The id is parsed as 64 bits, then narrowed through uint32, so "key-ffffffff" comes back as
    // -1.
    return (int)(juce::uint32)id.substring(4).getHexValue64();
}

void desktop_keys::update(const hotkey_table& table)
{
    // Without a shortcuts object, nothing is ever offered and nothing is recorded as held.
    if (shortcuts == nullptr) return;
    std::vector<platform::global_shortcuts::shortcut> list;
    auto add = [&list](int code, const juce::String& description)
    {
        platform::global_shortcuts::shortcut s;
        s.id = id_of(code);
        s.description = description;
        // The virtual key sits in the bits above 16; the modifiers are tested with the hotkey
        // masks.
        s.virtual_key = (int)((unsigned)code >> 16);
        s.alt = (code & hotkey::alt) != 0;
        s.ctrl = (code & hotkey::ctrl) != 0;
        s.shift = (code & hotkey::shift) != 0;
        list.push_back(s);
    };
    for (const auto& [code, command] : table.all_actions())
        add(code, key_action_label(command));
    table.for_each(
        [&](int code, const juce::String& name)
        {
            // Sound keys that also carry an action are skipped, because the action loop above
            // already offered that code.
            if (table.action_of(code).isEmpty()) add(code, platform::tr("播放 ", "Play ") + name);
        });
    // One order whatever the table's: the same table is the same list.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    // The same keys again are not a new binding (a desktop may ask the user each time).
    juce::StringArray offer;
    for (const auto& s : list)
        offer.add(s.id + "=" + s.description);
    // The comparison covers ids and descriptions, so a renamed sound is offered again even when
    // its keys are unchanged.
    if (offered.has_value() && *offered == offer) return;
    offered = offer;
    shortcuts->bind(list);
}

void desktop_keys::shortcut_activated(const juce::String& id)
{
    if (const int code = code_of(id); code != 0 && pressed != nullptr) pressed(code);
}

void desktop_keys::shortcuts_bound(const std::set<juce::String>& ids)
{
    // The set is rebuilt from scratch, so a key the desktop drops stops counting as held. Ids that
    // code_of rejects are ignored.
    bound.clear();
    for (const auto& id : ids)
        if (const int code = code_of(id); code != 0) bound.insert(code);
}
