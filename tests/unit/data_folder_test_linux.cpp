// Where the user's files go: the program folder while the user can write its setting/, else a
// folder of the user's own, filled once with what the program folder ships.
#include "platform/data_folder.h"
#include "platform/file_replace.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Root writes through any permission: the test then runs its checks as "nobody".
struct as_plain_user
{
    const bool switched = geteuid() == 0;
    as_plain_user()
    {
        if (switched && (setegid(65534) != 0 || seteuid(65534) != 0)) std::abort();
    }
    ~as_plain_user()
    {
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
        perUser = root.getFile().getChildFile("home/.local/share/rx40panel");
        ASSERT_TRUE(program.getChildFile("setting").createDirectory());
        ASSERT_TRUE(program.getChildFile("ui").createDirectory());
        ASSERT_TRUE(perUser.getParentDirectory().createDirectory());
        ASSERT_TRUE(program.getChildFile("sound").createDirectory());
        program.getChildFile("sound/ding.mp3").replaceWithText("ding");
        program.getChildFile("sound/applause.mp3").replaceWithText("applause");
        program.getChildFile("icon.png").replaceWithText("png");
        program.getChildFile("setting/set.ini").replaceWithText("[pset]\r\nprofession=1\r\n");
        program.getChildFile("setting/list_new.xml").replaceWithText("<list/>");
        // Every folder readable by all, the user's own writable by the plain user.
        for (const auto& f : root.getFile().findChildFiles(juce::File::findFilesAndDirectories, true, "*"))
            chmod(f.getFullPathName().toRawUTF8(), f.isDirectory() ? 0755 : 0644);
        chmod(root.getFile().getFullPathName().toRawUTF8(), 0755);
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
        out.sort(false);
        return out;
    }
    platform::data_folder_choice choose()
    {
        as_plain_user user;
        return platform::choose_data_folder(program, perUser);
    }
};
} // namespace

TEST_F(data_folder_choice, a_writable_program_folder_keeps_every_file_beside_the_program)
{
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
    EXPECT_EQ(files_below(perUser.getParentDirectory()).size(), 8) << "a staging folder was left beside it";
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
    EXPECT_FALSE(perUser.getChildFile("setting/set.ini").exists()) << "the defaults came again";
}

TEST(data_folder, the_users_folder_follows_xdg_data_home)
{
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

// The shipped files copied to a user's folder on a full disk: each one that did not fit is
// reported with its path in that folder, the folder is there for what fits later, and the next
// start does not copy again. RX40_SMALL_DISK names a folder on a small file system of its own.
TEST_F(data_folder_choice, small_disk_the_shipped_files_that_do_not_fit_are_reported)
{
    const auto* disk = std::getenv("RX40_SMALL_DISK");
    if (disk == nullptr || *disk == 0) GTEST_SKIP() << "RX40_SMALL_DISK is not set";
    const auto home = juce::File(juce::String::fromUTF8(disk)).getChildFile("home");
    ASSERT_TRUE(home.createDirectory());
    chmod(home.getFullPathName().toRawUTF8(), 0777);
    perUser = home.getChildFile("rx40panel");
    // Every byte taken: blocks, then ever smaller writes.
    {
        juce::FileOutputStream out(home.getChildFile("filler"));
        const std::string block(65536, 'f');
        for (size_t size = block.size(); size > 0; size /= 2)
            for (int i = 0; i < 100000 && out.write(block.data(), size) && out.getStatus().wasOk(); ++i)
                out.flush();
    }
    make_program_folder_read_only();
    juce::StringArray reported;
    platform::set_save_failure_hook([&](const juce::File& f)
                                    { reported.add(f.getRelativePathFrom(perUser)); });
    const auto choice = choose();
    platform::set_save_failure_hook(nullptr);
    EXPECT_EQ(choice.folder, perUser);
    reported.sort(false);
    EXPECT_EQ(reported, juce::StringArray("setting/list_new.xml", "setting/set.ini", "sound/applause.mp3",
                                          "sound/ding.mp3"));
    EXPECT_TRUE(perUser.isDirectory());
    EXPECT_EQ(home.findChildFiles(juce::File::findDirectories, false, "*").size(), 1)
        << "a staging folder was left";

    home.getChildFile("filler").deleteFile();
    reported.clear();
    choose();
    EXPECT_FALSE(perUser.getChildFile("sound/ding.mp3").exists()) << "the defaults came again";
    home.deleteRecursively();
}
