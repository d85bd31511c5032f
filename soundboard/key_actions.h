#pragma once
#include "soundboard/hotkey_table.h"
#include <vector>

// The actions the Hotkeys dialog offers for a key: command lines of the panel's own, each with
// its label in the interface's language.
struct key_action
{
    juce::String command;
    juce::String label;
};
std::vector<key_action> key_action_catalog();
// The catalog's label of COMMAND, or the command itself for one written by hand.
juce::String key_action_label(const juce::String& command);

// What already uses CODE in TABLE, named for the user: an action's label or a sound's name;
// empty when the key is free. The action EXCEPT_COMMAND, being set, does not count.
juce::String key_in_use_by(const hotkey_table& table, int code, const juce::String& exceptCommand = {});
// The refusal of a key bound twice.
juce::String key_taken_message(const juce::String& user);
