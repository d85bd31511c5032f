#include "platform/profile_ini.h"
#include "platform/file_replace.h"
#include "platform/ini_document.h"

namespace platform
{
bool write_private_profile_string(const juce::String& section, const juce::String& key,
                                  const juce::String& value, const juce::File& file)
{
    if (!file.getParentDirectory().isDirectory()) return false;

    auto doc = ini_document::read(file);
    if (!doc.whole) return false; // a file we cannot read is not ours to rewrite
    const auto before = doc.bytes_of();
    const auto& lines = doc.lines;
    int sectionLine = -1, insertAt = -1;
    bool done = false;
    for (int i = 0; i < (int)lines.size() && !done; ++i)
    {
        const auto& text = lines[(size_t)i].text;
        if (is_ini_section_line(text))
        {
            if (sectionLine >= 0) break; // next section: append to ours
            if (ini_section_name(text).equalsIgnoreCase(section)) sectionLine = insertAt = i;
            continue;
        }
        if (sectionLine < 0) continue;
        if (ini_key(text).equalsIgnoreCase(key))
        {
            doc.replace((size_t)i, ini_key(text) + "=" + value);
            done = true;
        }
        else if (text.trim().isNotEmpty())
            insertAt = i;
    }
    if (!done)
    {
        if (sectionLine < 0)
        {
            doc.insert(lines.size(), "[" + section + "]");
            doc.insert(lines.size(), key + "=" + value);
        }
        else
            doc.insert((size_t)insertAt + 1, key + "=" + value);
    }

    const auto bytes = doc.bytes_of();
    if (bytes == before && file.existsAsFile()) return true; // the value is there already
    return replace_file(file, bytes.data(), bytes.size());
}
} // namespace platform
