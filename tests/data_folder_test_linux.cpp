// Where the user's files go: the program folder while the user can write its setting/, else a
// folder of the user's own, filled once with what the program folder ships.
#include "platform/data_folder.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Root writes through any permission: the test then runs its checks as "nobody".
struct as_plain_user
{
    // Fixed at construction: ids are swapped only when the test runs as root, and otherwise it
    // already runs as a plain user.
    const bool switched = geteuid() == 0;
    as_plain_user()
    {
        // The group is dropped first, because once the user is no longer root the group could not
        // be changed. Aborting keeps the checks from running as root.
        if (switched && (setegid(65534) != 0 || seteuid(65534) != 0)) std::abort();
    }
    ~as_plain_user()
    {
        // Reverse order: root must be regained before the group can be set back.
        if (switched && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
    }
};

struct data_folder_choice : testing::Test
{
    juce::TemporaryFile root;
    juce::File program, perUser;

    void SetUp() override
    {
        program = root.getFile().getChildFile("program");
        // Only its parent is created, so each test can see whether choose_data_folder makes the
        // folder itself.
        perUser = root.getFile().getChildFile("home/.local/share/rx40panel");
        ASSERT_TRUE(program.getChildFile("setting").createDirectory());
        ASSERT_TRUE(program.getChildFile("ui").createDirectory());
        ASSERT_TRUE(perUser.getParentDirectory().createDirectory());
        ASSERT_TRUE(program.getChildFile("sound").createDirectory());
        program.getChildFile("sound/ding.mp3").replaceWithText("ding");
        program.getChildFile("sound/applause.mp3").replaceWithText("applause");
        program.getChildFile("icon.png").replaceWithText("png");
        // CRLF line ends are kept, since the listings compare contents byte for byte.
        program.getChildFile("setting/set.ini").replaceWithText("[pset]\r\nprofession=1\r\n");
        program.getChildFile("setting/list_new.xml").replaceWithText("<list/>");
        // Every folder readable by all, the user's own writable by the plain user.
        for (const auto& f : root.getFile().findChildFiles(juce::File::findFilesAndDirectories, true, "*"))
            chmod(f.getFullPathName().toRawUTF8(), f.isDirectory() ? 0755 : 0644);
        // findChildFiles leaves out the folder it searches, so the root gets its mode separately.
        chmod(root.getFile().getFullPathName().toRawUTF8(), 0755);
        // Walks from perUser's parent up to the root, leaving the root out. The folders home,
        // .local and share become writable by all, so the plain user can create perUser.
        for (auto f = perUser.getParentDirectory(); f != root.getFile(); f = f.getParentDirectory())
            chmod(f.getFullPathName().toRawUTF8(), 0777);
    }
    void TearDown() override { root.getFile().deleteRecursively(); }

    void make_program_folder_read_only()
    {
        for (const auto& f : program.findChildFiles(juce::File::findDirectories, true, "*"))
            chmod(f.getFullPathName().toRawUTF8(), 0555);
        chmod(program.getFullPathName().toRawUTF8(), 0555);
    }
    static juce::StringArray files_below(const juce::File& folder)
    {
        juce::StringArray out;
        for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, true, "*"))
            out.add(f.getRelativePathFrom(folder) + (f.isDirectory() ? "/" : " " + f.loadFileAsString()));
        // Sorted so two listings compare equal whatever order the search returned.
        out.sort(false);
        return out;
    }
    platform::data_folder_choice choose()
    {
        // The ids are switched only for this call and restored when user goes out of scope.
        as_plain_user user;
        return platform::choose_data_folder(program, perUser);
    }
};
} // namespace

TEST_F(data_folder_choice, a_writable_program_folder_keeps_every_file_beside_the_program)
{
    // A setting folder the plain user can write is what keeps the data beside the program.
    chmod(program.getChildFile("setting").getFullPathName().toRawUTF8(), 0777); // the user's own
    const auto before = files_below(program);
    const auto choice = choose();
    EXPECT_EQ(choice.folder, program);
    EXPECT_FALSE(choice.perUser);
    EXPECT_FALSE(perUser.exists());
    EXPECT_EQ(files_below(program), before) << "nothing copied, no probe left";
}

TEST_F(data_folder_choice, a_read_only_program_folder_sends_them_to_the_users_folder_with_the_defaults)
{
    make_program_folder_read_only();
    const auto choice = choose();
    EXPECT_EQ(choice.folder, perUser);
    EXPECT_TRUE(choice.perUser);
    // The shipped settings and sounds, the folders the panel writes in; no program file.
    EXPECT_EQ(files_below(perUser),
              juce::StringArray("setting/", "setting/list_new.xml <list/>",
                                "setting/set.ini [pset]\r\nprofession=1\r\n", "sound/",
                                "sound/applause.mp3 applause", "sound/ding.mp3 ding", "wav/"));
    // 8 is perUser itself plus the seven entries listed above, so any extra folder beside it
    // raises the count.
    EXPECT_EQ(files_below(perUser.getParentDirectory()).size(), 8) << "a staging folder was left beside it";
    // The copy leaves the program folder's own settings in place.
    EXPECT_TRUE(files_below(program).contains("setting/set.ini [pset]\r\nprofession=1\r\n"));
}

TEST_F(data_folder_choice, a_later_start_overwrites_nothing)
{
    make_program_folder_read_only();
    choose();
    // The user's own changes: a setting, a sound deleted, one imported, the list emptied.
    perUser.getChildFile("setting/set.ini").replaceWithText("[sset]\r\nmode=3\r\n");
    perUser.getChildFile("sound/ding.mp3").deleteFile();
    perUser.getChildFile("sound/mine.mp3").replaceWithText("mine");
    perUser.getChildFile("setting/list_new.xml").deleteFile();
    const auto own = files_below(perUser);
    // Second start: the existing folder is chosen again.
    EXPECT_EQ(choose().folder, perUser);
    EXPECT_EQ(files_below(perUser), own);
}

TEST_F(data_folder_choice, a_missing_subfolder_of_the_users_folder_is_made_again)
{
    make_program_folder_read_only();
    choose();
    perUser.getChildFile("wav").deleteRecursively();
    perUser.getChildFile("setting").deleteRecursively();
    choose();
    EXPECT_TRUE(perUser.getChildFile("wav").isDirectory());
    EXPECT_TRUE(perUser.getChildFile("setting").isDirectory());
    // The folder is made again, but empty: the shipped defaults are copied only on the first fill.
    EXPECT_FALSE(perUser.getChildFile("setting/set.ini").exists()) << "the defaults came again";
}

TEST(data_folder, the_users_folder_follows_xdg_data_home)
{
    // Kept so the variable can be put back after the test.
    const auto saved = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(platform::per_user_data_folder(), juce::File("/srv/data/rx40panel"));
    setenv("XDG_DATA_HOME", "relative/data", 1); // not absolute: ignored
    EXPECT_EQ(platform::per_user_data_folder(), home.getChildFile(".local/share/rx40panel"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::per_user_data_folder(), home.getChildFile(".local/share/rx40panel"));
    if (saved.isNotEmpty()) setenv("XDG_DATA_HOME", saved.toRawUTF8(), 1);
}
