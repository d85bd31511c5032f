/*
 * Turns a profile into a <profile> XML element and back, refusing bad input instead of clamping
 * it. to_xml writes only the parts that are set, so a part left out reads back unset. from_xml
 * checks the name first, then takes each child element in turn and, last of all, checks every mute
 * against its channel's level. Unreadable numbers become -1 through number_of, and the range
 * checks then refuse them.
 */
#include "control/profile.h"
#include "device/sound_controls.h"
#include "device/ui_para_fields.h"
#include "platform/utf8_text.h"

namespace
{
// A plain decimal number of at most four digits, else -1.
int number_of(const juce::String& text)
{
    // A length over four is refused before getIntValue, so the result stays within 0-9999. For
    // example, "0042" gives 42, while "", "-1", "4.5" and "12345" give -1.
    if (text.isEmpty() || text.length() > 4 || !text.containsOnly("0123456789")) return -1;
    return text.getIntValue();
}
} // namespace

bool profile::operator==(const profile& o) const
{
    // Every member is compared, set or unset, so profile_store::commit's list comparison only sees
    // a profile as unchanged when every part agrees.
    return name == o.name && fields == o.fields && muteRestore == o.muteRestore && preset == o.preset &&
           board == o.board && boardVolume == o.boardVolume;
}

bool valid_profile_name(const juce::String& name)
{
    if (name.trim().isEmpty() || name.length() > max_profile_name) return false;
    // Walks code points: C0 controls, DEL and U+FFFD, the replacement character, are refused
    // anywhere in the name.
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f || *p == 0xFFFD) return false;
    return true;
}

std::unique_ptr<juce::XmlElement> profile::to_xml() const
{
    auto element = std::make_unique<juce::XmlElement>("profile");
    element->setAttribute("name", name);
    auto* device = element->createNewChildElement("device");
    // Only set fields become attributes, named from the field table, so a byte the profile leaves
    // alone is absent from the element.
    for (int i = 0; i < ui_para::size; ++i)
        if (fields[(size_t)i] != unset) device->setAttribute(ui_para_fields::at(i).name, fields[(size_t)i]);
    for (int c = 1; c <= 4; ++c)
        if (muteRestore[(size_t)c - 1] != unset)
        {
            auto* mute = element->createNewChildElement("mute");
            mute->setAttribute("channel", c);
            mute->setAttribute("restore", muteRestore[(size_t)c - 1]);
        }
    if (preset.isNotEmpty()) element->createNewChildElement("preset")->setAttribute("name", preset);
    if (board != unset || boardVolume != unset)
    {
        auto* b = element->createNewChildElement("board");
        if (board != unset) b->setAttribute("on", board);
        if (boardVolume != unset) b->setAttribute("volume", boardVolume);
    }
    return element;
}

std::unique_ptr<profile> profile::from_xml(const juce::XmlElement& element, juce::String& error)
{
    auto p = std::make_unique<profile>();
    // The name is read and checked first so that every later refusal can quote it.
    p->name = platform::valid_text(element.getStringAttribute("name"));
    if (!element.hasTagName("profile") || !valid_profile_name(p->name))
    {
        error = "a profile without a valid name (1-" + juce::String(max_profile_name) +
                " characters, no control characters)";
        return nullptr;
    }
    auto refuse = [&](const juce::String& why) -> std::unique_ptr<profile>
    {
        error = "profile \"" + p->name + "\": " + why;
        return nullptr;
    };
    // Records whether <device>, <preset> and <board> have been met so that a second one is
    // refused; duplicate mutes are found by channel instead.
    bool seen[4] = {};
    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            // Whitespace between elements, such as indentation, is allowed; any other text refuses
            // the whole profile.
            if (child->getText().trim().isNotEmpty()) return refuse("text where elements belong");
            continue;
        }
        const auto tag = child->getTagName();
        if (tag == "device")
        {
            if (seen[0]) return refuse("more than one <device>");
            seen[0] = true;
            for (int a = 0; a < child->getNumAttributes(); ++a)
            {
                const auto field = child->getAttributeName(a);
                // An unknown field name or a field the device owns refuses the whole profile
                // rather than being skipped.
                const int index = ui_para_fields::index_of(field);
                if (index < 0) return refuse("unknown field " + field.substring(0, 40));
                const auto& f = ui_para_fields::at(index);
                if (!f.writable) return refuse(field + " is the device's own");
                const int value = number_of(child->getAttributeValue(a));
                if (!f.allows(value)) return refuse("the value of " + field + " must be " + f.values);
                p->fields[(size_t)index] = value;
            }
        }
        else if (tag == "mute")
        {
            const int c = number_of(child->getStringAttribute("channel"));
            const int restore = number_of(child->getStringAttribute("restore"));
            if (c < 1 || c > 4 || child->getNumAttributes() != 2)
                return refuse("a <mute> needs channel 1-4 and restore");
            if (restore < 0 || restore > 8) return refuse("a mute restores a level 0-8");
            // restore has already passed the 0-8 check above, so a stored entry is never unset and
            // this test catches a second <mute> for the same channel.
            if (p->muteRestore[(size_t)c - 1] != unset)
                return refuse("channel " + juce::String(c) + " muted twice");
            p->muteRestore[(size_t)c - 1] = restore;
        }
        else if (tag == "preset")
        {
            if (seen[1]) return refuse("more than one <preset>");
            seen[1] = true;
            p->preset = platform::valid_text(child->getStringAttribute("name"));
            if (p->preset.isEmpty() || p->preset.length() > 200) return refuse("a <preset> needs a name");
        }
        else if (tag == "board")
        {
            if (seen[2]) return refuse("more than one <board>");
            seen[2] = true;
            // Both attributes are optional, and any attribute present must be in range:
            // volume="1000" is taken, while "1001" or "full" is refused.
            if (child->hasAttribute("on"))
            {
                p->board = number_of(child->getStringAttribute("on"));
                if (p->board < 0 || p->board > 1) return refuse("the board is on 0 or 1");
            }
            if (child->hasAttribute("volume"))
            {
                p->boardVolume = number_of(child->getStringAttribute("volume"));
                if (p->boardVolume < 0 || p->boardVolume > 1000)
                    return refuse("the board's volume is 0-1000");
            }
        }
        else
            return refuse("unknown element <" + tag.substring(0, 40) + ">");
    }
    // A mute belongs to a channel whose level is set, to 0.
    for (int c = 1; c <= 4; ++c)
        if (p->muteRestore[(size_t)c - 1] != unset && p->fields[(size_t)sound_controls::level_index(c)] != 0)
            return refuse("channel " + juce::String(c) + " is muted but its level is not 0");
    // Reached only when every muted channel had its level set to exactly 0 by <device>. A level
    // left unset (-1) fails that check, and because the check runs after the loop, a <mute> may
    // come before <device>.
    return p;
}
