/*
 * Carries out commands on both ends of the command channel. In the starting copy, run_command_line
 * answers invalid, --help and --version itself. It sends anything else as the raw arguments to the
 * running copy and prints the answer, and with --watch it keeps printing until the link goes
 * quiet. In the running copy, run_panel_command refuses device commands without a device, then
 * maps each kind onto panel_control calls. The status and lists helpers build the text and JSON
 * answers. Each answer pairs an exit status with text, printed to stdout when it is ok and to
 * stderr otherwise.
 */
#include "control/panel_commands.h"
#include "device/connected_model.h"
#include "device/device_link.h"
#include "device/ui_para_fields.h"
#include "platform/data_folder.h"
#include "platform/program_folder.h"
#include "platform/ui_language.h"
#include <cstdio>

namespace
{
command_channel::answer done(const juce::String& text = {})
{
    return {exit_status::ok, text};
}

// The status is passed as given, so callers also use it for exit_status::failed.
command_channel::answer refused(int status, const juce::String& text)
{
    return {status, text};
}

// The one line of --status.
juce::String status_line(const panel_state& state)
{
    // Without a device the line says only this; with one it reads like "MODEL connected, battery
    // 4/6, mode 2 NAME, volume1 80, ...".
    if (!state.connected) return "not connected";
    const auto& record = state.record;
    juce::StringArray items;
    items.add(state.model + " connected");
    // A level of 0 (no wireless level) leaves the battery out.
    if (state.battery > 0) items.add("battery " + juce::String(state.battery) + "/6");
    const int mode = record.mode;
    // Only modes 0-5 are given to mode_name; a higher byte is printed bare.
    items.add("mode " + juce::String(mode) +
              (mode <= 5 ? juce::String(" ") + device_link::mode_name(mode) : juce::String()));
    // Gathered in an array so the loop can take channel N's level at N-1.
    const uint8_t volumes[4] = {record.volume1, record.volume2, record.volume3, record.volume4};
    for (int channel = 1; channel <= 4; ++channel)
        items.add("volume" + juce::String(channel) + " " + juce::String(volumes[channel - 1]) +
                  (state.muted[(size_t)channel - 1] ? " muted" : ""));
    return items.joinIntoString(", ");
}
} // namespace

namespace
{
command_channel::answer run_profile_command(const panel_command& command, panel_control& control,
                                            const panel_state& state)
{
    if (command.action == "save")
    {
        // A failed save is the file or the name, not the request, hence status 1 rather than 2.
        if (!control.save_profile(command.text))
            return refused(exit_status::failed, "the profile could not be saved");
        return done();
    }
    if (command.action == "delete")
    {
        if (!control.delete_profile(command.text))
            return refused(exit_status::bad_request, "there is no profile named " + command.text);
        return done();
    }
    auto name = command.text;
    if (command.step != 0)
    {
        const auto names = control.lists().profiles;
        if (names.isEmpty()) return refused(exit_status::bad_request, "there are no profiles");
        // From the one the panel is set to, else the one last applied; else from the ends.
        int at = names.indexOf(state.profile.isNotEmpty() ? state.profile : control.last_profile());
        // With no known start, next begins at -1 and lands on entry 0, while previous begins at 0
        // and wraps to the last.
        if (at < 0) at = command.step > 0 ? -1 : 0;
        // Adding the size keeps the sum from going negative before %. With three names, at 2 and
        // next give (2+1+3)%3 = 0, and at 0 and previous give (0-1+3)%3 = 2.
        name = names[(at + command.step + names.size()) % names.size()];
    }
    juce::String missingPreset;
    if (!control.apply_profile(name, missingPreset))
        return refused(exit_status::bad_request, "there is no profile named " + name);
    // A preset lost from the library still counts as done (status 0); the message tells what was
    // skipped.
    if (missingPreset.isNotEmpty())
        return done("the preset \"" + missingPreset + "\" is no longer in the library; the rest of \"" +
                    name + "\" was applied");
    return done();
}
} // namespace

juce::String status_json(const panel_state& state, bool withDataFolder)
{
    auto* object = new juce::DynamicObject();
    // Wrapping the new object in a var at once gives it an owner for the rest of the function.
    const juce::var result(object);
    // The form's version: fields are only ever added within one.
    object->setProperty("interface", status_interface_version);
    object->setProperty("connected", state.connected);
    // Values that do not apply are set to an empty var rather than left out, so every field is
    // always present.
    object->setProperty("model", state.connected ? juce::var(state.model) : juce::var());
    object->setProperty("battery", state.battery > 0 ? juce::var(state.battery) : juce::var());
    if (withDataFolder) object->setProperty("dataFolder", platform::data_folder().getFullPathName());
    object->setProperty("library", state.library);
    object->setProperty("problem", state.problem.isNotEmpty() ? juce::var(state.problem) : juce::var());
    // Each record byte becomes its own property under its field's name, the same names --set
    // accepts.
    for (int i = 0; i < ui_para::size; ++i)
        object->setProperty(ui_para_fields::at(i).name, (int)state.record.bytes()[i]);
    for (int channel = 1; channel <= 4; ++channel)
        object->setProperty("mute" + juce::String(channel), state.muted[(size_t)channel - 1]);
    object->setProperty("board", state.board);
    object->setProperty("playing", state.playing.isNotEmpty() ? juce::var(state.playing) : juce::var());
    object->setProperty("preset", state.preset.isNotEmpty() ? juce::var(state.preset) : juce::var());
    object->setProperty("profile", state.profile.isNotEmpty() ? juce::var(state.profile) : juce::var());
    object->setProperty("obs", state.obs);
    // Written on one line, so a watcher reads one object per line.
    return juce::JSON::toString(result, true);
}

juce::String lists_json(const panel_lists& lists)
{
    auto* object = new juce::DynamicObject();
    const juce::var result(object);
    // The interface language is reported only as "en" or "zh".
    object->setProperty("lang", platform::ui_is_english() ? "en" : "zh");
    juce::Array<juce::var> presets, pads;
    for (const auto& name : lists.presets)
        presets.add(name);
    for (const auto& name : lists.pads)
        pads.add(name);
    object->setProperty("presets", presets);
    object->setProperty("preset", lists.preset);
    object->setProperty("pads", pads);
    juce::Array<juce::var> profiles;
    for (const auto& name : lists.profiles)
        profiles.add(name);
    object->setProperty("profiles", profiles);
    return juce::JSON::toString(result, true);
}

command_channel::answer run_panel_command(const panel_command& command, panel_control& control)
{
    // The running copy parses what it is sent again, so a bad request ends here with status 2
    // before anything is touched.
    if (command.what == panel_command::invalid) return refused(exit_status::bad_request, command.error);
    // State read once, before any change; the mute and board toggles invert these values.
    const auto state = control.state();
    if (command.needs_device() && !state.connected)
        return refused(exit_status::no_device, "no device connected");

    switch (command.what)
    {
    case panel_command::status:
    {
        auto reply = done(command.json ? status_json(state) : status_line(state));
        reply.watch = command.watch;
        return reply;
    }
    case panel_command::set:
    {
        juce::StringArray lines;
        // Only the bytes that changed are reported, as name=value read back from the state after
        // the change, so nothing printed means nothing changed.
        const auto changed = control.set_fields(command.sets);
        const auto now = control.state();
        for (int index : changed)
            lines.add(juce::String(ui_para_fields::at(index).name) + "=" +
                      juce::String((int)now.record.bytes()[index]));
        return done(lines.joinIntoString("\n"));
    }
    case panel_command::mode:
        control.set_mode(command.number);
        return done();
    case panel_command::mute:
        // The channel is 1-4 from parse, so the index is 0-3.
        control.set_mute(command.number, command.text == "toggle" ? !state.muted[(size_t)command.number - 1]
                                                                  : command.text == "on");
        return done();
    case panel_command::preset:
    {
        if (connected_model_kind() == 2)
            return refused(exit_status::no_device, "the effect library is not available for " + state.model);
        const auto lists = control.lists();
        const int count = lists.presets.size();
        // Stepping with an empty library is refused here, since the % below would divide by zero.
        if (command.step != 0 && count == 0) return refused(exit_status::bad_request, "the library is empty");
        // Steps wrap from the chosen entry. With five presets and none chosen (-1), previous gives
        // (-1-1+5)%5 = 3 and next gives 0. A name gives its first match, or -1, which is left to
        // apply_preset.
        const int index = command.step != 0    ? (lists.preset + command.step + count) % count
                          : command.number > 0 ? command.number - 1
                                               : lists.presets.indexOf(command.text);
        if (!control.apply_preset(index))
            return refused(exit_status::bad_request,
                           command.number > 0 ? "there is no preset " + juce::String(command.number) +
                                                    " (the library has " + juce::String(count) + ")"
                                              : "there is no preset named " + command.text);
        return done();
    }
    case panel_command::play:
        if (!control.play(command.text))
            return refused(exit_status::bad_request, "there is no sound named " + command.text);
        return done();
    case panel_command::stop_sounds:
        control.stop_sounds();
        return done();
    case panel_command::board:
        control.set_board(command.text == "toggle" ? !state.board : command.text == "on");
        return done();
    case panel_command::profile:
        return run_profile_command(command, control, state);
    case panel_command::profiles:
    {
        const auto names = control.lists().profiles;
        // Plain names go one to a line; --json gives them as one JSON array.
        if (!command.json) return done(names.joinIntoString("\n"));
        juce::Array<juce::var> list;
        for (const auto& name : names)
            list.add(name);
        return done(juce::JSON::toString(list, true));
    }
    case panel_command::lists:
        return done(lists_json(control.lists()));
    case panel_command::help:
        return done(usage_text());
    case panel_command::version:
        return done(platform::program_version());
    // show and start_hidden only need the running copy to be reached, so they answer done with no
    // text.
    default:
        return done();
    }
}

int run_command_line(const juce::String& appName, const juce::StringArray& args)
{
    const auto command = panel_command::parse(args);
    command_channel::answer reply;
    if (command.what == panel_command::invalid)
        reply = {exit_status::bad_request, command.error};
    else if (command.what == panel_command::help)
        reply = {exit_status::ok, usage_text()};
    else if (command.what == panel_command::version)
        reply = {exit_status::ok, "rx40panel " + platform::program_version()};
    else if (auto connection = platform::connect_to_running_copy(appName, 5000); connection == nullptr)
        reply = {exit_status::no_panel, "rx40panel is not running"};
    else
    {
        // The raw arguments are sent, not the parsed command, so the running copy reparses them
        // itself.
        const auto request = command_channel::encode_request(args);
        // The first answer may take up to 30000 ms before the panel counts as silent.
        if (!connection->write(request.data(), (int)request.size()) ||
            !command_channel::read_answer(*connection, reply, 30000))
            reply = {exit_status::failed, "the running panel did not answer"};
        else if (command.watch && reply.status == exit_status::ok)
        {
            // Each change as it comes; empty answers only say the panel is still there. The
            // panel's end (or silence past three heartbeats) ends the watch.
            for (;;)
            {
                if (reply.text.isNotEmpty())
                {
                    std::printf("%s\n", reply.text.toRawUTF8());
                    std::fflush(stdout);
                }
                // Silence past three heartbeats, or the link closing, ends the watch with status 0
                // and nothing more printed.
                if (!command_channel::read_answer(*connection, reply, 3 * command_channel::heartbeat_ms))
                    return exit_status::ok;
                // An answer that is not ok during the watch leaves the loop and is printed below
                // to stderr with its status.
                if (reply.status != exit_status::ok) break;
            }
        }
    }
    auto* out = reply.status == exit_status::ok ? stdout : stderr;
    if (reply.text.isNotEmpty())
    {
        // Trailing whitespace is trimmed so that every answer, single or multi-line, ends with
        // exactly one newline.
        const auto text = reply.text.trimEnd();
        std::fprintf(out, "%s\n", text.toRawUTF8());
    }
    std::fflush(out);
    return reply.status;
}
