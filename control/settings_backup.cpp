/*
 * Exports the panel's settings to one XML file and imports them back. Export copies each keyed
 * line of the settings INI that passes the key and value checks, skipping secrets and lines before
 * any section. It then adds the hotkey table and the profile list as XML under an rx40backup root.
 * Import parses and checks every part before writing anything. It then copies the current
 * settings, hotkey and profile files into a timestamped folder, and only after that writes the
 * settings, the hotkeys and the profiles.
 */
#include "control/settings_backup.h"
#include "platform/file_replace.h"
#include "platform/ini_document.h"
#include "platform/profile_ini.h"
#include "platform/program_settings.h"
#include "platform/utf8_text.h"
#include "platform/xml_input.h"
#include "soundboard/hotkey_table.h"

namespace settings_backup
{
namespace
{
// Secrets stay on the machine they were made on.
bool kept_out(const juce::String& key)
{
    // The check is case-insensitive, so RemoteToken is left out as well; export and import both
    // apply it.
    return key.equalsIgnoreCase("obsPassword") || key.equalsIgnoreCase("remoteToken");
}

// Accepts 1 to 40 letters, digits or underscores; import applies it to section names too.
bool valid_key(const juce::String& key)
{
    return key.isNotEmpty() && key.length() <= 40 &&
           key.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

// Allows up to 400 characters and no control character, so a value cannot break an INI line; a
// newline (0x0A) is refused.
bool valid_value(const juce::String& value)
{
    if (value.length() > 400) return false;
    for (auto p = value.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f) return false;
    return true;
}

struct setting
{
    juce::String section, key, value;
};
} // namespace

bool export_to(const juce::File& file, const profile_store& profiles, juce::String& error)
{
    juce::XmlElement root("rx40backup");
    root.setAttribute("version", 1);
    auto* settings = root.createNewChildElement("settings");
    const auto ini = platform::ini_document::read(platform::settings_file());
    juce::String section;
    for (const auto& line : ini.lines)
    {
        if (platform::is_ini_section_line(line.text))
        {
            section = platform::ini_section_name(line.text);
            continue;
        }
        juce::String value;
        const auto key = platform::ini_key(line.text, &value);
        // On export a failing line is skipped, not an error, as is every line before the first
        // section header.
        if (!valid_key(key) || kept_out(key) || !valid_value(value) || section.isEmpty()) continue;
        auto* e = settings->createNewChildElement("set");
        e->setAttribute("section", section);
        e->setAttribute("key", key);
        // Stored trimmed, and import writes back that same trimmed text.
        e->setAttribute("value", value.trim());
    }
    hotkey_table keys;
    keys.load();
    // release() hands the parsed element to root, which then owns it; a text that fails to parse
    // is left out without an error.
    if (auto hotkeys = platform::parse_xml(keys.file_text())) root.addChildElement(hotkeys.release());
    if (auto list = platform::parse_xml(profile_store::text_of(profiles.all(), profiles.obs_rules())))
        root.addChildElement(list.release());
    // error carries only the file path, for the caller to word.
    if (!platform::replace_file(file, root.toString()))
    {
        error = file.getFullPathName();
        return false;
    }
    return true;
}

bool import_from(const juce::File& file, profile_store& profiles, juce::String& error)
{
    // The size is checked before the file is read into memory.
    if (!file.existsAsFile() || file.getSize() > max_file_bytes)
    {
        error = "not a settings file (missing or too large)";
        return false;
    }
    const auto root = platform::parse_xml(platform::utf8_file_text(file));
    if (root == nullptr || !root->hasTagName("rx40backup") || root->getIntAttribute("version") != 1)
    {
        error = "not a settings file of this panel, or a damaged one";
        return false;
    }
    // Everything is checked first.
    std::vector<setting> settings;
    const juce::XmlElement *hotkeys = nullptr, *profileList = nullptr;
    for (auto* e : root->getChildIterator())
    {
        if (e->hasTagName("settings"))
        {
            for (auto* s : e->getChildIterator())
            {
                setting one{s->getStringAttribute("section"), s->getStringAttribute("key"),
                            s->getStringAttribute("value")};
                // Any bad entry fails the whole import before anything is written. The 1001st
                // entry fails it too, since 1000 are already held.
                if (!s->hasTagName("set") || !valid_key(one.section) || !valid_key(one.key) ||
                    kept_out(one.key) || !valid_value(one.value) || settings.size() >= 1000)
                {
                    error = "a setting that is not valid: " + one.key.substring(0, 40);
                    return false;
                }
                settings.push_back(one);
            }
        }
        else if (e->hasTagName("hotkey") && hotkeys == nullptr)
            hotkeys = e;
        else if (e->hasTagName("profiles") && profileList == nullptr)
            profileList = e;
        else
        {
            // Only the first hotkey and the first profiles element are taken; a second one lands
            // here and fails the import.
            error = "an unknown part: <" + e->getTagName().substring(0, 40) + ">";
            return false;
        }
    }
    std::vector<profile> newProfiles;
    std::vector<obs_rule> newRules;
    if (profileList != nullptr)
    {
        juce::StringArray problems;
        // Profiles are parsed into new vectors, so the store stays untouched if any problem is
        // found.
        if (!profile_store::read_text(profileList->toString(), newProfiles, newRules, problems) ||
            !problems.isEmpty())
        {
            error = problems.joinIntoString("\n");
            return false;
        }
    }
    hotkey_table keys;
    // The hotkeys are parsed now, before any file is touched; the table is saved further down.
    if (hotkeys != nullptr) keys.add_from_text(hotkeys->toString());

    // A copy of what is replaced, then the files.
    const auto settingFolder = platform::settings_file().getParentDirectory();
    // Named to the second, so two imports within the same second share a folder.
    const auto kept = settingFolder.getChildFile("before-import-" +
                                                 juce::Time::getCurrentTime().formatted("%Y%m%d-%H%M%S"));
    // Only files that exist are copied, and the folder is created only when there is one to copy.
    for (const auto& f :
         {platform::settings_file(), hotkey_table::default_file(), profile_store::default_file()})
        if (f.existsAsFile() && (!kept.createDirectory() ||
                                 !platform::replace_file_with_copy(kept.getChildFile(f.getFileName()), f)))
        {
            error = "the current settings could not be kept in " + kept.getFullPathName();
            return false;
        }
    // Written one key at a time into the existing INI; nothing here removes keys that the backup
    // does not hold.
    for (const auto& s : settings)
        if (!platform::write_private_profile_string(s.section, s.key, s.value, platform::settings_file()))
        {
            error = platform::settings_file().getFullPathName();
            return false;
        }
    if (hotkeys != nullptr && !keys.save(hotkey_table::default_file()))
    {
        error = hotkey_table::default_file().getFullPathName();
        return false;
    }
    // Profiles are replaced last, in memory through the store, after every file write above has
    // succeeded.
    if (profileList != nullptr) profiles.replace_all(std::move(newProfiles), std::move(newRules));
    return true;
}
} // namespace settings_backup
