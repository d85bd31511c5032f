#pragma once
#include <functional>
#include <juce_core/juce_core.h>

// A key's action runs through the command line's code, which lives above the sound board: the
// application sets this hook; unset, actions do nothing.
struct sound_board_hooks
{
    std::function<void(const juce::StringArray& commandLine)> run_action;
};
sound_board_hooks& board_hooks();
