#include "platform/json_input.h"
#include "platform/utf8_text.h"

namespace platform
{
int json_nesting(const std::string& text)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        if (c == ']' || c == '}') --depth;
    }
    return deepest;
}

juce::var parse_json(const std::string& text, int maxDepth)
{
    if (json_nesting(text) > maxDepth) return {};
    // Escapes (\\uD800) can still name what UTF-8 cannot carry.
    return juce::JSON::parse(utf8_text(text.data(), text.size()));
}
} // namespace platform
