/*
 * Writes the preset list as an XML document and reads one back. list_file_text builds the text in
 * a memory stream, one category element per preset with its parameters as item lines, and
 * write_list_file replaces the file with it. load_list_text parses a document, checks its root and
 * keeps only entries whose names carry the import suffix and, once that is cut off, the online
 * suffix of the chosen language.
 */
#include "presets/list_file.h"
#include "platform/data_folder.h"
#include "platform/file_replace.h"
#include "platform/ui_language.h"
#include "platform/utf8_text.h"
#include "platform/xml_input.h"

namespace
{
// The ampersand is replaced first, so the entities added after it are not escaped twice.
juce::String attribute_text(const juce::String& name)
{
    // Only text our own reader takes back: a name is never the reason the file is refused.
    return platform::valid_text(name)
        .replace("&", "&amp;")
        .replace("<", "&lt;")
        .replace(">", "&gt;")
        .replace("\"", "&quot;");
}

void append_items(juce::MemoryOutputStream& text, const effect_preset& p, int first, int last)
{
    // From first to last inclusive: 1 and 17 give 17 lines, "<item para1=...>" through "<item
    // para17=...>".
    for (int para = first; para <= last; ++para)
        text << "<item para" << para << "=\"" << p.get(para) << "\"/>\r\n";
}
} // namespace

juce::File list_file_path()
{
    return platform::data_file("\\setting\\list_new.xml");
}

juce::String list_file_text(const preset_list& list)
{
    // A stream, not a String: appending to a String measures it each time, which is quadratic
    // for a 3 MB file.
    juce::MemoryOutputStream text((size_t)list.count() * 1600 + 100);
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<effect_vk2max_list>\r\n";
    // At most capacity presets are written, even if count reports more.
    const int n = juce::jmin(list.count(), preset_list::capacity);
    for (int i = 0; i < n; ++i)
    {
        const auto& p = list.record(i);
        text << "<category description=\"" << attribute_text(list.name(i)) << "\">\r\n";
        append_items(text, p, 1, 17);
        // Parameters 18 to 46 and 47 to 67 are written only when those sections are not all zero.
        if (!p.reverb_zero()) append_items(text, p, 18, 46);
        if (!p.echo_zero()) append_items(text, p, 47, 67);
        text << "</category>\r\n";
    }
    text << "</effect_vk2max_list>\r\n";
    return text.toUTF8();
}

bool write_list_file(const preset_list& list, const juce::File& file)
{
    // An empty list leaves any existing file as it is and reports false.
    if (list.count() == 0) return false;
    return platform::replace_file(file, list_file_text(list));
}

int load_list_text(preset_list& list, const juce::String& text, bool english)
{
    const auto root = platform::parse_xml(text);
    // On a document that fails to parse or has the wrong root, the list is left untouched;
    // otherwise it is cleared before reading.
    if (root == nullptr || !is_list_root(*root)) return 0;
    list.clear();
    const auto imported = import_suffix();
    const auto suffix = online_suffix(english);
    for (auto* child : root->getChildIterator())
    {
        if (list.full()) break;
        effect_preset scratch;
        auto name = read_para_category(child, scratch);
        // Names without the import suffix are skipped. For the rest the suffix is cut off, and the
        // remaining name must contain the language's online suffix.
        if (!name.contains(imported)) continue;
        name = name.dropLastCharacters(imported.length());
        if (name.contains(suffix)) list.append(name, scratch);
    }
    return list.count();
}

int load_list_file(preset_list& list, const juce::File& file, bool english)
{
    if (!file.existsAsFile()) return 0;
    return load_list_text(list, platform::utf8_file_text(file), english);
}

int load_list_file(preset_list& list)
{
    return load_list_file(list, list_file_path(), platform::ui_is_english());
}
