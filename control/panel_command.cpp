/*
 * Turns a start's arguments into one panel_command. The first word picks the kind, and each kind
 * checks how many arguments follow it and what they hold. Any mistake replaces the whole command
 * with an invalid one that carries the line for standard error. No arguments give the default
 * show. Numbers count only as plain digits, so signs, spaces and more than six digits become -1
 * and then fail the range checks. usage_text is the help that --help prints.
 */
#include "control/panel_command.h"
#include "control/profile.h"
#include "device/ui_para_fields.h"

namespace
{
// A plain decimal number of at most six digits, else -1.
int number_of(const juce::String& text)
{
    // Six digits keep getIntValue well inside int. -1 fails the mode and mute ranges, and --preset
    // takes it to mean a name.
    if (text.isEmpty() || text.length() > 6 || !text.containsOnly("0123456789")) return -1;
    return text.getIntValue();
}

// Only the kind and message are set; every other field keeps its default.
panel_command fault(const juce::String& message)
{
    panel_command c;
    c.what = panel_command::invalid;
    c.error = message;
    return c;
}
} // namespace

panel_command panel_command::parse(const juce::StringArray& args)
{
    panel_command c;
    if (args.isEmpty()) return c;
    const auto& word = args[0];
    const int extra = args.size() - 1;
    // On a wrong count this replaces c with the usage fault, so a caller that returns c after
    // false returns that fault.
    auto exactly = [&](int count, const char* form) -> bool
    {
        if (extra == count) return true;
        c = fault("usage: rx40panel " + juce::String(form));
        return false;
    };

    if (word == "--help" || word == "-h")
    {
        if (exactly(0, "--help")) c.what = help;
    }
    else if (word == "--hidden")
    {
        if (exactly(0, "--hidden")) c.what = start_hidden;
    }
    else if (word == "--version")
    {
        if (exactly(0, "--version")) c.what = version;
    }
    else if (word == "--status")
    {
        // --watch: a JSON line now and one each time it changes.
        const bool watch = args.contains("--watch"), json = args.contains("--json");
        // Each flag counts once, so the extras must be exactly the flags present. "--status --json
        // --json" has two extras but one flag and fails.
        if (extra == (int)watch + (int)json)
        {
            c.what = status;
            // Watching always answers in JSON, even without --json.
            c.json = json || watch;
            c.watch = watch;
        }
        else
            c = fault("usage: rx40panel --status [--json] [--watch]");
    }
    else if (word == "--set")
    {
        // The first bad pair returns a fault, which drops every pair read before it, so the device
        // is never set in part.
        if (extra == 0) return fault("usage: rx40panel --set NAME=VALUE ...");
        c.what = set;
        for (int i = 1; i < args.size(); ++i)
        {
            const auto& pair = args[i];
            const auto name = pair.upToFirstOccurrenceOf("=", false, false);
            // A pair without '=' gets index -1, so "volume1" alone is reported as an unknown
            // field.
            const int index = pair.containsChar('=') ? ui_para_fields::index_of(name) : -1;
            if (index < 0) return fault("unknown field in '" + pair + "'");
            const auto& field = ui_para_fields::at(index);
            if (!field.writable) return fault(name + " is the device's own and cannot be set");
            // The text after the first '=' is the value; "volume1=" gives -1, which field.allows
            // judges.
            const int value = number_of(pair.fromFirstOccurrenceOf("=", false, false));
            if (!field.allows(value)) return fault("the value of " + name + " must be " + field.values);
            // Pairs keep their given order; a field named twice is kept twice.
            c.sets.emplace_back(index, value);
        }
    }
    else if (word == "--mode")
    {
        if (!exactly(1, "--mode N")) return c;
        c.number = number_of(args[1]);
        if (c.number < 0 || c.number > 5) return fault("the mode must be 0-5");
        c.what = mode;
    }
    else if (word == "--mute")
    {
        if (!exactly(2, "--mute CHANNEL on|off|toggle")) return c;
        c.number = number_of(args[1]);
        if (c.number < 1 || c.number > 4) return fault("the channel must be 1-4");
        c.text = args[2];
        if (c.text != "on" && c.text != "off" && c.text != "toggle") return fault("say on, off or toggle");
        c.what = mute;
    }
    else if (word == "--preset")
    {
        if (!exactly(1, "--preset N|NAME|next|previous")) return c;
        // This is checked before number_of, which would turn an empty text into -1 and so into a
        // name.
        if (args[1].isEmpty()) return fault("the preset name is empty");
        // next and previous are matched first, so no preset with either name can be reached by
        // name; number stays 0.
        if (args[1] == "next" || args[1] == "previous")
        {
            c.step = args[1] == "next" ? 1 : -1;
            c.what = preset;
            return c;
        }
        c.number = number_of(args[1]);
        // "0" is refused, while "007" reads as entry 7.
        if (c.number == 0) return fault("presets count from 1");
        // Any text that is not six digits at most becomes a name, with number 0 marking "by name".
        // "Hall" and "1234567" both go this way.
        if (c.number < 0)
        {
            c.number = 0;
            c.text = args[1];
        }
        c.what = preset;
    }
    else if (word == "--play")
    {
        if (!exactly(1, "--play NAME")) return c;
        if (args[1].isEmpty()) return fault("the sound name is empty");
        c.text = args[1];
        c.what = play;
    }
    else if (word == "--stop-sounds")
    {
        if (exactly(0, "--stop-sounds")) c.what = stop_sounds;
    }
    else if (word == "--board")
    {
        if (!exactly(1, "--board on|off|toggle")) return c;
        c.text = args[1];
        if (c.text != "on" && c.text != "off" && c.text != "toggle") return fault("say on, off or toggle");
        c.what = board;
    }
    else if (word == "--profile")
    {
        const juce::String form = "--profile NAME|next|previous, --profile save|delete|apply NAME";
        // "apply NAME" also reaches a profile named like a word of this command.
        if (extra == 2 && (args[1] == "save" || args[1] == "delete" || args[1] == "apply"))
        {
            c.action = args[1];
            c.text = args[2];
        }
        else if (extra == 1)
        {
            c.action = "apply";
            if (args[1] == "next" || args[1] == "previous")
                c.step = args[1] == "next" ? 1 : -1;
            else
                c.text = args[1];
        }
        else
            return fault("usage: rx40panel " + form);
        // Stepping leaves text empty, so the name is checked only when a name was given.
        if (c.step == 0 && !valid_profile_name(c.text))
            return fault("a profile's name is 1-" + juce::String(max_profile_name) +
                         " characters, without control characters");
        c.what = profile;
    }
    else if (word == "--profiles")
    {
        // Only --json may follow; "--profiles x" has one extra but no --json and fails.
        if (extra == (int)args.contains("--json"))
        {
            c.what = profiles;
            c.json = extra == 1;
        }
        else
            c = fault("usage: rx40panel --profiles [--json]");
    }
    else if (word == "--lists")
    {
        if (extra == 0)
            c.what = lists;
        else
            c = fault("usage: rx40panel --lists");
    }
    else
        c = fault("unknown command: " + word + " (see rx40panel --help)");
    return c;
}

juce::String usage_text()
{
    // Exit statuses listed here follow the exit_status constants.
    return "usage: rx40panel [COMMAND]\n"
           "Without a command: start the panel, or show the running panel's window.\n"
           "  --hidden                    start with the window hidden in the tray (as at login),\n"
           "                              or do nothing when the panel runs already\n"
           "A command goes to the running panel of this user, which answers here:\n"
           "  --status [--json]           the device, its battery, mode, volumes and mutes\n"
           "  --status --watch            a JSON line now and one each time the status changes\n"
           "  --set NAME=VALUE ...        change fields of the device record in one step\n"
           "                              (volume1-4, mode, eqPreset, lightMode, ...)\n"
           "  --mode N                    effect mode 0-5, as a click on the quick page\n"
           "  --mute CHANNEL on|off|toggle  mute channel 1-4, or release it\n"
           "  --preset N|NAME             apply library entry N (from 1) or the first named NAME;\n"
           "           next|previous      or the entry after or before the one chosen\n"
           "  --play NAME                 play a sound of the sound folder\n"
           "  --stop-sounds               stop playing\n"
           "  --board on|off|toggle       the sound board's hotkeys\n"
           "  --profile NAME|next|previous  apply a profile, or the one after or before\n"
           "  --profile save|delete NAME  save the settings now as profile NAME, or delete it\n"
           "  --profile apply NAME        apply profile NAME, whatever its name\n"
           "  --profiles [--json]         the profiles, one a line\n"
           "  --lists                     what can be chosen, as JSON: the library's presets,\n"
           "                              the pads, the profiles, the interface's language\n"
           "  --help, --version\n"
           "Exit status: 0 done, 2 bad command or value, 3 no panel running, 4 no device connected.\n";
}
