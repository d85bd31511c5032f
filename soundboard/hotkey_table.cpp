/*
 * Converts hotkey codes to labels and volumes to player levels, and reads and writes the hotkey
 * table's XML file. file_text writes sound items, then pad volumes, then toggle modes, then
 * actions, storing each name as Base64 of its UTF-8 bytes. add_from_text reads the same elements
 * back by tag and attribute count, so both must agree on element shapes and attribute order.
 */
#include "soundboard/hotkey_table.h"
#include "platform/data_folder.h"
#include "platform/file_replace.h"
#include "platform/utf8_text.h"
#include "platform/xml_input.h"
#include <cmath>

namespace hotkey
{
juce::String pad_label(int code, bool english)
{
    juce::String label;
    if (code & alt) label << "Alt+";
    if (code & ctrl) label << "Ctrl+";
    if (code & shift) label << "Shift+";
    // The unsigned shift keeps the key number non-negative even when bit 31 is set. Example:
    // 0x00630002 gives key 0x63, so the label is Ctrl+ followed by the keypad name and 3.
    const int key = (int)((unsigned)code >> 16);
    // Only 0x61 to 0x69, keypad 1 to 9, get the keypad name; any other key number is printed as
    // the character with that number.
    if (key >= 0x61 && key <= 0x69)
        label << (english ? juce::String("Numpad") : juce::String(juce::CharPointer_UTF8("小键盘")))
              << (key - 0x60);
    else
        label << juce::String::charToString((juce::juce_wchar)key);
    return label;
}

juce::String dialog_label(int keyCode, bool ctrlHeld, bool shiftHeld, bool altHeld)
{
    juce::String label;
    if (ctrlHeld) label << "Ctrl+";
    if (shiftHeld) label << "Shift+";
    if (altHeld) label << "ALt+";
    // Framework key codes 0x10060 to 0x10069 are the keypad digits 0 to 9; for example 0x10067
    // gives digit 7.
    const int digit = keyCode - 0x10060;
    if (digit >= 0 && digit <= 9)
        label << juce::String(juce::CharPointer_UTF8("小键盘")) << digit;
    else
        label << juce::String::charToString((juce::juce_wchar)(keyCode & 0xffff));
    return label;
}

int dialog_code(int keyCode, bool ctrlHeld, bool shiftHeld, bool altHeld)
{
    // 32 bits: the framework's extended-key flag (bit 16) falls off the top.
    return make(keyCode & 0xffff, altHeld, ctrlHeld, shiftHeld);
}

int player_level(int volume)
{
    // Maps volume 1 to 1000 linearly onto -3996 to 0, so 500 gives -2000; zero or below is silence
    // at -10000.
    return volume > 0 ? volume * 4 - 4000 : -10000;
}

int player_level(int volume, int padPercent)
{
    if (padPercent >= 100) return player_level(volume);
    if (padPercent <= 0) return -10000;
    // The pad percentage becomes a gain in hundredths of a decibel: 50 % gives 2000 × log10(0.5) ≈
    // -602, so volume 1000 with pad 50 plays at -602.
    const int pad = (int)std::lround(2000.0 * std::log10(padPercent / 100.0));
    return juce::jmax(-10000, player_level(volume) + pad);
}
} // namespace hotkey

namespace
{
const char* const header = "<?xml version=\"1.0\" encoding=\"UTF - 8\"?><hotkey>";

juce::String xml_escaped(const juce::String& text)
{
    // The ampersand is replaced first, so the entities made for < and > are not escaped a second
    // time.
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
}
} // namespace

int hotkey_table::first_code_of(const juce::String& name) const
{
    for (juce::HashMap<int, juce::String>::Iterator i(map); i.next();)
        if (i.getValue() == name) return i.getKey();
    return 0;
}

juce::String hotkey_table::file_text() const
{
    juce::MemoryOutputStream text;
    text << header;
    for_each(
        [&](int code, const juce::String& name)
        {
            // Base64 of the UTF-8 bytes lets any name, quotes and non-ASCII characters included,
            // sit inside the attribute without escaping.
            juce::MemoryBlock bytes(name.toRawUTF8(), name.getNumBytesAsUTF8());
            // The file attribute must stay first and the key second, because add_from_text reads a
            // sound item's attributes by position, not by name.
            text << "<item file=\"" << bytes.toBase64Encoding() << "\"  key=\"" << code << "\" />";
        });
    for (const auto& [name, percent] : padVolumes)
    {
        juce::MemoryBlock bytes(name.toRawUTF8(), name.getNumBytesAsUTF8());
        text << "<pad file=\"" << bytes.toBase64Encoding() << "\">volume=" << percent << "</pad>";
    }
    for (const auto& name : togglePads)
    {
        juce::MemoryBlock bytes(name.toRawUTF8(), name.getNumBytesAsUTF8());
        text << "<mode file=\"" << bytes.toBase64Encoding() << "\">toggle</mode>";
    }
    for (const auto& [code, command] : actions)
        text << "<action key=\"" << code << "\">" << xml_escaped(command) << "</action>";
    text << "</hotkey>";
    return text.toUTF8();
}

void hotkey_table::add_from_text(const juce::String& text)
{
    const auto root = platform::parse_xml(text);
    if (root == nullptr) return;
    for (auto* item : root->getChildIterator())
    {
        if (item->hasTagName("action") && item->getNumAttributes() == 1 && item->hasAttribute("key"))
        {
            const auto key = item->getStringAttribute("key");
            const auto command = item->getAllSubText();
            // A command line of ours is short; anything else is not one.
            if (key.containsOnly("0123456789") && key.isNotEmpty() && key.length() <= 10 &&
                command.length() <= 200)
                actions[key.getIntValue()] = command;
            continue;
        }
        if (item->hasTagName("pad") && item->getNumAttributes() == 1 && item->hasAttribute("file"))
        {
            juce::MemoryBlock bytes;
            const auto setting = item->getAllSubText();
            const auto value = setting.fromFirstOccurrenceOf("volume=", false, false);
            // Only "volume=" followed by 1 to 3 digits is accepted. set_pad_volume then clamps the
            // value, so volume=250 becomes 100, the default, and stores nothing.
            if (bytes.fromBase64Encoding(item->getStringAttribute("file")) && setting.startsWith("volume=") &&
                value.containsOnly("0123456789") && value.isNotEmpty() && value.length() <= 3)
                set_pad_volume(platform::utf8_text(bytes.getData(), bytes.getSize()), value.getIntValue());
            continue;
        }
        if (item->hasTagName("mode") && item->getNumAttributes() == 1 && item->hasAttribute("file"))
        {
            juce::MemoryBlock bytes;
            if (bytes.fromBase64Encoding(item->getStringAttribute("file")) &&
                item->getAllSubText() == "toggle")
                togglePads.insert(platform::utf8_text(bytes.getData(), bytes.getSize()));
            continue;
        }
        // Any remaining element with at least two attributes is taken as a sound item: attribute 0
        // is the Base64 name, attribute 1 the decimal code.
        if (item->isTextElement() || item->getNumAttributes() < 2) continue;
        juce::MemoryBlock bytes;
        bytes.fromBase64Encoding(item->getAttributeValue(0));
        const auto code = std::atoi(item->getAttributeValue(1).toRawUTF8());
        map.set(code, platform::utf8_text(bytes.getData(), bytes.getSize()));
    }
}

void hotkey_table::set_pad_volume(const juce::String& name, int percent)
{
    percent = juce::jlimit(0, 100, percent);
    if (percent == 100)
        padVolumes.erase(name); // the default is not written
    else
        padVolumes[name] = percent;
}

juce::File hotkey_table::default_file()
{
    return platform::data_file("\\setting\\hotkey.xml");
}

void hotkey_table::load(const juce::File& file)
{
    // Loading adds to the current contents; entries whose codes do not appear in the file stay as
    // they were.
    if (file.existsAsFile()) add_from_text(platform::utf8_file_text(file));
}

bool hotkey_table::save(const juce::File& file) const
{
    if (!file.getParentDirectory().createDirectory()) return false;
    // Replaced, not deleted and rewritten: a crash mid-write keeps every hotkey.
    return platform::replace_file(file, file_text());
}
