// The control layer on its own: the engines and the control over them, no window, no page.
#include "app/mytrayicon.h"
#include "app/obs_window.h"
#include "app/panel_engines.h"
#include "app/profiles_window.h"
#include "control/away_switch.h"
#include "control/obs_switch.h"
#include "control/panel_commands.h"
#include "control/settings_backup.h"
#include "control/status_feed.h"
#include "device/connected_model.h"
#include "platform/program_settings.h"
#include "presets/list_file.h"
#include "tests/support/alert_watch.h"
#include "tests/support/fake_devbridge.h"
#include "tests/support/obs_stand_in.h"
#include "tests/support/preset_fixtures.h"
#include <cstring>
#include <gtest/gtest.h>

namespace
{
using namespace preset_fixtures;

// Collects one entry per player call in the order made, so a test can compare the whole sequence.
std::vector<std::string> plays;
// The player passes a UTF-16 path; only the file name is kept, so entries read like "Load
// airhorn.mp3".
int load_sound(const char16_t* path)
{
    plays.push_back("Load " + juce::File(juce::String(juce::CharPointer_UTF16(
                                             (const juce::CharPointer_UTF16::CharType*)path)))
                                  .getFileName()
                                  .toStdString());
    return 0;
}
int play_sound()
{
    plays.push_back("Play");
    return 0;
}
int stop_sound()
{
    plays.push_back("Stop");
    return 0;
}
int sound_volume(int)
{
    return 0;
}

// Counts the changes the control tells of.
struct change_counter : panel_control::listener
{
    // Tests take differences or reset these to zero before the calls they check.
    int states = 0, lists = 0;
    void state_changed() override { ++states; }
    void lists_changed() override { ++lists; }
};

struct control_layer : testing::Test
{
    // The comma expression resets the shared fake before taking it; fake is declared before
    // engines, so every test's engines are built on a fresh device.
    fake_devbridge& fake = (fake_devbridge::reset(), fake_devbridge::instance());
    std::unique_ptr<panel_engines> engines;
    change_counter told;

    void SetUp() override
    {
        // The settings file is deleted so each test starts from a fresh set.ini, where the board
        // is off and no away profile is chosen.
        platform::settings_file().getParentDirectory().createDirectory();
        platform::settings_file().deleteFile();
        enum_panel::sound_folder().deleteRecursively();
        enum_panel::sound_folder().createDirectory();
        // The file is never decoded, because the player's calls are replaced below; only its name
        // is needed for --play airhorn.
        enum_panel::sound_folder().getChildFile("airhorn.mp3").replaceWithText("not really an mp3");
        profile_store::default_file().deleteFile();
        set_connected_model("KQ");
        // Two presets in the library: a full one and a microphone-only one.
        auto root = juce::XmlDocument::parse(
            document(category("hall", valid_items(67, false)) + category("voice", valid_items(17, false))));
        preset_list list;
        read_online_list(*root, list, false);
        ASSERT_TRUE(write_list_file(list));

        // The engines are built after the list file is written, so the library reads both presets.
        engines = std::make_unique<panel_engines>(fake.api());
        auto& player = engines->board.player();
        // The player's calls are replaced before any command runs, so plays records every one of
        // them.
        player.Load = load_sound;
        player.Play = play_sound;
        player.Stop = stop_sound;
        player.SetVolume = sound_volume;
        plays.clear();
        engines->control.add_listener(&told);
    }
    void TearDown() override
    {
        // The listener is removed while the control still exists, before the engines are
        // destroyed.
        engines->control.remove_listener(&told);
        engines.reset();
        enum_panel::sound_folder().deleteRecursively();
        list_file_path().deleteFile();
    }
    void connect()
    {
        fake.connect(
            "KQ3", {0, 8, 8, 6, 6, 6, 6, 0, 6, 0x5a, 0, 1, 0, 1, 0, 1, 1, 3, 7, 5, 0, 0, 190, 0xa5, 1, 1, 1});
        // Connecting changes the state; the count is reset so tests count only what their own
        // commands change.
        told.states = 0;
    }
    command_channel::answer run(const juce::StringArray& args)
    {
        // Unlike the page fixture, nothing is pumped here: the counts a test reads straight after
        // run come from what the command did before returning.
        return run_panel_command(panel_command::parse(args), engines->control);
    }
};
} // namespace

// For each command: status ok, either no record or exactly one whose named bytes hold the given
// values while every other byte equals the previous record, and one state change or none.
TEST_F(control_layer, every_command_gives_exactly_its_records_and_one_change)
{
    // Before connect a mute is refused as no_device.
    EXPECT_EQ(run({"--mute", "1", "on"}).status, exit_status::no_device);
    connect();

    struct step
    {
        juce::StringArray command;
        std::vector<std::pair<int, int>> sent; // byte, value of the one record sent (none: empty)
        bool changes;                          // the state changes, once
    } steps[] = {
        {{"--set", "volume1=5"}, {{3, 5}}, true},
        {{"--mute", "1", "on"}, {{3, 0}}, true},
        {{"--mute", "1", "on"}, {}, false}, // as it is: nothing
        {{"--set", "volume2=3", "eqPreset=7"}, {{4, 3}, {21, 7}}, true},
        {{"--mute", "1", "toggle"}, {{3, 5}}, true}, // the level set before the mute
        {{"--mode", "3"}, {{0, 3}}, true},
        {{"--mode", "3"}, {}, false},
        {{"--board", "on"}, {}, true}, // off as a fresh set.ini has it
        {{"--board", "on"}, {}, false},
        {{"--board", "toggle"}, {}, true},
        {{"--preset", "2"}, {}, true},     // a block of its own, not the record; the state names it
        {{"--play", "airhorn"}, {}, true}, // the state names the pad playing
        {{"--stop-sounds"}, {}, true},
    };
    for (const auto& s : steps)
    {
        const auto before = fake.sent.size();
        const int statesBefore = told.states;
        const auto reply = run(s.command);
        const auto what = s.command.joinIntoString(" ");
        EXPECT_EQ(reply.status, exit_status::ok) << what << ": " << reply.text;
        // An empty sent list means the command must not write a record.
        if (s.sent.empty())
            EXPECT_EQ(fake.sent.size(), before) << what;
        else
        {
            ASSERT_EQ(fake.sent.size(), before + 1) << what;
            for (const auto& [byte, value] : s.sent)
                EXPECT_EQ(fake.sent.back()[(size_t)byte], value) << what << " byte " << byte;
            // Every other byte as the device had it.
            for (int i = 0; i < ui_para::size; ++i)
            {
                const bool named =
                    std::any_of(s.sent.begin(), s.sent.end(), [i](auto& f) { return f.first == i; });
                // before > 0 makes sure a previous record exists to compare against.
                if (before > 0 && !named)
                {
                    EXPECT_EQ(fake.sent.back()[(size_t)i], fake.sent[before - 1][(size_t)i])
                        << what << " byte " << i;
                }
            }
        }
        // Exactly one notification for a changing command: not one per field or per byte.
        EXPECT_EQ(told.states - statesBefore, s.changes ? 1 : 0) << what;
    }

    // The preset went as the microphone block, the pad played, and stopped.
    ASSERT_EQ(fake.blocks.size(), 1u);
    // Only --preset produced a block.
    EXPECT_EQ(fake.blocks[0].first, "P12MIC");
    EXPECT_TRUE(engines->library.sent_name().isNotEmpty());
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["preset"],
              juce::var(engines->library.sent_name()));
    // "--preset 2" counts from 1 while the entry index counts from 0, so the second preset is
    // entry 1.
    EXPECT_EQ(engines->library.selected_entry(), 1);
    // --play first stops whatever is playing, then loads and plays the pad; --stop-sounds adds the
    // last Stop.
    EXPECT_EQ(plays, (std::vector<std::string>{"Stop", "Load airhorn.mp3", "Play", "Stop"}));
    // on then toggle leaves the board off, and the stored texiaofast value follows it.
    EXPECT_FALSE(engines->board.enabled);
    EXPECT_EQ(platform::read_sset("texiaofast", -1), 0);
    // Only the preset choice tells of a list change; no other step does.
    EXPECT_EQ(told.lists, 1); // the preset chosen

    const auto state = juce::JSON::parse(run({"--status", "--json"}).text);
    // The toggle back restored 5, so the status shows volume1 unmuted at that level.
    EXPECT_EQ(state["volume1"], juce::var(5));
    EXPECT_EQ(state["mute1"], juce::var(false));
    EXPECT_EQ(state["mode"], juce::var(3));
}

// status_feed gives watchers the status text with a version that rises only when the text changes.
TEST_F(control_layer, the_device_and_the_watchers_see_the_same_changes)
{
    status_feed feed(engines->control);
    auto version = feed.version();
    juce::String text;
    connect();
    // With a time-out of 0, wait_newer brings version and text up to the feed's current ones.
    ASSERT_TRUE(feed.wait_newer(version, text, 0));
    EXPECT_EQ(juce::JSON::parse(text)["connected"], juce::var(true));

    // A change the device reports reaches the watchers as one new text; one that changes
    // nothing, none.
    const auto seen = version;
    // The device's own report is handled only once pump_messages runs the queued work.
    fake.device[6] = 2;
    fake.callback(3);
    pump_messages();
    ASSERT_TRUE(feed.wait_newer(version, text, 0));
    EXPECT_EQ(version, seen + 1);
    EXPECT_EQ(juce::JSON::parse(text)["volume3"], juce::var(2));
    // The same report again changes nothing, so the version stays at seen + 1.
    fake.callback(3);
    pump_messages();
    ASSERT_TRUE(feed.wait_newer(version, text, 0));
    EXPECT_EQ(version, seen + 1);

    // A level set from the command line, muted from there and released as the page's click does:
    // one memory, so the level comes back.
    run({"--set", "volume3=4"});
    // The mute makes the status show volume3 as 0 while it is muted.
    run({"--mute", "3", "on"});
    ASSERT_TRUE(feed.wait_newer(version, text, 0));
    EXPECT_EQ(juce::JSON::parse(text)["mute3"], juce::var(true));
    EXPECT_EQ(juce::JSON::parse(text)["volume3"], juce::var(0));
    // The page's path to the mute, through the sound engine, releases it and sends back 4: the
    // command line's set and the page share one remembered level.
    engines->sound.set_mute(3, false);
    EXPECT_EQ(fake.sent.back()[6], 4);

    feed.close();
    // After close, wait_newer gives false.
    EXPECT_FALSE(feed.wait_newer(version, text, 1000));
}

// The status's problem field names why no device can connect, is null while there is nothing to
// say, and clears once a device connects.
TEST_F(control_layer, the_status_tells_why_no_device_can_come_until_one_does)
{
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["problem"], juce::var());
    // The notice is handled on the message thread, so it shows only after the pump, as one state
    // change.
    device_link::library_notice("needs wine");
    pump_messages();
    EXPECT_EQ(told.states, 1);
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["problem"], juce::var("needs wine"));
    connect();
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["problem"], juce::var());

    // A library that could not be bound says so from the start.
    engines->control.remove_listener(&told);
    engines.reset();
    auto api = fake.api_with("SendUIPara getUIPara");
    // A load problem set on the api is in the status right after the engines are built, without
    // any pump.
    api.load_problem = "lacks initHIDCtrl";
    engines = std::make_unique<panel_engines>(api);
    engines->control.add_listener(&told);
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["problem"], juce::var("lacks initHIDCtrl"));
}

// A profile keeps the record's settings, a preset, the board switch and the board volume. Applying
// it sends one record, then the preset block. The bytes the device owns are taken as the device
// has them. The profile stays current until something changes.
TEST_F(control_layer, a_profile_is_one_record_its_preset_and_the_board_and_matches_until_changed)
{
    connect();
    const auto& device = fake.sent; // what the device was sent
    // "quiet": levels, channel 1 muted (restoring 5), mode 3, the lights, a preset, the board.
    run({"--set", "volume1=5", "volume2=2", "mode=3", "lightColour=4", "lightBrightness=2",
         "duckingLevel=2"});
    run({"--mute", "1", "on"});
    run({"--preset", "2"});
    run({"--board", "on"});
    // The board volume is saved with the profile and comes back when it is applied.
    engines->board.choose_volume(420);
    ASSERT_EQ(run({"--profile", "save", "quiet"}).status, exit_status::ok);
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["profile"], juce::var("quiet"));

    // "loud": another set-up, another preset, the board off.
    run({"--mute", "1", "off"});
    run({"--set", "volume1=8", "volume2=7", "mode=1", "lightColour=2", "lightBrightness=7",
         "duckingLevel=0"});
    run({"--board", "off"});
    run({"--preset", "1"});
    engines->board.choose_volume(1000);
    ASSERT_EQ(run({"--profile", "save", "loud"}).status, exit_status::ok);

    // The device's own bytes change meanwhile: a profile never sends them back.
    fake.device = device.back();
    fake.device[22] = 175; // battery
    fake.device[24] = 0;   // head state
    fake.callback(3);
    pump_messages();
    // Changes to the device's own bytes do not stop "loud" from matching.
    ASSERT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["profile"], juce::var("loud"));

    const auto records = device.size();
    const auto blocks = fake.blocks.size();
    // Applying a whole profile must tell of exactly one state change.
    told.states = 0;
    ASSERT_EQ(run({"--profile", "quiet"}).status, exit_status::ok);
    ASSERT_EQ(device.size(), records + 1); // one record
    const auto& r = device.back();
    EXPECT_EQ(r[3], 0);    // channel 1 muted
    EXPECT_EQ(r[4], 2);    // volume2
    EXPECT_EQ(r[0], 3);    // mode
    EXPECT_EQ(r[17], 4);   // light colour
    EXPECT_EQ(r[19], 2);   // brightness
    EXPECT_EQ(r[7], 2);    // ducking
    EXPECT_EQ(r[22], 175); // the device's own, as the device has them
    EXPECT_EQ(r[24], 0);
    ASSERT_EQ(fake.blocks.size(), blocks + 1); // then the preset
    EXPECT_TRUE(engines->board.enabled);
    EXPECT_EQ(engines->board.volume(), 420);
    EXPECT_EQ(told.states, 1);
    auto status = juce::JSON::parse(run({"--status", "--json"}).text);
    EXPECT_EQ(status["profile"], juce::var("quiet"));
    EXPECT_EQ(status["mute1"], juce::var(true));

    // Applied again: nothing to send. The mute restores the level the profile keeps.
    run({"--profile", "quiet"});
    EXPECT_EQ(device.size(), records + 1);
    EXPECT_EQ(fake.blocks.size(), blocks + 1);
    // The mute releases to 5, the level kept in the profile, and with that change no profile
    // matches any more.
    run({"--mute", "1", "off"});
    EXPECT_EQ(device.back()[3], 5);
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["profile"], juce::var());

    // next and previous go round from the one last applied; the list, as lines and JSON.
    EXPECT_EQ(run({"--profiles"}).text, "quiet\nloud");
    EXPECT_EQ(juce::JSON::parse(run({"--profiles", "--json"}).text),
              juce::JSON::parse("[\"quiet\",\"loud\"]"));
    // The last one applied was "quiet": next gives "loud", next again wraps to "quiet", previous
    // goes back to "loud".
    run({"--profile", "next"});
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["profile"], juce::var("loud"));
    run({"--profile", "next"});
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["profile"], juce::var("quiet"));
    run({"--profile", "previous"});
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["profile"], juce::var("loud"));
}

// Save and apply need a device. With one, the test checks unknown names, next with none applied, a
// missing subcommand or name, a name with a newline or of 101 characters, and an argument after
// --profiles.
TEST_F(control_layer, profile_commands_refuse_what_cannot_be_done)
{
    EXPECT_EQ(run({"--profile", "save", "x"}).status, exit_status::no_device);
    EXPECT_EQ(run({"--profile", "x"}).status, exit_status::no_device);
    connect();
    EXPECT_EQ(run({"--profile", "nobody"}).status, exit_status::bad_request);
    EXPECT_EQ(run({"--profile", "next"}).status, exit_status::bad_request); // none yet
    EXPECT_EQ(run({"--profile", "delete", "nobody"}).status, exit_status::bad_request);
    for (auto bad : {juce::StringArray{"--profile"},
                     {"--profile", ""},
                     {"--profile", "save", "a\nb"},
                     {"--profile", "save", juce::String::repeatedString("x", 101)},
                     {"--profiles", "x"}})
        EXPECT_EQ(run(bad).status, exit_status::bad_request) << bad.joinIntoString(" ");

    // A preset gone from the library: the rest applies, and the answer says which.
    ASSERT_EQ(run({"--profile", "save", "p"}).status, exit_status::ok);
    // The stored profile is edited through find and put to name a preset the library lacks and to
    // set mode, byte 0, to 2.
    auto p = *engines->profiles.find("p");
    p.preset = "gone";
    p.fields[0] = 2;
    ASSERT_TRUE(engines->profiles.put(p));
    const auto reply = run({"--profile", "p"});
    EXPECT_EQ(reply.status, exit_status::ok);
    // The missing preset is named in quotes in the answer, and the record with mode 2 is still
    // sent.
    EXPECT_TRUE(reply.text.contains("\"gone\"")) << reply.text;
    EXPECT_EQ(fake.sent.back()[0], 2);
    EXPECT_EQ(run({"--profile", "delete", "p"}).status, exit_status::ok);
    EXPECT_EQ(run({"--profiles"}).text, "");
}

// Menu items from first_profile on are the profiles in saved order, with a tick on the current
// one; item 9 is the save entry.
TEST_F(control_layer, the_tray_lists_the_profiles_ticks_the_current_one_and_applies_a_choice)
{
    connect();
    run({"--set", "mode=2"});
    run({"--profile", "save", "two"});
    run({"--set", "mode=5"});
    run({"--profile", "save", "five"});
    mytrayicon::set_control(&engines->control);
    const auto items = []
    {
        juce::StringArray out;
        const auto menu = mytrayicon::tray_menu();
        for (juce::PopupMenu::MenuItemIterator i(menu, true); i.next();)
            if (i.getItem().itemID >= mytrayicon::first_profile || i.getItem().itemID == 9)
                out.add(i.getItem().text + (i.getItem().isTicked ? " *" : ""));
        return out;
    };
    EXPECT_EQ(items(),
              juce::StringArray("two", "five *", juce::String(juce::CharPointer_UTF8("保存当前设置为..."))));
    const auto before = fake.sent.size();
    // Choosing the first profile item applies "two": one record with mode 2, and the tick moves to
    // it.
    mytrayicon::menu_chosen(mytrayicon::first_profile);
    EXPECT_EQ(fake.sent.size(), before + 1);
    EXPECT_EQ(fake.sent.back()[0], 2);
    EXPECT_EQ(items()[0], "two *");
    // The tray is cleared of the control before the engines are destroyed in TearDown.
    mytrayicon::set_control(nullptr);
}

// Buttons used: 0 applies, 2 renames, 3 deletes, 5 moves down, 6 exports, 7 imports.
TEST_F(control_layer, the_profiles_window_applies_renames_moves_exports_imports_and_deletes)
{
    connect();
    run({"--set", "mode=2"});
    run({"--profile", "save", "two"});
    run({"--set", "mode=5"});
    run({"--profile", "save", "five"});
    profiles_panel panel(engines->control, engines->profiles);
    auto click = [&](int button)
    {
        // Clicks may queue work, so each is followed by a pump.
        panel.button(button).triggerClick();
        pump_messages();
    };
    // Nothing chosen: only saving and importing can be done.
    EXPECT_FALSE(panel.button(0).isEnabled());
    EXPECT_TRUE(panel.button(1).isEnabled());

    panel.select(0);
    const auto before = fake.sent.size();
    click(0); // apply "two"
    ASSERT_EQ(fake.sent.size(), before + 1);
    EXPECT_EQ(fake.sent.back()[0], 2);

    // Rename through its dialog: the rules follow.
    ASSERT_TRUE(engines->profiles.set_obs_rules({{"Scene", "two"}}));
    // The rename dialog is modal: the test fills in the name field and leaves with 1 to confirm,
    // then pumps so the result is handled.
    click(2);
    auto* dialog = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getTextEditorContents("name"), "two");
    dialog->getTextEditor("name")->setText("second");
    dialog->exitModalState(1);
    pump_messages();
    EXPECT_EQ(engines->profiles.names(), juce::StringArray("second", "five"));
    // The rule that pointed at "two" now points at the new name.
    EXPECT_EQ(engines->profiles.obs_rules()[0].profile, "second");
    EXPECT_EQ(panel.selected_name(), "second");

    click(5); // down
    EXPECT_EQ(engines->profiles.names(), juce::StringArray("five", "second"));
    EXPECT_EQ(panel.selected_row(), 1);
    // The row is now last, so it cannot move further down.
    EXPECT_FALSE(panel.button(5).isEnabled());

    // Export one, delete it (confirmed), import it again.
    juce::TemporaryFile exported(".xml");
    // The file is chosen here instead of through a dialog, for both export and import.
    panel.choose_file = [&](bool) { return exported.getFile(); };
    click(6);
    ASSERT_TRUE(exported.getFile().existsAsFile());
    // alert_watch answers the delete confirmation with 1 so the delete goes ahead.
    alert_watch confirm;
    confirm.answer(1);
    click(3);
    EXPECT_EQ(engines->profiles.names(), juce::StringArray("five"));
    click(7);
    EXPECT_EQ(engines->profiles.names(), juce::StringArray("five", "second"));
    // The imported profile keeps its mode of 2.
    EXPECT_EQ(engines->profiles.find("second")->fields[0], 2);
}

// Export writes settings, hotkeys, profiles and their rules to one file without the stored
// secrets. Import applies a file only when all of it is valid, keeps the machine's own secrets and
// first saves what it replaces in a before-import folder.
TEST_F(control_layer, all_settings_go_to_one_file_and_come_back_only_whole)
{
    connect();
    platform::write_sset("texiaoVol", "420");
    platform::write_sset("obsPassword", "secret");
    platform::write_sset("remoteToken", "0123456789abcdef0123456789abcdef");
    hotkey_table keys;
    keys.set_action(hotkey::keypad(7), "--profile one");
    ASSERT_TRUE(keys.save(hotkey_table::default_file()));
    run({"--set", "mode=2"});
    run({"--profile", "save", "one"});
    ASSERT_TRUE(engines->profiles.set_obs_rules({{"Game", "one"}}));

    juce::TemporaryFile backup(".xml");
    juce::String error;
    ASSERT_TRUE(settings_backup::export_to(backup.getFile(), engines->profiles, error)) << error;
    const auto text = backup.getFile().loadFileAsString();
    EXPECT_FALSE(text.contains("secret"));
    EXPECT_FALSE(text.contains("0123456789abcdef"));

    // Everything changed meanwhile, the secrets too.
    platform::write_sset("texiaoVol", "10");
    platform::write_sset("obsPassword", "other");
    ASSERT_TRUE(hotkey_table::default_file().replaceWithText("<hotkey></hotkey>"));
    run({"--profile", "delete", "one"});
    const auto settingFolder = platform::settings_file().getParentDirectory();
    // Older before-import folders are removed so the checks below see only this test's.
    for (auto& f : settingFolder.findChildFiles(juce::File::findDirectories, false, "before-import-*"))
        f.deleteRecursively();

    // Damaged or foreign backups change nothing.
    const char* refused[] = {
        "<rx40backup version='2'/>",
        "<other version='1'/>",
        "<rx40backup version='1'><settings><set section='sset' key='a b' value='1'/></settings></rx40backup>",
        "<rx40backup version='1'><settings><set section='sset' key='a' "
        "value='x&#10;y'/></settings></rx40backup>",
        "<rx40backup version='1'><settings><set section='sset' key='obsPassword' "
        "value='x'/></settings></rx40backup>",
        "<rx40backup version='1'><profiles><profile name='p'><device "
        "mode='9'/></profile></profiles></rx40backup>",
        "<rx40backup version='1'><script/></rx40backup>",
        "<rx40backup version='1'><settings><set section='sset' key='texiaoVol' value='5'/>"};
    // Refused: an unknown version, another root element, a key with a space, a value with a
    // newline, a secret key, a mode out of range, an unknown element and XML that never closes.
    for (auto bad : refused)
    {
        juce::TemporaryFile f(".xml");
        ASSERT_TRUE(f.getFile().replaceWithText(bad));
        EXPECT_FALSE(settings_backup::import_from(f.getFile(), engines->profiles, error)) << bad;
        // texiaoVol still holds 10, so nothing from a refused file was applied.
        EXPECT_EQ(platform::read_sset("texiaoVol", 0), 10) << bad;
    }
    // A refused import leaves no before-import folder behind.
    EXPECT_TRUE(
        settingFolder.findChildFiles(juce::File::findDirectories, false, "before-import-*").isEmpty());

    ASSERT_TRUE(settings_backup::import_from(backup.getFile(), engines->profiles, error)) << error;
    EXPECT_EQ(platform::read_sset("texiaoVol", 0), 420);
    // The password set on this machine stays as it is.
    EXPECT_EQ(platform::read_sset_text("obsPassword"), "other"); // the machine's own
    hotkey_table after;
    after.load();
    EXPECT_EQ(after.action_of(hotkey::keypad(7)), "--profile one");
    EXPECT_EQ(engines->profiles.names(), juce::StringArray("one"));
    EXPECT_EQ(engines->profiles.obs_rules().size(), 1u);
    // What it replaced is kept.
    const auto kept = settingFolder.findChildFiles(juce::File::findDirectories, false, "before-import-*");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].getChildFile("hotkey.xml").loadFileAsString().contains("<hotkey></hotkey>"));
    kept[0].deleteRecursively();
    hotkey_table::default_file().deleteFile();
}

// The chosen profile is applied when the session locks or sleeps; when it is neither locked nor
// asleep again, the record from before is sent back.
TEST_F(control_layer, away_the_chosen_profile_applies_and_what_was_set_before_comes_back)
{
    using events = platform::session_events;
    connect();
    run({"--set", "volume1=0"});
    run({"--profile", "save", "muted"});
    run({"--set", "volume1=6", "mode=2"});
    away_switch away(engines->control);

    // None chosen (a fresh set.ini): nothing happens.
    auto records = fake.sent.size();
    // With no profile chosen, lock and unlock send nothing.
    away.happened(events::locked);
    away.happened(events::unlocked);
    EXPECT_EQ(fake.sent.size(), records);

    away_switch::choose("muted");
    away.happened(events::locked); // one record, the profile's
    ASSERT_EQ(fake.sent.size(), records + 1);
    EXPECT_EQ(fake.sent.back()[3], 0);
    // Sleep while locked, and waking while still locked, send nothing more.
    away.happened(events::sleeping); // already away
    away.happened(events::woken);    // still locked
    EXPECT_EQ(fake.sent.size(), records + 1);
    // volume1 6 and mode 2 come back, and the status no longer names a profile.
    away.happened(events::unlocked); // back as before
    ASSERT_EQ(fake.sent.size(), records + 2);
    EXPECT_EQ(fake.sent.back()[3], 6);
    EXPECT_EQ(fake.sent.back()[0], 2);
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["profile"], juce::var());

    // Sleep alone does the same.
    away.happened(events::sleeping);
    away.happened(events::woken);
    EXPECT_EQ(fake.sent.size(), records + 4);
    EXPECT_EQ(fake.sent.back()[3], 6);
}

namespace
{
// Runs the message loop until CHECK holds, or MILLISECONDS passed; whether it held.
template <typename Check> bool pump_until(Check check, int milliseconds = 10000)
{
    // check is tried before each 10 ms run of the loop, so a condition that already holds returns
    // at once.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    while (!check())
    {
        if (juce::Time::getMillisecondCounter() > end) return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

// Settings with the link switched on, pointing at the local port with the given password.
obs_settings obs_at(int port, const juce::String& password)
{
    obs_settings s;
    s.on = true;
    s.port = port;
    s.password = password;
    return s;
}
} // namespace

TEST(obs_link, authentication_as_the_protocol_describes_it)
{
    // The protocol's own example, and a password beyond ASCII (computed by Python's hashlib).
    EXPECT_EQ(obs_link::authentication("supersecretpassword", "lM3MkjlwJWiUj5dS0ybMDgWBctciSHY4B5sXIx3uuxQ=",
                                       "+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY="),
              "1Ct943GAT+6YQUUX47Ia/ncufilbe6+oD6lY+5kaCu4=");
    EXPECT_EQ(
        obs_link::authentication(juce::CharPointer_UTF8("\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c "
                                                        "\xe5\xaf\x86\xe7\xa0\x81"),
                                 "s", "c"),
        "+y8WfAijB5t0yRkn1gXLUj3dO0J78J9WM2BJHZdN36c=");
}

// The rules: scene Game applies Game, any other scene ("*") applies Talk, and a stream start
// applies Game.
TEST_F(control_layer, obs_scenes_and_outputs_switch_profiles)
{
    connect();
    run({"--set", "mode=4", "volume1=7"});
    ASSERT_EQ(run({"--profile", "save", "Game"}).status, exit_status::ok);
    run({"--set", "mode=1", "volume1=3"});
    ASSERT_EQ(run({"--profile", "save", "Talk"}).status, exit_status::ok);
    obs_rule streaming;
    streaming.event = "streamStarted";
    streaming.profile = "Game";
    ASSERT_TRUE(engines->profiles.set_obs_rules({{"Game", "Game"}, {"*", "Talk"}, streaming}));

    obs_stand_in obs("secret");
    obs_link link;
    obs_switch rules(link, engines->control, engines->profiles);
    link.configure(obs_at(obs.port(), "secret"));
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs == "connected"; }))
        << engines->control.state().obs;
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["obs"], juce::var("connected"));
    // The scene list arrives after the connection, from a request of the link's own.
    ASSERT_TRUE(pump_until([&] { return link.scenes() == juce::StringArray{"Game", "Chat"}; }));
    EXPECT_EQ(link.program_scene(), "Game");

    struct step
    {
        const char *type, *data;
        int mode; // of the one record it gives; -1: none
    } steps[] = {
        {"CurrentProgramSceneChanged", R"({"sceneName":"Game"})", 4},
        {"CurrentProgramSceneChanged", R"({"sceneName":"Chat"})", 1},   // any other scene
        {"CurrentProgramSceneChanged", R"({"sceneName":"Intro"})", -1}, // the same profile again
        {"StreamStateChanged", R"({"outputActive":true,"outputState":"OBS_WEBSOCKET_OUTPUT_STARTED"})", 4},
        {"StreamStateChanged", R"({"outputActive":false,"outputState":"OBS_WEBSOCKET_OUTPUT_STOPPING"})", -1},
        {"RecordStateChanged", R"({"outputActive":true,"outputState":"OBS_WEBSOCKET_OUTPUT_STARTED"})", -1},
        {"InputMuteStateChanged", R"({"inputName":"Mic","inputMuted":true})", -1}, // not asked for
    };
    // Intro maps to Talk through "*", which is already applied, so nothing is sent; stopping a
    // stream, starting a recording and a mute event have no rule.
    for (const auto& s : steps)
    {
        const auto before = fake.sent.size();
        obs.send_event(s.type, s.data);
        if (s.mode < 0)
        {
            // 300 ms gives a wrongly sent record time to show up.
            pump_messages(300);
            EXPECT_EQ(fake.sent.size(), before) << s.data;
            continue;
        }
        ASSERT_TRUE(pump_until([&] { return fake.sent.size() > before; })) << s.data;
        // A further pump makes sure only one record came of the event.
        pump_messages();
        ASSERT_EQ(fake.sent.size(), before + 1) << s.data;
        EXPECT_EQ(fake.sent.back()[0], s.mode) << s.data;
    }
    EXPECT_EQ(engines->control.state().profile, "Game");

    // Off: the link ends, and says so.
    link.configure(obs_settings{});
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs == "off"; }));
    EXPECT_TRUE(link.scenes().isEmpty());
}

// Each refusal is reported once as the obs status and not retried with the same settings; only a
// server that never answers is tried again.
TEST_F(control_layer, obs_link_says_once_why_it_is_not_connected)
{
    struct refusal
    {
        const char* what;
        const char* password;
        std::string hello;
        int closeCode;
        const char* status;
        bool triesAgain;
    } cases[] = {
        {"a wrong password", "wrong", "", 0, "wrong password", false},
        {"an older server", "secret", R"({"op":0,"d":{"obsWebSocketVersion":"4.9"}})", 0,
         "not obs-websocket 5", false},
        {"a refusal", "secret", "", 4011, "refused: Not today.", false},
        {"a server that says nothing", "secret", "silent", 0, "no answer", true},
    };
    for (const auto& c : cases)
    {
        // A fresh server per case keeps connections counting that case alone.
        obs_stand_in obs("secret");
        obs.hello = c.hello;
        obs.refuseCode = c.closeCode;
        obs_link link;
        obs_switch rules(link, engines->control, engines->profiles);
        link.configure(obs_at(obs.port(), c.password));
        ASSERT_TRUE(pump_until([&] { return engines->control.state().obs == c.status; }))
            << c.what << ": " << engines->control.state().obs;
        // Told once: not tried again with the same settings.
        pump_messages(3000);
        EXPECT_EQ(obs.connections == 1, !c.triesAgain) << c.what << ": " << obs.connections;
        EXPECT_EQ(engines->control.state().obs, c.status) << c.what;
    }

    // Nothing listening, then OBS comes: connected within the pause, without a word from the user.
    int port;
    {
        // The probe finds a free port and closes again, so nothing listens there.
        obs_stand_in probe("secret");
        port = probe.port();
    }
    obs_link link;
    obs_switch rules(link, engines->control, engines->profiles);
    link.configure(obs_at(port, "secret"));
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs == "not reachable"; }));
    // The link keeps trying on its own; a server that starts on the port later is reached within
    // 20 s.
    pump_messages(2500);
    obs_stand_in obs("secret", port);
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs == "connected"; }, 20000));

    // The right password after a wrong one: the new settings are tried at once.
    obs_stand_in other("other");
    // A wrong password is not retried, but new settings are tried at once.
    link.configure(obs_at(other.port(), "nope"));
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs == "wrong password"; }));
    link.configure(obs_at(other.port(), "other"));
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs == "connected"; }));
}

TEST_F(control_layer, obs_link_comes_back_after_obs_quits_and_survives_what_a_server_sends)
{
    connect();
    run({"--set", "mode=4"});
    run({"--profile", "save", "Game"});
    run({"--set", "mode=1"});
    run({"--profile", "save", "Talk"});
    ASSERT_TRUE(engines->profiles.set_obs_rules({{"Game", "Game"}, {"Chat", "Talk"}}));
    auto obs = std::make_unique<obs_stand_in>("secret");
    const int port = obs->port();
    obs_link link;
    obs_switch rules(link, engines->control, engines->profiles);
    link.configure(obs_at(port, "secret"));
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs == "connected"; }));

    // What a damaged or hostile server might send: each is passed over, and the next scene change
    // still switches.
    const std::string deep(100000, '['), flood = "{\"op\":5,\"d\":" + std::string(50000, '{');
    std::string manyScenes = R"({"op":7,"d":{"requestType":"GetSceneList","requestId":"scenes",)"
                             R"("requestStatus":{"result":true},"responseData":{"scenes":[)";
    for (int i = 0; i < 50000; ++i)
        manyScenes += (i ? "," : "") + std::string(R"({"sceneName":"s)") + std::to_string(i) + "\"}";
    manyScenes += "]}}}";
    const std::pair<std::string, bool> hostile[] = {
        {deep, false},
        {flood, false},
        {"not json at all", false},
        {"[1,2,3]", false},
        {"{\"op\":5,\"d\":{\"eventType\":\"CurrentProgramSceneChanged\",\"eventData\":{\"sceneName\":"
         "\"\xff\xfe\xc0\"}}}",
         false}, // not UTF-8
        {R"({"op":5,"d":{"eventType":"CurrentProgramSceneChanged","eventData":"Game"}})", false},
        {R"({"op":5,"d":{"eventType":"CurrentProgramSceneChanged","eventData":{"sceneName":{"a":1}}}})",
         false},
        {R"({"op":"5","d":null})", false},
        {std::string("\x00\x01binary", 8), true},
        {manyScenes, false},
    };
    int mode = 1;
    for (const auto& [text, binary] : hostile)
    {
        obs->send_raw(text, binary);
        pump_messages(200);
        ASSERT_EQ(engines->control.state().obs, "connected") << text.substr(0, 40);
        // The scene alternates between Game (mode 4) and Chat (mode 1), so every event changes the
        // mode and must send one record.
        mode = mode == 1 ? 4 : 1;
        const auto before = fake.sent.size();
        obs->send_event("CurrentProgramSceneChanged",
                        mode == 4 ? R"({"sceneName":"Game"})" : R"({"sceneName":"Chat"})");
        ASSERT_TRUE(pump_until([&] { return fake.sent.size() > before; })) << text.substr(0, 40);
        EXPECT_EQ(fake.sent.back()[0], mode);
    }
    // However many scenes a server lists, at most 1000 are kept.
    EXPECT_LE(link.scenes().size(), 1000);

    // A message past the limit ends the connection; it is made again.
    obs->send_raw(std::string(platform::websocket_client::max_message_bytes + 10, ' '));
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs != "connected"; }));
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs == "connected"; }));

    // OBS quits and starts again on the same port.
    obs.reset();
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs != "connected"; }));
    EXPECT_TRUE(link.scenes().isEmpty());
    obs = std::make_unique<obs_stand_in>("secret", port);
    ASSERT_TRUE(pump_until([&] { return engines->control.state().obs == "connected"; }, 20000));
    const auto before = fake.sent.size();
    // The opposite of the last scene is sent, so the next record must carry the other mode.
    obs->send_event("CurrentProgramSceneChanged",
                    mode == 4 ? R"({"sceneName":"Chat"})" : R"({"sceneName":"Game"})");
    ASSERT_TRUE(pump_until([&] { return fake.sent.size() > before; }));
    EXPECT_EQ(fake.sent.back()[0], mode == 4 ? 1 : 4);
}

// Rule rows: the scenes the server has, then scenes only the saved rules name, then "*", then the
// four output events; a row's key is "scene:" and the name, "*" or "event:" and the event.
TEST_F(control_layer, obs_window_lists_the_scenes_and_keeps_each_choice)
{
    connect();
    run({"--profile", "save", "Game"});
    run({"--set", "mode=1"});
    run({"--profile", "save", "Talk"});
    ASSERT_TRUE(engines->profiles.set_obs_rules({{"Old scene", "Talk"}}));
    obs_stand_in obs("secret");
    obs_link link;
    obs_panel panel(link, engines->profiles);
    const auto keys = [&]
    {
        juce::StringArray k;
        for (int i = 0; i < panel.rule_rows(); ++i)
            k.add(panel.rule_key(i));
        return k.joinIntoString("|");
    };
    const juce::String events =
        "event:streamStarted|event:streamStopped|event:recordStarted|event:recordStopped";
    EXPECT_EQ(keys(), "scene:Old scene|*|" + events);
    EXPECT_EQ(panel.rule_choice(0).getText(), "Talk");

    // The settings, as typed and applied: kept in set.ini and used.
    panel.port_field().setText(juce::String(obs.port()));
    panel.password_field().setText("secret");
    panel.on_switch().setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(platform::read_sset("obsPort", 0), obs.port());
    EXPECT_EQ(obs_settings::read().password, "secret");
    ASSERT_TRUE(pump_until([&] { return keys() == "scene:Game|scene:Chat|scene:Old scene|*|" + events; }))
        << keys();
    EXPECT_EQ(panel.status_label().getText(), obs_panel::status_text("connected"));

    // Each choice is saved at once; "no switch" for a scene OBS no longer has takes its row away.
    panel.rule_choice(0).setSelectedId(2, juce::sendNotificationSync); // Game -> Game
    panel.rule_choice(3).setSelectedId(3, juce::sendNotificationSync); // any other -> Talk
    panel.rule_choice(5).setSelectedId(2, juce::sendNotificationSync); // streaming stopped -> Game
    panel.rule_choice(2).setSelectedId(1, juce::sendNotificationSync); // Old scene: none
    pump_messages();
    EXPECT_EQ(keys(), "scene:Game|scene:Chat|*|" + events);
    obs_rule stopped;
    stopped.event = "streamStopped";
    stopped.profile = "Game";
    // A fresh profile_store reads the stored rules, showing each choice was saved at once.
    EXPECT_EQ(profile_store().obs_rules(), (std::vector<obs_rule>{{"Game", "Game"}, {"*", "Talk"}, stopped}));
    EXPECT_EQ(panel.rule_choice(2).getText(), "Talk");

    // A profile renamed: the rules follow it, and so do the boxes.
    ASSERT_TRUE(engines->profiles.rename("Talk", "Chatting"));
    pump_messages();
    EXPECT_EQ(panel.rule_choice(2).getText(), "Chatting");
}

// The state names the pad while the player says it is playing, and clears it with exactly one
// state change once the sound ends.
TEST_F(control_layer, the_pad_playing_is_in_the_state_until_its_sound_ends)
{
    // Static so the lambda can read it without captures.
    static bool sounding = false;
    engines->board.player().IsPlaying = [] { return sounding ? 1 : 0; };
    sounding = true;
    ASSERT_EQ(run({"--play", "airhorn"}).status, exit_status::ok);
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["playing"], juce::var("airhorn"));
    pump_messages(500);
    EXPECT_EQ(engines->control.state().playing, "airhorn"); // still sounding
    const auto before = told.states;
    sounding = false; // it ends by itself
    ASSERT_TRUE(pump_until([&] { return engines->control.state().playing.isEmpty(); }, 2000));
    EXPECT_EQ(told.states, before + 1);
    pump_messages(300);
    EXPECT_EQ(told.states, before + 1); // told once
}
