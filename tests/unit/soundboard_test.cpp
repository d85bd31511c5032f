#include "platform/keyboard_hook.h"
#include "platform/program_settings.h"
#include "soundboard/action_keys_dialog.h"
#include "soundboard/desktop_keys.h"
#include "soundboard/hotkey_dialog.h"
#include "soundboard/sound_button.h"
#include "soundboard/special_voice_panel.h"
#include "tests/support/alert_watch.h"
#include "tests/support/fake_devbridge.h"
#include "tests/support/file_events.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>

namespace
{
// Records the command line of each action key the engine hears.
struct action_catcher : enum_panel::listener
{
    action_catcher(enum_panel& e, juce::StringArray& into) : engine(e), ran(into)
    {
        engine.add_listener(this);
    }
    ~action_catcher() override { engine.remove_listener(this); }
    void action_key_pressed(const juce::StringArray& commandLine) override { ran = commandLine; }
    enum_panel& engine;
    juce::StringArray& ran;
};

const juce::String cn(juce::CharPointer_UTF8("小键盘"));

std::vector<std::string>& player_calls()
{
    static std::vector<std::string> calls;
    return calls;
}
int fake_load(const char16_t* path)
{
    player_calls().push_back(
        "Load " +
        juce::String(juce::CharPointer_UTF16((const juce::CharPointer_UTF16::CharType*)path)).toStdString());
    return 0;
}
int fake_play()
{
    player_calls().push_back("Play");
    return 0;
}
int fake_stop()
{
    player_calls().push_back("Stop");
    return 0;
}
int fake_volume(int level)
{
    player_calls().push_back("SetVolume " + std::to_string(level));
    return 0;
}
int fakePlaying = 1;
int fake_is_playing()
{
    return fakePlaying;
}
int fake_keep(int on)
{
    player_calls().push_back("KeepOutputOpen " + std::to_string(on));
    return 0;
}

// The tests' program folder with a sound folder of the given files.
struct sound_folder : testing::Test
{
    void SetUp() override
    {
        enum_panel::sound_folder().deleteRecursively();
        enum_panel::sound_folder().createDirectory();
        hotkey_table::default_file().deleteFile();
        platform::settings_file().getParentDirectory().createDirectory();
        platform::settings_file().deleteFile();
        player_calls().clear();
    }
    void TearDown() override
    {
        enum_panel::sound_folder().deleteRecursively();
        hotkey_table::default_file().deleteFile();
    }
    static void add(const juce::String& relative)
    {
        auto f = enum_panel::sound_folder().getChildFile(relative);
        f.getParentDirectory().createDirectory();
        f.replaceWithText("not really an mp3");
    }
    static void save_table(std::initializer_list<std::pair<int, const char*>> entries)
    {
        hotkey_table t;
        for (auto [code, name] : entries)
            t.set(code, name);
        ASSERT_TRUE(t.save());
    }
    static sound_button& pad_named(enum_panel& e, const juce::String& name)
    {
        for (int i = 0; i < e.pad_count(); ++i)
            if (e.pad(i).name == name) return e.pad(i);
        throw std::runtime_error(name.toStdString());
    }
    static void bind_fake(enum_panel& e)
    {
        auto& p = e.player();
        p.Load = fake_load;
        p.Play = fake_play;
        p.Stop = fake_stop;
        p.SetVolume = fake_volume;
        p.KeepOutputOpen = fake_keep;
    }
    static std::vector<std::string> played(const juce::String& name, int level)
    {
        return {"Stop", "Load " + enum_panel::sound_file(name).getFullPathName().toStdString(),
                "SetVolume " + std::to_string(level), "Play"};
    }
};
} // namespace

TEST(hotkey_file, exact_text_and_round_trip)
{
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF - 8\"?><hotkey>";
    hotkey_table t;
    t.set(hotkey::keypad(1), "abc");
    EXPECT_EQ(t.file_text(), header + "<item file=\"3.gI1X\"  key=\"6356992\" /></hotkey>");

    // Non-ASCII names and several entries survive a save and a load, byte for byte.
    const juce::String chinese(juce::CharPointer_UTF8("掌声 ✓"));
    t.set(0x00410006, chinese);
    t.set(hotkey::keypad(9), "x.y");
    juce::TemporaryFile file(".xml");
    ASSERT_TRUE(t.save(file.getFile()));
    hotkey_table back;
    back.load(file.getFile());
    EXPECT_EQ(back.size(), 3);
    EXPECT_EQ(back.name_of(0x00410006), chinese);
    EXPECT_EQ(back.file_text(), t.file_text());
    EXPECT_EQ(file.getFile().loadFileAsString(), t.file_text());

    // Removing every entry leaves the header and the end.
    for (int code : {hotkey::keypad(1), 0x00410006, hotkey::keypad(9)})
        t.remove(code);
    ASSERT_TRUE(t.save(file.getFile()));
    EXPECT_EQ(file.getFile().loadFileAsString(), header + "</hotkey>");
}

TEST(hotkey_file, reading)
{
    struct
    {
        const char* what;
        std::string text;
        int size;
        int code;
        juce::String name;
    } cases[] = {
        {"names of elements and attributes are not looked at", "<a><x b=\"3.gI1X\" c=\"6356992\"/></a>", 1,
         6356992, "abc"},
        {"a later code replaces an earlier one",
         "<hotkey><item file=\"3.gI1X\" key=\"5\"/><item file=\"1.3A\" key=\"5\"/></hotkey>", 1, 5, "x"},
        {"no full stop: an empty name", "<hotkey><item file=\"gI1X\" key=\"7\"/></hotkey>", 1, 7, ""},
        {"atoi rules", "<hotkey><item file=\"3.gI1X\" key=\" 12abc\"/></hotkey>", 1, 12, "abc"},
        {"not a document", "<hotkey><item", 0, 0, ""},
        {"a stray byte is repaired, the rest read",
         std::string("<hotkey><item file=\"3.gI1X\" key=\"1\"/></hotkey>\xe6"), 1, 1, "abc"},
    };
    for (auto& c : cases)
    {
        juce::TemporaryFile file(".xml");
        file.getFile().replaceWithData(c.text.data(), c.text.size());
        hotkey_table t;
        t.load(file.getFile());
        EXPECT_EQ(t.size(), c.size) << c.what;
        if (c.size > 0)
        {
            EXPECT_EQ(t.name_of(c.code), c.name) << c.what;
        }
    }
    hotkey_table missing;
    missing.load(juce::File("/nonexistent/hotkey.xml"));
    EXPECT_EQ(missing.size(), 0);
}

TEST(hotkey_file, actions_beside_the_sounds)
{
    // After the sounds, one attribute each: a reader that knows only sounds passes over them.
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF - 8\"?><hotkey>";
    hotkey_table t;
    t.set(hotkey::keypad(1), "abc");
    t.set_action(hotkey::keypad(2), "--mute 1 toggle");
    t.set_action(0x00510003, "--preset <&> x");
    EXPECT_EQ(t.file_text(), header + "<item file=\"3.gI1X\"  key=\"6356992\" />"
                                      "<action key=\"5308419\">--preset &lt;&amp;&gt; x</action>"
                                      "<action key=\"6422528\">--mute 1 toggle</action></hotkey>");
    juce::TemporaryFile file(".xml");
    ASSERT_TRUE(t.save(file.getFile()));
    hotkey_table back;
    back.load(file.getFile());
    EXPECT_EQ(back.size(), 1); // the sounds
    EXPECT_EQ(back.action_of(hotkey::keypad(2)), "--mute 1 toggle");
    EXPECT_EQ(back.action_of(0x00510003), "--preset <&> x");
    EXPECT_EQ(back.file_text(), t.file_text());

    // What is not an action of ours is not taken for one.
    const std::string longText(201, 'x');
    const std::string hostile =
        "<hotkey><action key=\"12x\">--mode 1</action><action key=\"12345678901\">--mode 2</action>"
        "<action key=\"7\">" +
        longText +
        "</action><action>--mode 3</action>"
        "<action key=\"8\"><b>--mode</b> 4</action></hotkey>";
    hotkey_table h;
    h.add_from_text(hostile);
    EXPECT_EQ(h.all_actions().size(), 1u);
    EXPECT_EQ(h.action_of(8), "--mode 4");
    EXPECT_EQ(h.size(), 0);
}

TEST(hotkey_labels, pad_and_dialog)
{
    struct
    {
        int code;
        const char* english;
    } pad[] = {
        {0x00630000, "Numpad3"}, {0x00410006, "Ctrl+Shift+A"}, {0x00600000, "`"},       {0x00700000, "p"},
        {0x00310002, "Ctrl+1"},  {0x00510003, "Alt+Ctrl+Q"},   {0x00690000, "Numpad9"}, {0x006A0000, "j"},
    };
    for (auto& c : pad)
        EXPECT_EQ(hotkey::pad_label(c.code, true), c.english) << c.code;
    EXPECT_EQ(hotkey::pad_label(0x00630000, false), cn + "3");

    // The dialog: framework key codes, its own order and spelling.
    const int keypad5 = 0x10065, f1 = 0x10070; // as the framework reports them on Windows
    EXPECT_EQ(hotkey::dialog_label('A', true, true, false), "Ctrl+Shift+A");
    EXPECT_EQ(hotkey::dialog_code('A', true, true, false), 0x00410006);
    EXPECT_EQ(hotkey::dialog_label(keypad5, false, false, false), cn + "5");
    EXPECT_EQ(hotkey::dialog_code(keypad5, false, false, false), 0x00650000);
    EXPECT_EQ(hotkey::dialog_label('Q', true, false, true), "Ctrl+ALt+Q");
    EXPECT_EQ(hotkey::pad_label(hotkey::dialog_code('Q', true, false, true), true), "Alt+Ctrl+Q");
    EXPECT_EQ(hotkey::dialog_code(f1, false, false, false), 0x00700000);
    EXPECT_EQ(hotkey::dialog_label(f1, false, false, false), "p");
}

// What the desktop is asked for: a hotkey code as a portal trigger, and the shortcut's id, which
// must come back to the same code whatever the desktop hands back.
TEST(hotkey_labels, desktop_triggers_and_ids)
{
    struct
    {
        int code;
        const char* trigger;
    } cases[] = {
        {0x00630000, "KP_3"},  {0x00410006, "CTRL+SHIFT+a"},    {0x00500003, "CTRL+ALT+p"},
        {0x00700000, "F1"},    {0x00310002, "CTRL+1"},          {0x006B0001, "ALT+KP_Add"},
        {0x00200000, "space"}, {0x00BA0004, "SHIFT+semicolon"}, {0x00E70000, ""}, // no xkb name
    };
    for (const auto& c : cases)
    {
        const int vk = (int)((unsigned)c.code >> 16);
        EXPECT_EQ(
            platform::portal_trigger(vk, c.code & hotkey::alt, c.code & hotkey::ctrl, c.code & hotkey::shift),
            c.trigger)
            << c.code;
        EXPECT_EQ(desktop_keys::code_of(desktop_keys::id_of(c.code)), c.code);
    }
    EXPECT_EQ(desktop_keys::id_of(0x00500003), "key-00500003");
    for (const char* foreign :
         {"", "key-", "key-0050000", "key-005000030", "key-0050000g", "pad-00500003", "key--0500003"})
        EXPECT_EQ(desktop_keys::code_of(foreign), 0) << foreign;
}

TEST(hotkey_labels, volume_levels)
{
    for (auto [volume, level] : {std::pair{0, -10000}, {50, -3800}, {1000, 0}, {1, -3996}, {-5, -10000}})
        EXPECT_EQ(hotkey::player_level(volume), level) << volume;
}

TEST_F(sound_folder, grid_geometry_and_names)
{
    struct
    {
        std::vector<const char*> files;
        int height;
    } cases[] = {{{}, 74}, {{"a.mp3", "b.mp3", "c.mp3"}, 128}, {{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}, 128}};
    for (auto& c : cases)
    {
        enum_panel::sound_folder().deleteRecursively();
        enum_panel::sound_folder().createDirectory();
        for (auto* f : c.files)
            add(f);
        enum_panel e;
        EXPECT_EQ(e.pad_count(), (int)c.files.size());
        EXPECT_EQ(e.getHeight(), c.height);
        EXPECT_EQ(e.getWidth(), 345);
    }
    EXPECT_EQ(enum_panel::pad_bounds(4), juce::Rectangle<int>(122, 74, 92, 34));

    add("x.y.mp3");
    add("sub/a.mp3");
    add("noext");
    enum_panel e;
    bind_fake(e);
    juce::StringArray names;
    for (int i = 0; i < e.pad_count(); ++i)
        names.add(e.pad(i).name);
    names.sort(false);
    EXPECT_EQ(names, juce::StringArray({"a", "a", "b", "c", "d", "noext", "x.y"}));
    // A pad from the subfolder plays the sound folder's own file.
    int fromSubfolder = 0;
    for (int i = 0; i < e.pad_count(); ++i)
        if (e.pad(i).name == "a" && e.pad(i).file.getParentDirectory() != enum_panel::sound_folder())
        {
            ++fromSubfolder;
            player_calls().clear();
            e.pad(i).name_button().triggerClick();
            pump_messages();
            ASSERT_EQ(player_calls().size(), 4u);
            EXPECT_EQ(player_calls()[1],
                      "Load " +
                          enum_panel::sound_folder().getChildFile("a.mp3").getFullPathName().toStdString());
        }
    EXPECT_EQ(fromSubfolder, 1);
    e.set_volume(50);
    player_calls().clear();
    e.play_sound("x.y");
    EXPECT_EQ(player_calls(), played("x.y", -3800));
}

TEST_F(sound_folder, hotkeys_play_their_sound)
{
    add("boom.mp3");
    add("clap.mp3");
    // Ctrl+Alt+Q and Alt+Q for clap; a second code (keypad 3) for boom
    save_table({{hotkey::keypad(1), "boom"},
                {0x00510003, "clap"},
                {0x00510001, "clap"},
                {hotkey::keypad(3), "boom"}});
    enum_panel e;
    bind_fake(e);
    // The pad shows the first code met in the table's order; both codes play.
    EXPECT_EQ(pad_named(e, "boom").code, e.table().first_code_of("boom"));
    EXPECT_NE(e.table().first_code_of("boom"), 0);
    e.handle_key(platform::wm_keydown, 0x63, false, false, false);
    EXPECT_EQ(player_calls().size(), 4u);
    e.set_volume(1000);
    player_calls().clear();

    e.handle_key(platform::wm_keydown, 0x61, false, false, false);
    EXPECT_EQ(player_calls(), played("boom", 0));
    // Held down: every repeated key-down restarts it.
    e.handle_key(platform::wm_keydown, 0x61, false, false, false);
    EXPECT_EQ(player_calls().size(), 8u);

    player_calls().clear();
    e.handle_key(platform::wm_keyup, 0x61, false, false, false);     // key-up
    e.handle_key(platform::wm_keydown, 0x23, false, false, false);   // keypad 1 without Num Lock: End
    e.handle_key(platform::wm_syskeydown, 0x51, true, false, false); // Alt+Q: a system key
    e.handle_key(platform::wm_keydown, 0x61, false, false, true);    // Shift+keypad 1: another code
    EXPECT_TRUE(player_calls().empty());
    e.handle_key(platform::wm_keydown, 0x51, true, true, false); // Ctrl+Alt+Q
    EXPECT_EQ(player_calls(), played("clap", 0));

    // Off: hotkeys do nothing, a pad click still plays.
    e.enabled = false;
    player_calls().clear();
    e.handle_key(platform::wm_keydown, 0x61, false, false, false);
    EXPECT_TRUE(player_calls().empty());
    pad_named(e, "boom").name_button().triggerClick();
    pump_messages();
    EXPECT_EQ(player_calls(), played("boom", 0));
}

TEST_F(sound_folder, a_key_s_action_runs_through_the_command_line_with_the_board_off)
{
    add("boom.mp3");
    hotkey_table t;
    t.set(hotkey::keypad(1), "boom");
    t.set_action(hotkey::keypad(2), "--mute 1 toggle");
    ASSERT_TRUE(t.save());
    enum_panel e;
    bind_fake(e);
    juce::StringArray ran;
    action_catcher catcher(e, ran);
    e.enabled = false;
    player_calls().clear();
    e.handle_key(platform::wm_keydown, 0x62, false, false, false);
    EXPECT_EQ(ran, juce::StringArray("--mute", "1", "toggle"));
    e.handle_key(platform::wm_keydown, 0x61, false, false, false); // a sound: the board is off
    EXPECT_TRUE(player_calls().empty());
}

TEST_F(sound_folder, a_pad_s_own_volume_on_top_of_the_board_s)
{
    add("boom.mp3");
    save_table({{hotkey::keypad(1), "boom"}});
    enum_panel e;
    bind_fake(e);
    e.set_volume(1000);
    // The pad's menu: 40 %, the fourth step of its volume submenu.
    ASSERT_EQ(sound_button::pad_volume_steps[3], 40);
    pad_named(e, "boom").menu_chosen(sound_button::volume_item + 3);
    player_calls().clear();
    e.handle_key(platform::wm_keydown, 0x61, false, false, false);
    EXPECT_EQ(player_calls(), played("boom", -796)); // 20 log10(0.4) dB
    const auto boom = juce::MemoryBlock("boom", 4).toBase64Encoding();
    EXPECT_TRUE(hotkey_table::default_file().loadFileAsString().contains("<pad file=\"" + boom +
                                                                         "\">volume=40</pad>"));

    // Kept for the next start; 0 % is silent, and 100 % is the board's level, not written.
    hotkey_table back;
    back.load();
    EXPECT_EQ(back.pad_volume("boom"), 40);
    EXPECT_EQ(hotkey::player_level(1000, 0), -10000);
    EXPECT_EQ(hotkey::player_level(500, 100), hotkey::player_level(500));
    back.set_pad_volume("boom", 100);
    EXPECT_FALSE(back.file_text().contains("<pad"));

    // What is not a pad setting of ours is passed over.
    hotkey_table h;
    h.add_from_text("<hotkey><pad file=\"" + boom + "\">volume=400</pad><pad file=\"" + boom +
                    "\">loud</pad><pad>volume=10</pad></hotkey>");
    EXPECT_EQ(h.pad_volume("boom"), 100);
    EXPECT_EQ(h.size(), 0);
}

TEST_F(sound_folder, a_pad_set_to_stop_on_a_second_press)
{
    add("boom.mp3");
    add("clap.mp3");
    save_table({{hotkey::keypad(1), "boom"}, {hotkey::keypad(2), "clap"}});
    enum_panel e;
    bind_fake(e);
    e.enabled = true;
    e.set_volume(1000);
    pad_named(e, "boom").menu_chosen(sound_button::toggle_item);
    const auto toggleTicked = [&]
    {
        const auto menu = pad_named(e, "boom").shortcut_menu();
        for (juce::PopupMenu::MenuItemIterator i(menu); i.next();)
            if (i.getItem().itemID == sound_button::toggle_item) return i.getItem().isTicked;
        return false;
    };
    EXPECT_TRUE(toggleTicked());
    const auto boom = juce::MemoryBlock("boom", 4).toBase64Encoding();
    EXPECT_TRUE(hotkey_table::default_file().loadFileAsString().contains("<mode file=\"" + boom +
                                                                         "\">toggle</mode>"));
    const auto press = [&](int digit)
    {
        player_calls().clear();
        e.handle_key(platform::wm_keydown, 0x60 + digit, false, false, false);
        return player_calls();
    };
    const std::vector<std::string> stopped = {"Stop"};

    // A player that tells: the second press stops a sound still playing, and restarts one that
    // has ended; another sound between the two presses is what plays, so it starts again.
    e.player().IsPlaying = fake_is_playing;
    fakePlaying = 1;
    EXPECT_EQ(press(1), played("boom", 0));
    EXPECT_EQ(press(1), stopped);
    EXPECT_EQ(press(1), played("boom", 0));
    fakePlaying = 0;
    EXPECT_EQ(press(1), played("boom", 0));
    fakePlaying = 1;
    EXPECT_EQ(press(2), played("clap", 0));
    EXPECT_EQ(press(1), played("boom", 0));
    e.stop_sounds(); // the page's stop, or the stop-all key
    EXPECT_EQ(press(1), played("boom", 0));
    // Pads left at restart restart; a player that cannot tell is taken to be playing.
    EXPECT_EQ(press(2), played("clap", 0));
    EXPECT_EQ(press(2), played("clap", 0));
    e.player().IsPlaying = nullptr;
    EXPECT_EQ(press(1), played("boom", 0));
    EXPECT_EQ(press(1), stopped);

    // Kept for the next start, and switched back from the menu; other texts are not a mode.
    hotkey_table back;
    back.load();
    EXPECT_TRUE(back.pad_toggles("boom"));
    EXPECT_FALSE(back.pad_toggles("clap"));
    pad_named(e, "boom").menu_chosen(sound_button::toggle_item);
    EXPECT_FALSE(toggleTicked());
    EXPECT_FALSE(hotkey_table::default_file().loadFileAsString().contains("<mode"));
    hotkey_table h;
    h.add_from_text("<hotkey><mode file=\"" + boom + "\">loop</mode><mode>toggle</mode></hotkey>");
    EXPECT_FALSE(h.pad_toggles("boom"));
    EXPECT_EQ(h.size(), 0);
}

TEST_F(sound_folder, the_hotkeys_list_binds_refuses_and_clears)
{
    add("boom.mp3");
    hotkey_table t;
    t.set(hotkey::keypad(1), "boom");
    t.set_action(hotkey::keypad(9), "--mute 2 on"); // written by hand
    ASSERT_TRUE(t.save());
    enum_panel e;
    bind_fake(e);
    action_keys_panel list(e);
    const auto catalog = key_action_catalog();
    ASSERT_EQ(list.row_count(), (int)catalog.size() + 1);
    EXPECT_EQ(list.action(list.row_count() - 1).command, "--mute 2 on");
    EXPECT_EQ(list.key_button(list.row_count() - 1).getButtonText(), cn + "9");
    const auto row_of = [&](const juce::String& command)
    {
        for (int i = 0; i < list.row_count(); ++i)
            if (list.action(i).command == command) return i;
        throw std::runtime_error(command.toStdString());
    };
    const int mute = row_of("--mute 1 toggle"), mode = row_of("--mode 3"), stop = row_of("--stop-sounds");
    EXPECT_FALSE(list.clear_button(mute).isEnabled());

    EXPECT_EQ(list.bind(mute, hotkey::keypad(2)), "");
    EXPECT_EQ(e.table().action_of(hotkey::keypad(2)), "--mute 1 toggle");
    EXPECT_EQ(list.key_button(mute).getButtonText(), cn + "2");
    EXPECT_TRUE(hotkey_table::default_file().loadFileAsString().contains(
        "<action key=\"6422528\">--mute 1 toggle</action>"));

    // A key bound twice is refused, naming what has it; nothing changes.
    const auto before = e.table().file_text();
    EXPECT_TRUE(list.bind(mode, hotkey::keypad(2)).contains(key_action_label("--mute 1 toggle")));
    EXPECT_TRUE(list.bind(mode, hotkey::keypad(1)).contains("boom"));
    EXPECT_EQ(e.table().file_text(), before);
    // The same action on its own key again is no conflict; a new key replaces the old one.
    EXPECT_EQ(list.bind(mute, hotkey::keypad(2)), "");
    EXPECT_EQ(list.bind(mute, 0x00510003), "");
    EXPECT_EQ(e.table().action_of(hotkey::keypad(2)), "");
    EXPECT_EQ(list.key_button(mute).getButtonText(), "Alt+Ctrl+Q");

    // The keys run their actions; not while a capture dialog is open, where they are being pressed.
    EXPECT_EQ(list.bind(stop, hotkey::keypad(3)), "");
    juce::StringArray ran;
    action_catcher catcher(e, ran);
    {
        HotKeyDialog capturing;
        e.handle_key(platform::wm_keydown, 0x63, false, false, false);
        EXPECT_TRUE(ran.isEmpty());
    }
    e.handle_key(platform::wm_keydown, 0x63, false, false, false);
    EXPECT_EQ(ran, juce::StringArray("--stop-sounds"));

    // A pad's menu refuses a key that runs an action, with the same message.
    alert_watch alert;
    alert.answer();
    pad_named(e, "boom").menu_chosen(4); // keypad 3
    EXPECT_TRUE(alert.seen.contains(key_action_label("--stop-sounds"))) << alert.seen;
    EXPECT_EQ(pad_named(e, "boom").code, hotkey::keypad(1));
    EXPECT_EQ(e.table().name_of(hotkey::keypad(3)), "");

    list.clear_button(mute).triggerClick();
    pump_messages();
    EXPECT_EQ(e.table().action_of(0x00510003), "");
    EXPECT_EQ(list.key_button(mute).getButtonText(), juce::String(juce::CharPointer_UTF8("未设置")));
    hotkey_table back;
    back.load();
    EXPECT_EQ(back.all_actions().size(), 2u); // stop-sounds and the hand-written one

    // Many actions written by hand: listed all, in a list that scrolls within the screen.
    for (int i = 0; i < 300; ++i)
        e.set_action_key("--play sound" + juce::String(i), 0x00410000 + i);
    action_keys_panel many(e);
    EXPECT_EQ(many.row_count(), (int)catalog.size() + 301);
    EXPECT_EQ(many.rows_view().getHeight(),
              action_keys_panel::max_rows_shown * action_keys_panel::row_height);
    EXPECT_LT(many.getHeight(), 600);
}

TEST_F(sound_folder, the_player_keeps_its_output_while_the_board_is_in_use)
{
    add("a.mp3");
    enum_panel e; // no hotkeys, not shown: not in use
    bind_fake(e);
    e.update_table(1, "a", 0x00650000);
    e.keep_output_while_in_use();
    e.keep_output_while_in_use(); // told once, not on every tick
    e.enabled = false;
    e.keep_output_while_in_use();
    juce::Component window;
    window.setBounds(0, 0, 400, 300);
    window.addChildComponent(e);
    e.setVisible(true);
    window.addToDesktop(0);
    window.setVisible(true);
    e.keep_output_while_in_use(); // shown: in use, hotkeys or not (told as it came on screen)
    EXPECT_EQ(player_calls(),
              (std::vector<std::string>{"KeepOutputOpen 1", "KeepOutputOpen 0", "KeepOutputOpen 1"}));
    window.removeChildComponent(&e); // off the screen: the output goes back at once
    EXPECT_EQ(player_calls().back(), "KeepOutputOpen 0");
}

TEST_F(sound_folder, pad_labels_menu_and_takeover)
{
    add("a.mp3");
    add("b.mp3");
    save_table({{hotkey::keypad(5), "a"}});
    enum_panel e;
    auto pad = [&](const char* name) -> sound_button& { return pad_named(e, name); };
    EXPECT_EQ(pad("a").shortcut_button().getButtonText(), cn + "5");
    EXPECT_EQ(pad("a").name_button().getHeight(), 17);
    EXPECT_EQ(pad("b").name_button().getHeight(), 34);
    EXPECT_EQ(pad("b").shortcut_button().getHeight(), 0);

    // Keypad 5 for B: the table maps it to B and A loses its label after the refresh.
    pad("b").menu_chosen(6);
    pump_messages();
    EXPECT_EQ(e.table().name_of(0x00650000), "b");
    EXPECT_EQ(e.table().size(), 1);
    EXPECT_EQ(pad("b").code, 0x00650000);
    EXPECT_EQ(pad("b").shortcut_button().getHeight(), 17);
    EXPECT_EQ(pad("a").code, 0);
    EXPECT_EQ(pad("a").shortcut_button().getHeight(), 0);
    EXPECT_TRUE(hotkey_table::default_file().loadFileAsString().contains("key=\"6619136\""));

    // Clear: the code leaves the table and the file.
    pad("b").menu_chosen(1);
    EXPECT_EQ(e.table().size(), 0);
    EXPECT_EQ(pad("b").code, 0);
    EXPECT_FALSE(hotkey_table::default_file().loadFileAsString().contains("key="));
}

TEST(hotkey_dialog, captures_the_last_press)
{
    HotKeyDialog dialog;
    EXPECT_EQ(dialog.getName(), juce::String(juce::CharPointer_UTF8("设置快捷键")));
    EXPECT_EQ(dialog.panel().prompt().getText(), juce::String(juce::CharPointer_UTF8("请按快捷键...")));
    // What the system's key events give (real key presses: the sound board's end-to-end test).
    dialog.take('A', true, true, false);
    EXPECT_EQ(dialog.panel().prompt().getText(), "Ctrl+Shift+A");
    EXPECT_EQ(dialog.captured(), 0x00410006);
    dialog.take(0x10065, false, false, false); // keypad 5
    EXPECT_EQ(dialog.captured(), 0x00650000);
    EXPECT_EQ(dialog.panel().prompt().getText(), cn + "5");
    dialog.take(0x10070, false, false, false); // F1
    EXPECT_EQ(dialog.captured(), 0x00700000);
    dialog.take(0x10065, false, false, false);

    // Confirm ends the modal loop with the code; the close button with 0.
    dialog.setVisible(true);
    juce::Timer::callAfterDelay(50, [&] { dialog.panel().confirm_button().triggerClick(); });
    EXPECT_EQ(dialog.runModalLoop(), 0x00650000);
    EXPECT_EQ(dialog.result(), 0x00650000);
    juce::Timer::callAfterDelay(50, [&] { dialog.closeButtonPressed(); });
    EXPECT_EQ(dialog.runModalLoop(), 0);
}

TEST_F(sound_folder, page_switches_volume_and_import)
{
    platform::write_sset("texiaoVol", "995");
    enum_panel engine(enum_panel::hotkeys_setting());
    auto page = std::make_unique<special_voice_panel>(engine);
    pump_messages();
    EXPECT_EQ(page->volume_label().getText(), "99%");
    EXPECT_FALSE(page->engine().enabled); // texiaofast 0 by default
    EXPECT_TRUE(page->off_switch().getToggleState());
    page->volume_slider().setValue(5, juce::sendNotificationSync);
    EXPECT_EQ(page->volume_label().getText(), "0%");
    EXPECT_EQ(platform::read_sset("texiaoVol", -1), 5);

    page->on_switch().triggerClick();
    pump_messages();
    EXPECT_TRUE(page->engine().enabled);
    EXPECT_FALSE(page->off_switch().getToggleState());
    EXPECT_EQ(platform::read_sset("texiaofast", -1), 1);
    page->on_switch().triggerClick(); // turning the lit one off: both off, nothing else
    pump_messages();
    EXPECT_FALSE(page->on_switch().getToggleState());
    EXPECT_FALSE(page->off_switch().getToggleState());
    EXPECT_TRUE(page->engine().enabled);

    bind_fake(page->engine());
    player_calls().clear();
    page->stop_button().triggerClick();
    pump_messages();
    EXPECT_EQ(player_calls(), std::vector<std::string>{"Stop"});

    juce::TemporaryFile source(".mp3");
    source.getFile().replaceWithText("sound");
    page->import_files({source.getFile()});
    EXPECT_EQ(page->engine().pad_count(), 1);
    EXPECT_TRUE(enum_panel::sound_folder().getChildFile(source.getFile().getFileName()).existsAsFile());
}

// A drag of the volume slider saves its value once, where it settles.
TEST_F(sound_folder, a_volume_drag_is_saved_once)
{
    platform::write_sset("texiaoVol", "500");
    enum_panel engine(enum_panel::hotkeys_setting());
    auto page = std::make_unique<special_voice_panel>(engine);
    pump_messages();
    auto& slider = page->volume_slider();
    ASSERT_GT(slider.getWidth(), 100);
    file_replacements saved(platform::settings_file());
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> start(slider.getWidth() / 2.0f, slider.getHeight() / 2.0f);
    auto event = [&](float x, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, {x, start.y}, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0,
                                0, &slider, &slider, now, start, now, 1, dragged);
    };
    slider.mouseDown(event(start.x, false));
    for (int i = 1; i <= 60; ++i)
        slider.mouseDrag(event(start.x - (float)i, true));
    slider.mouseUp(event(start.x - 60, true));
    const int settled = (int)slider.getValue();
    EXPECT_LT(settled, 500);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(platform::read_sset("texiaoVol", -1), settled);

    // A value set otherwise (the wheel, the keyboard) is saved at once; the same value not again.
    slider.setValue(300, juce::sendNotificationSync);
    EXPECT_EQ(saved.count(), 1);
    slider.setValue(300.4, juce::sendNotificationSync);
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(sound_folder, deleting_a_sound_keeps_its_hotkey)
{
    add("a.mp3");
    add("b.mp3");
    save_table({{hotkey::keypad(2), "a"}});
    enum_panel e;
    alert_watch box;
    auto delete_a = [&]
    {
        auto& pad = pad_named(e, "a");
        pad.buttonClicked(&pad.delete_button());
        pump_messages();
    };
    box.answer(2); // No
    delete_a();
    EXPECT_EQ(box.wait(), juce::String(juce::CharPointer_UTF8("提示. 确认删除此特效声吗?")));
    EXPECT_EQ(e.pad_count(), 2);
    box.answer(1); // Yes
    delete_a();
    EXPECT_FALSE(enum_panel::sound_file("a").existsAsFile());
    EXPECT_EQ(e.pad_count(), 1);
    EXPECT_EQ(e.table().name_of(0x00620000), "a");
}

TEST_F(sound_folder, deleting_a_pad_deletes_the_file_it_was_made_from)
{
    // Each pad is named "a"; the one shown removes exactly its own file, whatever the others are.
    for (const char* kept : {"sub/a.mp3", "a.wav", "deep/er/a"})
    {
        SetUp();
        add("a.mp3");
        add(kept);
        enum_panel e;
        alert_watch box;
        box.answer(1);
        for (int i = 0; i < e.pad_count(); ++i)
            if (e.pad(i).file == enum_panel::sound_folder().getChildFile(kept))
            {
                e.pad(i).buttonClicked(&e.pad(i).delete_button());
                break;
            }
        pump_messages();
        EXPECT_FALSE(enum_panel::sound_folder().getChildFile(kept).exists()) << kept;
        EXPECT_TRUE(enum_panel::sound_file("a").existsAsFile()) << kept;
        EXPECT_EQ(e.pad_count(), 1) << kept;
    }
}

// The hook reads the keys on a thread of its own: they arrive, with the modifiers held, while
// the message thread (this one) runs no loop, as during a long export.
TEST(keyboard_hook, keys_arrive_while_the_message_thread_is_busy)
{
    static std::mutex lock;
    static std::vector<platform::key_event> downs;
    downs.clear();
    auto hook = platform::set_keyboard_hook(
        [](int, const platform::key_event& e)
        {
            std::lock_guard<std::mutex> g(lock);
            // Left and right Shift, Ctrl, Alt, and the Num Lock xdotool may press for the keypad.
            const bool modifier = (e.virtual_key >= 0xA0 && e.virtual_key <= 0xA5) || e.virtual_key == 0x90;
            if (!modifier && (e.message == platform::wm_keydown || e.message == platform::wm_syskeydown))
                downs.push_back(e);
        });
    ASSERT_NE(hook, nullptr);
    ASSERT_EQ(std::system("xdotool key KP_1 ctrl+shift+a alt+q"), 0);
    const auto count = []
    {
        std::lock_guard<std::mutex> g(lock);
        return downs.size();
    };
    for (int i = 0; i < 500 && count() < 3; ++i)
        juce::Thread::sleep(10);
    platform::unhook_keyboard(hook);
    juce::StringArray seen;
    for (const auto& e : downs)
        seen.add(juce::String::toHexString(e.virtual_key) +
                 (e.message == platform::wm_syskeydown ? " sys" : "") + (e.alt ? " alt" : "") +
                 (e.ctrl ? " ctrl" : "") + (e.shift ? " shift" : ""));
    // Keypad 1 reads as End without Num Lock.
    EXPECT_EQ(seen.joinIntoString(", "),
              (seen[0] == "61" ? "61" : "23") + juce::String(", 41 ctrl shift, 51 sys alt"));
}

TEST(keyboard_hook, without_an_x_server_it_is_not_installed)
{
    const juce::String display = juce::SystemStats::getEnvironmentVariable("DISPLAY", {});
    setenv("DISPLAY", ":987", 1);
    EXPECT_EQ(platform::set_keyboard_hook([](int, const platform::key_event&) {}), nullptr);
    EXPECT_FALSE(platform::async_key_down(platform::vk_shift));

    // The engine says so once, on standard error, and goes on.
    juce::TemporaryFile err;
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(err.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    {
        enum_panel e;
        EXPECT_FALSE(e.hook_installed());
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    setenv("DISPLAY", display.toRawUTF8(), 1);
    EXPECT_EQ(err.getFile().loadFileAsString(), "hook fail\n");
}
