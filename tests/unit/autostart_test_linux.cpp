// The login entry: written where the desktop looks, read back as it is on disk, quoted so the
// desktop runs exactly this program.
#include "platform/autostart.h"
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Points XDG_CONFIG_HOME at a fresh temporary folder, so each test's entry goes under that
// folder's autostart directory and never into the user's real configuration.
struct autostart_entry : testing::Test
{
    // The temporary file only supplies a unique path; SetUp makes it a directory.
    juce::TemporaryFile root;
    juce::File entry;
    const juce::File program{"/opt/rx40panel/rx40panel"};

    void SetUp() override
    {
        ASSERT_TRUE(root.getFile().createDirectory());
        setenv("XDG_CONFIG_HOME", root.getFile().getFullPathName().toRawUTF8(), 1);
        entry = root.getFile().getChildFile("autostart/rx40panel.desktop");
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
};
} // namespace

TEST_F(autostart_entry, on_writes_the_entry_and_off_removes_it)
{
    EXPECT_FALSE(platform::autostart_on());
    ASSERT_TRUE(platform::set_autostart(true, program)); // the autostart folder is made too
    EXPECT_TRUE(platform::autostart_on());
    const auto text = entry.loadFileAsString();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text;
    // The program path must be quoted and followed by --hidden on the Exec line.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/rx40panel/rx40panel\" --hidden\n")) << text;
    EXPECT_TRUE(text.contains("\nType=Application\n")) << text;
    EXPECT_EQ(platform::autostart_place(), entry.getFullPathName());

    ASSERT_TRUE(platform::set_autostart(false, program));
    EXPECT_FALSE(entry.exists());
    EXPECT_FALSE(platform::autostart_on());
    EXPECT_TRUE(platform::set_autostart(false, program)); // nothing to remove is no failure
}

TEST_F(autostart_entry, an_entry_the_desktop_was_told_to_skip_is_off_until_switched_on)
{
    ASSERT_TRUE(platform::set_autostart(true, program));
    // Appends a Hidden key with spaces around '=', which autostart_on must still read as set;
    // switching on again must then make the entry count as on.
    entry.replaceWithText(entry.loadFileAsString() + "Hidden = true\n");
    EXPECT_FALSE(platform::autostart_on());
    ASSERT_TRUE(platform::set_autostart(true, program));
    EXPECT_TRUE(platform::autostart_on());
}

TEST_F(autostart_entry, a_folder_the_user_cannot_write_is_a_failure)
{
    // Root writes through any permission: the check runs as "nobody" then.
    ASSERT_TRUE(root.getFile().setReadOnly(true));
    const bool root_user = geteuid() == 0;
    // The group is dropped before the user, since without root the group could no longer be
    // changed; any failure aborts rather than run on with the wrong identity.
    if (root_user && (setegid(65534) != 0 || seteuid(65534) != 0)) std::abort();
    const bool changed = platform::set_autostart(true, program);
    const bool on = platform::autostart_on();
    // The user is restored before the group for the same reason, and both come back before the
    // cleanup below, which needs the old permissions.
    if (root_user && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
    // Write permission is restored so the folder can be removed when the test ends.
    root.getFile().setReadOnly(false);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(on);
}

TEST(autostart_command, quotes_what_the_desktop_would_read_otherwise)
{
    const struct
    {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/rx40panel/rx40panel", R"("/opt/rx40panel/rx40panel" --hidden)"},
        {"/home/a b/100%/rx40panel", R"("/home/a b/100%%/rx40panel" --hidden)"},
        {"/home/$x/`y`/\"z\"/rx40panel", R"("/home/\\$x/\\`y\\`/\\"z\\"/rx40panel" --hidden)"},
        {"/home/back\\slash/rx40panel", R"("/home/back\\\\slash/rx40panel" --hidden)"},
    };
    // In the expected text '%' becomes '%%', and '$', '`' and '"' each gain two backslashes, while
    // one backslash becomes four: the escape for a quoted argument is itself escaped once more.
    for (const auto& c : cases)
        EXPECT_EQ(platform::autostart_command(juce::File(c.path)), juce::String(c.exec)) << c.path;
}
