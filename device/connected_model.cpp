/*
 * Holds the connected device's model name in one function-local static, which the functions below
 * read and replace, and maps exact model names to a kind number.
 */
#include "device/connected_model.h"

namespace
{
juce::String& model_name()
{
    static juce::String name("KQ");
    return name;
}
} // namespace

juce::String connected_model()
{
    return model_name();
}
void set_connected_model(const juce::String& model)
{
    model_name() = model;
}

int connected_model_kind()
{
    const auto& model = model_name();
    if (model == "KQ3" || model == "KQ3X") return 1;
    if (model == "LN7" || model == "LN5") return 2;
    return 0;
}
