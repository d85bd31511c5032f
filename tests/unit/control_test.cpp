// The control layer on its own: the engines and the control over them, no window, no page.
#include "app/panel_engines.h"
#include "control/panel_commands.h"
#include "control/status_feed.h"
#include "device/connected_model.h"
#include "platform/program_settings.h"
#include "presets/list_file.h"
#include "tests/support/fake_devbridge.h"
#include "tests/support/preset_fixtures.h"
#include <cstring>
#include <gtest/gtest.h>

namespace
{
using namespace preset_fixtures;

std::vector<std::string> plays;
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
    int states = 0, lists = 0;
    void state_changed() override { ++states; }
    void lists_changed() override { ++lists; }
};

struct control_layer : testing::Test
{
    fake_devbridge& fake = (fake_devbridge::reset(), fake_devbridge::instance());
    std::unique_ptr<panel_engines> engines;
    change_counter told;

    void SetUp() override
    {
        platform::settings_file().getParentDirectory().createDirectory();
        platform::settings_file().deleteFile();
        enum_panel::sound_folder().deleteRecursively();
        enum_panel::sound_folder().createDirectory();
        enum_panel::sound_folder().getChildFile("airhorn.mp3").replaceWithText("not really an mp3");
        set_connected_model("KQ");
        // Two presets in the library: a full one and a microphone-only one.
        auto root = juce::XmlDocument::parse(
            document(category("hall", valid_items(67, false)) + category("voice", valid_items(17, false))));
        preset_list list;
        read_online_list(*root, list, false);
        ASSERT_TRUE(write_list_file(list));

        engines = std::make_unique<panel_engines>(fake.api());
        auto& player = engines->board.player();
        player.Load = load_sound;
        player.Play = play_sound;
        player.Stop = stop_sound;
        player.SetVolume = sound_volume;
        plays.clear();
        engines->control.add_listener(&told);
    }
    void TearDown() override
    {
        engines->control.remove_listener(&told);
        engines.reset();
        enum_panel::sound_folder().deleteRecursively();
        list_file_path().deleteFile();
    }
    void connect()
    {
        fake.connect(
            "KQ3", {0, 8, 8, 6, 6, 6, 6, 0, 6, 0x5a, 0, 1, 0, 1, 0, 1, 1, 3, 7, 5, 0, 0, 190, 0xa5, 1, 1, 1});
        told.states = 0;
    }
    command_channel::answer run(const juce::StringArray& args)
    {
        return run_panel_command(panel_command::parse(args), engines->control);
    }
};
} // namespace

TEST_F(control_layer, every_command_gives_exactly_its_records_and_one_change)
{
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
        {{"--preset", "2"}, {}, false}, // a block of its own, not the record
        {{"--play", "airhorn"}, {}, false},
        {{"--stop-sounds"}, {}, false},
    };
    for (const auto& s : steps)
    {
        const auto before = fake.sent.size();
        const int statesBefore = told.states;
        const auto reply = run(s.command);
        const auto what = s.command.joinIntoString(" ");
        EXPECT_EQ(reply.status, exit_status::ok) << what << ": " << reply.text;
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
                if (before > 0 && !named)
                {
                    EXPECT_EQ(fake.sent.back()[(size_t)i], fake.sent[before - 1][(size_t)i])
                        << what << " byte " << i;
                }
            }
        }
        EXPECT_EQ(told.states - statesBefore, s.changes ? 1 : 0) << what;
    }

    // The preset went as the microphone block, the pad played, and stopped.
    ASSERT_EQ(fake.blocks.size(), 1u);
    EXPECT_EQ(fake.blocks[0].first, "P12MIC");
    EXPECT_EQ(engines->library.selected_entry(), 1);
    EXPECT_EQ(plays, (std::vector<std::string>{"Stop", "Load airhorn.mp3", "Play", "Stop"}));
    EXPECT_FALSE(engines->board.enabled);
    EXPECT_EQ(platform::read_sset("texiaofast", -1), 0);
    EXPECT_EQ(told.lists, 1); // the preset chosen

    const auto state = juce::JSON::parse(run({"--status", "--json"}).text);
    EXPECT_EQ(state["volume1"], juce::var(5));
    EXPECT_EQ(state["mute1"], juce::var(false));
    EXPECT_EQ(state["mode"], juce::var(3));
}

TEST_F(control_layer, the_device_and_the_watchers_see_the_same_changes)
{
    status_feed feed(engines->control);
    auto version = feed.version();
    juce::String text;
    connect();
    ASSERT_TRUE(feed.wait_newer(version, text, 0));
    EXPECT_EQ(juce::JSON::parse(text)["connected"], juce::var(true));

    // A change the device reports reaches the watchers as one new text; one that changes
    // nothing, none.
    const auto seen = version;
    fake.device[6] = 2;
    fake.callback(3);
    pump_messages();
    ASSERT_TRUE(feed.wait_newer(version, text, 0));
    EXPECT_EQ(version, seen + 1);
    EXPECT_EQ(juce::JSON::parse(text)["volume3"], juce::var(2));
    fake.callback(3);
    pump_messages();
    ASSERT_TRUE(feed.wait_newer(version, text, 0));
    EXPECT_EQ(version, seen + 1);

    // A level set from the command line, muted from there and released as the page's click does:
    // one memory, so the level comes back.
    run({"--set", "volume3=4"});
    run({"--mute", "3", "on"});
    ASSERT_TRUE(feed.wait_newer(version, text, 0));
    EXPECT_EQ(juce::JSON::parse(text)["mute3"], juce::var(true));
    EXPECT_EQ(juce::JSON::parse(text)["volume3"], juce::var(0));
    engines->sound.set_mute(3, false);
    EXPECT_EQ(fake.sent.back()[6], 4);

    feed.close();
    EXPECT_FALSE(feed.wait_newer(version, text, 1000));
}

TEST_F(control_layer, the_status_tells_why_no_device_can_come_until_one_does)
{
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["problem"], juce::var());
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
    api.load_problem = "lacks initHIDCtrl";
    engines = std::make_unique<panel_engines>(api);
    engines->control.add_listener(&told);
    EXPECT_EQ(juce::JSON::parse(run({"--status", "--json"}).text)["problem"], juce::var("lacks initHIDCtrl"));
}
