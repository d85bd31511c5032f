/*
 * Provides line-level INI helpers: reading a section header, a key and its value, plus a lookup
 * that reads the whole file through ini_document and scans it in order. Section and key matching
 * ignores case, and the first match in the file wins.
 */
#include "platform/ini_document.h"

namespace platform
{
juce::String ini_section_name(const juce::String& line)
{
    auto t = line.trim();
    if (!t.startsWithChar('[')) return {};
    auto end = t.indexOfChar(']');
    // "[ Main ]" gives "Main"; a line with no ']' after its '[' gives empty.
    return end > 0 ? t.substring(1, end).trim() : juce::String();
}

bool is_ini_section_line(const juce::String& line)
{
    return line.trimStart().startsWithChar('[');
}

juce::String ini_key(const juce::String& line, juce::String* value)
{
    auto t = line.trimStart();
    if (t.startsWithChar(';') || t.startsWithChar('#')) return {};
    auto eq = t.indexOfChar('=');
    // eq <= 0 excludes lines without '=' as well as lines starting with it, such as "=x".
    if (eq <= 0) return {};
    if (value != nullptr) *value = t.substring(eq + 1).trim();
    return t.substring(0, eq).trim();
}

std::optional<juce::String> ini_value(const juce::String& section, const juce::String& key,
                                      const juce::File& file)
{
    bool inSection = false;
    for (auto& l : ini_document::read(file).lines)
    {
        const auto& line = l.text;
        if (is_ini_section_line(line))
        {
            inSection = ini_section_name(line).equalsIgnoreCase(section);
            continue;
        }
        juce::String value;
        if (inSection && ini_key(line, &value).equalsIgnoreCase(key)) return value;
    }
    return std::nullopt;
}
} // namespace platform
