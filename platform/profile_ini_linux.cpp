#include "platform/ini_document.h"
#include "platform/profile_ini.h"

namespace platform
{
juce::String get_private_profile_string(const juce::String& section, const juce::String& key,
                                        const juce::String& defaultValue, const juce::File& file)
{
    const auto value = ini_value(section, key, file);
    return value ? value->trim().unquoted() : defaultValue;
}

int get_private_profile_int(const juce::String& section, const juce::String& key, int defaultValue,
                            const juce::File& file)
{
    const auto value = ini_value(section, key, file);
    if (!value) return defaultValue;
    // Like Windows: leading digits count ("12abc" is 12), no digits give 0, an empty value the
    // default.
    auto text = value->trim();
    if (text.isEmpty()) return defaultValue;
    bool negative = text.startsWithChar('-');
    if (negative) text = text.substring(1);
    juce::int64 n = 0;
    for (auto c : text)
    {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > 0xffffffffLL) break;
    }
    auto result = static_cast<int>(static_cast<juce::uint32>(n));
    return negative ? -result : result;
}

} // namespace platform
