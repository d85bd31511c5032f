#pragma once
#include "control/command_channel.h"
#include "control/panel_command.h"
#include "control/panel_control.h"

// The running copy's work for a command (a later start's, the remote page's, an action key's),
// on the message thread, through the panel's control.
command_channel::answer run_panel_command(const panel_command& command, panel_control& control);

// The version of the status object's form, its "interface": integrations (deck plugins, scripts)
// rely on it. Fields are only added within a version; one removed or changed makes the next.
constexpr int status_interface_version = 1;

// The --status --json object; the remote page's state is the same without the data folder (a
// page on another machine has no use for the user's paths). One line of JSON each.
juce::String status_json(const panel_state& state, bool withDataFolder = true);
// The remote page's lists: the library's presets and the one chosen, the pads, the interface's
// language.
juce::String lists_json(const panel_lists& lists);

// The starting copy's side: --help and --version here, anything else through the running copy.
// Prints the answer and returns the exit status.
int run_command_line(const juce::String& appName, const juce::StringArray& args);
