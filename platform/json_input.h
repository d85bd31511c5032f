#pragma once
#include <juce_core/juce_core.h>
#include <string>

namespace platform
{
// The deepest nesting of arrays and objects parse_json accepts (the framework's parser recurses
// once per level).
constexpr int max_json_depth = 16;

// How deep arrays and objects nest in TEXT, brackets inside strings not counted.
int json_nesting(const std::string& text);

// JSON::parse for text from the network or a file: the depth looked at before the text reaches
// the parser (void when deeper than MAXDEPTH), invalid UTF-8 mended.
juce::var parse_json(const std::string& text, int maxDepth = max_json_depth);
} // namespace platform
