#pragma once
#include <juce_core/juce_core.h>

// "KQ" while no device is connected, else the model the device reported.
juce::String connected_model();
void set_connected_model(const juce::String& model);
// 1 wired (KQ3, KQ3X), 2 wireless (LN7, LN5), else 0; exact names.
int connected_model_kind();
