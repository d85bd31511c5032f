// Every writer of a user file on a file system that is full: the write says it failed, the old
// file stays byte for byte, nothing is left beside it, and the failure is reported once.
// RX40_SMALL_DISK names an empty folder on a small file system of its own (tests/small_disk.sh
// mounts one); the test fills it.
#include "control/profile_store.h"
#include "platform/file_replace.h"
#include "platform/profile_ini.h"
#include "presets/list_file.h"
#include "soundboard/hotkey_table.h"
#include <gtest/gtest.h>

namespace
{
juce::String bytes_of(const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData(b);
    return juce::String::toHexString(b.getData(), (int)b.getSize(), 0);
}

struct small_disk : testing::Test
{
    juce::File folder;
    juce::StringArray reported;

    void SetUp() override
    {
        const auto* env = std::getenv("RX40_SMALL_DISK");
        if (env == nullptr || *env == 0) GTEST_SKIP() << "RX40_SMALL_DISK is not set";
        folder = juce::File(juce::String::fromUTF8(env)).getChildFile("case");
        folder.deleteRecursively();
        ASSERT_TRUE(folder.createDirectory());
        platform::set_save_failure_hook([this](const juce::File& f) { reported.add(f.getFileName()); });
    }
    void TearDown() override
    {
        platform::set_save_failure_hook(nullptr);
        if (folder != juce::File()) folder.deleteRecursively();
    }

    // Writes until the file system refuses a byte more, with SPARE bytes held in a file of
    // their own to be given back later.
    void fill(int spare)
    {
        std::string room((size_t)spare, 's');
        ASSERT_TRUE(folder.getChildFile("spare").replaceWithData(room.data(), room.size()));
        juce::FileOutputStream out(folder.getChildFile("filler"));
        ASSERT_TRUE(out.openedOk());
        const std::string block(4096, 'f');
        while (out.write(block.data(), block.size()) && out.getStatus().wasOk())
            out.flush();
        for (int i = 0; i < 4096 && out.write("f", 1) && out.getStatus().wasOk(); ++i)
            out.flush();
    }
    juce::StringArray names() const
    {
        juce::StringArray out;
        for (const auto& f : folder.findChildFiles(
                 juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
            out.add(f.getFileName());
        for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, ".*"))
            out.add(f.getFileName());
        out.sort(false);
        return out;
    }
};

juce::String hotkey_text_of_many()
{
    hotkey_table t;
    for (int i = 0; i < 300; ++i)
        t.set(hotkey::make(0x41 + i % 26, i % 2, i % 3, i % 5), "sound " + juce::String(i) + ".mp3");
    return t.file_text();
}
} // namespace

TEST_F(small_disk, a_full_disk_leaves_every_user_file_as_it_was)
{
    const auto source = folder.getChildFile("source.flac");
    std::string take(300000, 't');
    ASSERT_TRUE(source.replaceWithData(take.data(), take.size()));
    struct writer
    {
        const char* file;
        std::function<bool(const juce::File&)> write;
        const char* reported = nullptr; // the file the failure names, when not FILE
    } writers[] = {
        {"set.ini",
         [](const juce::File& f) { return platform::write_private_profile_string("sset", "mode", "3", f); }},
        {"list_new.xml",
         [](const juce::File& f)
         {
             preset_list list;
             for (int i = 0; i < 100; ++i)
                 list.append("preset " + juce::String(i), effect_preset{});
             return write_list_file(list, f);
         }},
        {"hotkey.xml",
         [](const juce::File& f)
         {
             hotkey_table t;
             t.add_from_text(hotkey_text_of_many());
             return t.save(f);
         }},
        {"profiles.xml",
         [](const juce::File& f)
         {
             profile_store store(f);
             std::vector<profile> many(100);
             for (size_t i = 0; i < many.size(); ++i)
             {
                 many[i].name = "profile " + juce::String((int)i);
                 many[i].fields[0] = 1;
             }
             return store.replace_all(many, {{"*", "profile 1"}});
         },
         // The old file is no profiles file: it is to be kept aside first, and that fails.
         "profiles.xml.unread"},
        {"log.log", [](const juce::File& f) { return platform::append_to_file(f, "infile:\r\nx.wav\r\n"); }},
        {"take.flac", [&](const juce::File& f) { return platform::replace_file_with_copy(f, source); }},
        {"imported.mp3", [&](const juce::File& f) { return platform::replace_file_with_copy(f, source); }},
    };
    // Old files larger than the room left, so that a new one can never fit.
    for (auto& w : writers)
        ASSERT_TRUE(folder.getChildFile(w.file).replaceWithText(
            "[sset]\r\nmode=128\r\n" + juce::String::repeatedString("; the old contents\r\n", 500)));
    juce::StringArray before;
    for (auto& w : writers)
        before.add(bytes_of(folder.getChildFile(w.file)));
    fill(4096);

    // No room at all, then a little room: a write that falls short is no better than none.
    for (bool littleRoom : {false, true})
    {
        if (littleRoom) folder.getChildFile("spare").deleteFile();
        const auto namesBefore = names();
        for (size_t i = 0; i < std::size(writers); ++i)
        {
            auto& w = writers[i];
            const auto what = juce::String(w.file) + (littleRoom ? " (4 KiB left)" : " (full)");
            reported.clear();
            const auto file = folder.getChildFile(w.file);
            EXPECT_FALSE(w.write(file)) << what;
            EXPECT_EQ(bytes_of(file), before[(int)i]) << what;
            EXPECT_EQ(reported, juce::StringArray(w.reported != nullptr ? w.reported : w.file)) << what;
            EXPECT_EQ(names(), namesBefore) << what; // no half-written file left beside it
        }
    }

    // The same value again is no write at all, so a full disk does not matter to it.
    reported.clear();
    EXPECT_TRUE(
        platform::write_private_profile_string("sset", "mode", "128", folder.getChildFile("set.ini")));
    EXPECT_TRUE(reported.isEmpty());

    // With room again, every writer succeeds.
    folder.getChildFile("filler").deleteFile();
    for (auto& w : writers)
        EXPECT_TRUE(w.write(folder.getChildFile(w.file))) << w.file;
    EXPECT_EQ(platform::get_private_profile_int("sset", "mode", 0, folder.getChildFile("set.ini")), 3);
    EXPECT_EQ(folder.getChildFile("take.flac").getSize(), (juce::int64)take.size());
    EXPECT_TRUE(reported.isEmpty());
}
