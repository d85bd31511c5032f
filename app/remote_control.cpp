/*
 * Carries out commands given to a later start of the program inside the copy already running, and
 * sends them there from that later start. run_command_line, on the starting side, answers --help,
 * --version and commands it cannot parse itself, and hands everything else over a connection to
 * the running copy. There it prints the answer, or the stream of answers for a watch, and returns
 * the status as the exit code. run_panel_command, in the running copy, checks the command and then
 * drives the main page's device link, effect library and sound board. status_line, status_json and
 * the two page_* functions describe that same page as text or JSON.
 */
#include "app/remote_control.h"
#include "app/version_report.h"
#include "device/connected_model.h"
#include "device/devbridge_api.h"
#include "device/ui_para_fields.h"
#include "pages/left_panel.h"
#include "platform/data_folder.h"
#include "platform/ui_language.h"
#include "soundboard/sound_button.h"
#include <cstdio>

namespace
{
bool device_connected(left_panel& page)
{
    return page.device_link().connection_state() == hard_panel::connected;
}

// The battery level of a connected wireless unit, else 0.
int battery_of(left_panel& page)
{
    // Returning 0 also stands for no battery: status_line then leaves the battery item out, and
    // status_json writes null.
    if (!device_connected(page) || left_panel::model_kind() != 2) return 0;
    return battery_level(page.device_link().record().batteryVoltage);
}

command_channel::answer done(const juce::String& text = {})
{
    return {exit_status::ok, text};
}

command_channel::answer refused(int status, const juce::String& text)
{
    return {status, text};
}
// The one line of --status.
juce::String status_line(left_panel& page)
{
    // This returns before the record is read, so the line is just "not connected".
    if (!device_connected(page)) return "not connected";
    const auto& record = page.device_link().record();
    juce::StringArray items;
    items.add(connected_model() + " connected");
    if (const int level = battery_of(page)) items.add("battery " + juce::String(level) + "/6");
    const int mode = record.mode;
    // Only modes up to 5 get a name after the number; mode 7, for example, shows as "mode 7".
    items.add("mode " + juce::String(mode) +
              (mode <= 5 ? juce::String(" ") + hard_panel::mode_name(mode) : juce::String()));
    // The four volumes are copied into an array so the loop can index them by channel, with
    // channel 1 taking volume1.
    const uint8_t volumes[4] = {record.volume1, record.volume2, record.volume3, record.volume4};
    for (int channel = 1; channel <= 4; ++channel)
        items.add("volume" + juce::String(channel) + " " + juce::String(volumes[channel - 1]) +
                  (page.muted(channel) ? " muted" : ""));
    return items.joinIntoString(", ");
}

// The JSON object of --status --json; the remote page's without the data folder (a page on
// another machine has no use for the user's paths).
juce::String status_json(left_panel& page, bool withDataFolder = true)
{
    // The var takes shared ownership of the DynamicObject, so the object lives as long as result
    // does and is never deleted by hand.
    auto* object = new juce::DynamicObject();
    const juce::var result(object);
    const bool connected = device_connected(page);
    object->setProperty("connected", connected);
    // When there is no model, no connection or a battery level of 0, the key is still written, as
    // null, rather than left out.
    object->setProperty("model", connected ? juce::var(connected_model()) : juce::var());
    const int level = battery_of(page);
    object->setProperty("battery", level > 0 ? juce::var(level) : juce::var());
    if (withDataFolder) object->setProperty("dataFolder", platform::data_folder().getFullPathName());
    object->setProperty("library", devbridge_api::process_binding().in_use());
    const auto& record = page.device_link().record();
    // Every field of the record is written under its field name as a plain number, even while no
    // device is connected.
    for (int i = 0; i < ui_para::size; ++i)
        object->setProperty(ui_para_fields::at(i).name, (int)record.bytes()[i]);
    for (int channel = 1; channel <= 4; ++channel)
        object->setProperty("mute" + juce::String(channel), page.muted(channel));
    object->setProperty("board", page.sound_board().engine().enabled);
    // Passing true to toString asks JUCE for the whole object on one line.
    return juce::JSON::toString(result, true);
}
} // namespace

juce::String page_state_json(left_panel& page)
{
    return status_json(page, false);
}

juce::String page_lists_json(left_panel& page)
{
    auto* object = new juce::DynamicObject();
    const juce::var result(object);
    object->setProperty("lang", platform::ui_is_english() ? "en" : "zh");
    auto& library = page.library();
    juce::Array<juce::var> presets, pads;
    for (int i = 0; i < library.selector_presets().count(); ++i)
        presets.add(library.selector_presets().name(i));
    auto& engine = page.sound_board().engine();
    for (int i = 0; i < engine.pad_count(); ++i)
        pads.add(engine.pad(i).name);
    object->setProperty("presets", presets);
    object->setProperty("preset", library.selected_entry());
    object->setProperty("pads", pads);
    return juce::JSON::toString(result, true);
}

command_channel::answer run_panel_command(const panel_command& command, left_panel* page)
{
    // The checks run in this order, so a malformed command is reported as bad_request even when
    // there is no page or no device.
    if (command.what == panel_command::invalid) return refused(exit_status::bad_request, command.error);
    if (page == nullptr) return refused(exit_status::failed, "the panel is not ready yet");
    if (command.needs_device() && !device_connected(*page))
        return refused(exit_status::no_device, "no device connected");

    switch (command.what)
    {
    case panel_command::status:
    {
        // The command's watch flag travels back with the answer.
        auto reply = done(command.json ? status_json(*page) : status_line(*page));
        reply.watch = command.watch;
        return reply;
    }
    case panel_command::set:
    {
        juce::StringArray lines;
        // Each line reads its byte back from the record after the set, so it shows the value the
        // record now holds, for example "volume1=5".
        for (int index : page->set_fields(command.sets))
            lines.add(juce::String(ui_para_fields::at(index).name) + "=" +
                      juce::String((int)page->device_link().record().bytes()[index]));
        return done(lines.joinIntoString("\n"));
    }
    case panel_command::mode:
        page->device_link().choose_mode(command.number);
        return done();
    case panel_command::mute:
        // "toggle" flips the current state; any other text means on only if it is exactly "on".
        page->set_mute(command.number,
                       command.text == "toggle" ? !page->muted(command.number) : command.text == "on");
        return done();
    case panel_command::preset:
    {
        auto& library = page->library();
        if (left_panel::model_kind() == 2)
            return refused(exit_status::no_device,
                           "the effect library is not available for " + connected_model());
        const int count = library.selector_presets().count();
        // Stepping takes the index modulo count, so an empty library has to be refused before that
        // division.
        if (command.step != 0 && count == 0) return refused(exit_status::bad_request, "the library is empty");
        // A step wraps around the list: with entry 0 selected, step -1 and 5 presets, (0 - 1 + 5)
        // % 5 = 4, the last preset. A positive number is 1-based and becomes a 0-based index;
        // otherwise the entry is looked up by its name.
        const int index = command.step != 0    ? (library.selected_entry() + command.step + count) % count
                          : command.number > 0 ? command.number - 1
                                               : library.entry_named(command.text);
        if (!library.apply_entry(index))
            return refused(exit_status::bad_request,
                           command.number > 0
                               ? "there is no preset " + juce::String(command.number) + " (the library has " +
                                     juce::String(library.selector_presets().count()) + ")"
                               : "there is no preset named " + command.text);
        return done();
    }
    case panel_command::play:
        if (!page->sound_board().engine().play_pad(command.text))
            return refused(exit_status::bad_request, "there is no sound named " + command.text);
        return done();
    case panel_command::stop_sounds:
        page->sound_board().engine().stop_sounds();
        return done();
    case panel_command::board:
    {
        auto& board = page->sound_board();
        // This follows the mute rule: "toggle" flips whether the board is enabled, and otherwise
        // only "on" turns it on.
        board.set_hotkeys_on(command.text == "toggle" ? !board.engine().enabled : command.text == "on");
        return done();
    }
    case panel_command::help:
        return done(usage_text());
    case panel_command::version:
        return done(program_version());
    // Any other command kind succeeds with no text.
    default:
        return done();
    }
}

int run_command_line(const juce::String& appName, const juce::StringArray& args)
{
    const auto command = panel_command::parse(args);
    command_channel::answer reply;
    // Only these three cases are answered without a running copy. If no running copy can be
    // reached, the result is no_panel.
    if (command.what == panel_command::invalid)
        reply = {exit_status::bad_request, command.error};
    else if (command.what == panel_command::help)
        reply = {exit_status::ok, usage_text()};
    else if (command.what == panel_command::version)
        reply = {exit_status::ok, "rx40panel " + program_version()};
    else if (auto connection = platform::connect_to_running_copy(appName, 5000); connection == nullptr)
        reply = {exit_status::no_panel, "rx40panel is not running"};
    else
    {
        const auto request = command_channel::encode_request(args);
        // One request is written, then one answer is awaited with a timeout of 30000. A failed
        // write or no answer gives failed.
        if (!connection->write(request.data(), (int)request.size()) ||
            !command_channel::read_answer(*connection, reply, 30000))
            reply = {exit_status::failed, "the running panel did not answer"};
        else if (command.watch && reply.status == exit_status::ok)
        {
            // Each change as it comes; empty answers only say the panel is still there. The
            // panel's end (or silence past three heartbeats) ends the watch.
            for (;;)
            {
                // Empty answers are heartbeats and are not printed. The flush after each line
                // makes every change appear as it arrives, even when output is piped.
                if (reply.text.isNotEmpty())
                {
                    std::printf("%s\n", reply.text.toRawUTF8());
                    std::fflush(stdout);
                }
                // If nothing arrives within three heartbeat periods, the watch returns ok straight
                // away and skips the final print. A non-ok answer breaks out of the loop, and the
                // final print sends it to stderr with its status.
                if (!command_channel::read_answer(*connection, reply, 3 * command_channel::heartbeat_ms))
                    return exit_status::ok;
                if (reply.status != exit_status::ok) break;
            }
        }
    }
    auto* out = reply.status == exit_status::ok ? stdout : stderr;
    if (reply.text.isNotEmpty())
    {
        // trimEnd stops the text's own trailing newline from doubling the one added here.
        const auto text = reply.text.trimEnd();
        std::fprintf(out, "%s\n", text.toRawUTF8());
    }
    std::fflush(out);
    return reply.status;
}
