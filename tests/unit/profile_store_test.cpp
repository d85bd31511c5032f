// The profiles file: what is saved is read back whole, and what a damaged or hostile file holds
// is refused whole or element by element, as said, never costing the profiles that are good.
#include "control/profile_store.h"
#include "device/ui_para_fields.h"
#include <gtest/gtest.h>

namespace
{
const juce::File profile_cases = juce::File(RX40_TEST_DATA_DIR).getChildFile("profiles");

profile full_profile(const juce::String& name)
{
    profile p;
    p.name = name;
    for (int i = 0; i < ui_para::size; ++i)
    {
        const auto& f = ui_para_fields::at(i);
        if (!f.writable) continue;
        // The highest value the field takes.
        const auto last = juce::StringArray::fromTokens(f.values, ",-", {});
        p.fields[(size_t)i] = last[last.size() - 1].getIntValue();
    }
    p.fields[3] = 0;
    p.muteRestore[0] = 6;
    p.preset = "Hall <&> \"big\"";
    p.board = 1;
    p.boardVolume = 1000;
    return p;
}
} // namespace

TEST(profile_store, what_is_saved_is_read_back_whole_in_its_order)
{
    juce::TemporaryFile file(".xml");
    std::vector<profile> saved{full_profile(juce::CharPointer_UTF8("Game 🎮 \"1\" <a&b>")),
                               full_profile("just chatting")};
    saved[1].preset.clear();
    saved[1].muteRestore[0] = profile::unset;
    saved[1].fields[3] = 8;
    obs_rule recording; // an output event's rule
    recording.event = "recordStarted";
    recording.profile = "mode only";
    profile onlyMode; // a partial one leaves the rest alone
    onlyMode.name = "mode only";
    onlyMode.fields[0] = 4;
    saved.push_back(onlyMode);
    {
        profile_store store(file.getFile());
        ASSERT_TRUE(
            store.replace_all(saved, {{"Gameplay", saved[0].name}, {"*", "just chatting"}, recording}));
    }
    profile_store again(file.getFile());
    EXPECT_TRUE(again.problems().isEmpty()) << again.problems().joinIntoString("\n");
    ASSERT_EQ(again.all().size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_TRUE(again.all()[i] == saved[i]) << i;
    EXPECT_EQ(again.obs_rules(),
              (std::vector<obs_rule>{{"Gameplay", saved[0].name}, {"*", "just chatting"}, recording}));

    // Rename takes its rules along; a move swaps neighbours; a name in use is refused.
    ASSERT_TRUE(again.rename("just chatting", "chat"));
    EXPECT_EQ(again.obs_rules()[1].profile, "chat");
    EXPECT_FALSE(again.rename("chat", "mode only"));
    ASSERT_TRUE(again.move("mode only", -1));
    EXPECT_EQ(again.names(), juce::StringArray(saved[0].name, "mode only", "chat"));
    EXPECT_FALSE(again.move("mode only", -2));
    EXPECT_EQ(profile_store(file.getFile()).names(), again.names());
}

// Every case file in tests/data/profiles: "refused-*" are refused whole (nothing read, a problem
// told), "partly-*" keep the profiles named "good*" and leave out the rest with a line each.
TEST(profile_store, damaged_and_hostile_files_are_refused_whole_or_element_by_element)
{
    const auto files = profile_cases.findChildFiles(juce::File::findFiles, false, "*.xml");
    ASSERT_GE(files.size(), 10) << profile_cases.getFullPathName();
    for (const auto& file : files)
    {
        const auto name = file.getFileName();
        profile_store store(file);
        EXPECT_FALSE(store.problems().isEmpty()) << name;
        if (name.startsWith("refused-"))
            EXPECT_TRUE(store.all().empty()) << name;
        else
        {
            ASSERT_TRUE(name.startsWith("partly-")) << name;
            ASSERT_FALSE(store.all().empty()) << name;
            for (const auto& p : store.all())
                EXPECT_TRUE(p.name.startsWith("good")) << name << ": " << p.name;
            // Of the OBS rules, only those with a scene or a known event (not both) and a profile.
            if (name == "partly-bad-obs-rules.xml")
            {
                obs_rule streaming;
                streaming.event = "streamStarted";
                streaming.profile = "good";
                EXPECT_EQ(store.obs_rules(), (std::vector<obs_rule>{{"Game", "good"}, streaming}));
            }
        }
    }
}

TEST(profile_store, a_file_too_large_is_not_read_and_a_later_profile_of_a_name_wins)
{
    juce::TemporaryFile big(".xml");
    {
        juce::FileOutputStream out(big.getFile());
        out << "<profiles>";
        const auto one = full_profile("good").to_xml()->toString(
            juce::XmlElement::TextFormat().singleLine().withoutHeader());
        while (out.getPosition() <= profile_store::max_file_bytes)
            out << one;
        out << "</profiles>";
    }
    profile_store tooLarge(big.getFile());
    EXPECT_TRUE(tooLarge.all().empty());
    EXPECT_EQ(tooLarge.problems().size(), 1);

    std::vector<profile> list;
    std::vector<obs_rule> rules;
    juce::StringArray problems;
    ASSERT_TRUE(profile_store::read_text(
        "<profiles><profile name='a'><device mode='1'/></profile>"
        "<profile name='b'/><profile name='a'><device mode='2'/></profile></profiles>",
        list, rules, problems));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "a");
    EXPECT_EQ(list[0].fields[0], 2);
}

TEST(profile_store, a_file_not_read_is_kept_aside_before_it_is_replaced)
{
    juce::TemporaryFile file(".xml");
    const juce::String damaged =
        "<profiles><profile name='kept'><device mode='1'/></profile><profile name='x'";
    ASSERT_TRUE(file.getFile().replaceWithText(damaged));
    profile_store store(file.getFile());
    ASSERT_FALSE(store.problems().isEmpty());
    profile p;
    p.name = "new";
    p.fields[0] = 2;
    ASSERT_TRUE(store.put(p));
    EXPECT_EQ(store.unread_copy().loadFileAsString(), damaged);
    EXPECT_EQ(profile_store(file.getFile()).names(), juce::StringArray("new"));
    // Once: the next change keeps the copy as it is.
    p.fields[0] = 3;
    ASSERT_TRUE(store.put(p));
    EXPECT_EQ(store.unread_copy().loadFileAsString(), damaged);
    store.unread_copy().deleteFile();
}
