/*
 * Tests the Windows-style ini helpers on real files in a fresh temporary folder. Reads cover name
 * case, leading digits, defaults and first-occurrence rules. Writes change a line in place or add
 * a key or section while every other line stays as it was, create a missing file but not a missing
 * folder, and keep the file's byte-order mark, code page and line ends.
 */
#include "platform/profile_ini.h"
#include <gtest/gtest.h>

namespace
{
// Each test gets a folder that does not exist yet; SetUp creates it and TearDown removes it with
// its contents, so no file carries over between tests.
struct ini_file : testing::Test
{
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("ini_test", "", false);
    juce::File file = folder.getChildFile("set.ini");
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }
};

} // namespace

TEST_F(ini_file, reads_values_like_windows)
{
    // CRLF line ends, comments starting with ';' and '#', upper-case names and a repeated key in
    // [sset].
    file.replaceWithText("; comment\r\n[PSET]\r\nProfession = 12abc\r\nempty=\r\nword=abc\r\nneg=-5\r\n"
                         "[sset]\r\nmode=3\r\nmode=9\r\n# other comment\r\n");
    struct
    {
        const char *section, *key;
        int def, expected;
    } cases[] = {
        {"pset", "profession", 0, 12},                           // case-insensitive names, leading digits
        {"pset", "empty", 7, 7},                                 // empty value gives the default
        {"pset", "word", 7, 0},                                  // no digits gives 0
        {"pset", "neg", 0, -5},        {"sset", "mode", 128, 3}, // first occurrence wins
        {"sset", "missing", 50, 50},                             // missing key
        {"nosuch", "mode", 128, 128},                            // missing section
        {"pset", "mode", 128, 128},                              // key of another section
    };
    // The section/key pair goes into the failure message to tell the failing case apart.
    for (auto& c : cases)
        EXPECT_EQ(platform::get_private_profile_int(c.section, c.key, c.def, file), c.expected)
            << c.section << "/" << c.key;
    // A file that does not exist gives the default.
    EXPECT_EQ(platform::get_private_profile_int("pset", "language", 1, folder.getChildFile("none.ini")), 1);
}

TEST_F(ini_file, write_keeps_other_lines_and_hand_edits_show_at_next_read)
{
    file.replaceWithText("; keep me\r\n[pset]\r\nlanguage=1\r\n\r\n[sset]\r\nmode=128\r\n");
    // "PSET"/"Language" find the lower-case line and change only its value, so the name keeps its
    // lower case. A new key goes at the end of its section, before the blank line, and an unknown
    // section is added at the end of the file.
    ASSERT_TRUE(platform::write_private_profile_string("PSET", "Language", "0", file));
    ASSERT_TRUE(platform::write_private_profile_string("pset", "profession", "1", file));
    ASSERT_TRUE(platform::write_private_profile_string("other", "k", "v", file));
    EXPECT_EQ(file.loadFileAsString().toStdString(),
              "; keep me\r\n[pset]\r\nlanguage=0\r\nprofession=1\r\n\r\n[sset]\r\nmode=128\r\n"
              "[other]\r\nk=v\r\n");
    // The file is read again on each call, so an edit made outside shows at the next read.
    file.replaceWithText("[pset]\r\nlanguage=2\r\n");
    EXPECT_EQ(platform::get_private_profile_int("pset", "language", 1, file), 2);
}

TEST_F(ini_file, write_creates_the_file_but_not_its_folder)
{
    // The file does not exist yet: the write creates it.
    ASSERT_TRUE(platform::write_private_profile_string("sset", "texiaoVol", "40", file));
    EXPECT_EQ(platform::get_private_profile_int("sset", "texiaoVol", 50, file), 40);

    auto missing = folder.getChildFile("no/such/set.ini");
    // The parent folders are missing: the write fails and creates none of them.
    EXPECT_FALSE(platform::write_private_profile_string("sset", "mode", "1", missing));
    EXPECT_FALSE(missing.getParentDirectory().exists());
}

TEST_F(ini_file, a_write_keeps_the_file_s_encoding)
{
    auto bytes = [](const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData(b);
        return std::string((const char*)b.getData(), b.getSize());
    };
    // Builds UTF-16 LE bytes: the FF FE byte-order mark, then each code unit low byte first.
    auto utf16le = [](const std::u16string& text)
    {
        std::string out = "\xFF\xFE";
        for (auto c : text)
            out += {(char)(c & 0xFF), (char)(c >> 8)};
        return out;
    };
    struct
    {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"UTF-16 LE with a byte-order mark",
         utf16le(u"; \u9EA6\u514B\u98CE\r\n[pset]\r\nlanguage=1\r\n[sset]\r\nmode=3\r\n"),
         utf16le(u"; \u9EA6\u514B\u98CE\r\n[pset]\r\nlanguage=0\r\n[sset]\r\nmode=3\r\ntexiaoVol=40\r\n")},
        {"GBK bytes in another line", "; \xC4\xE3\xBA\xC3\r\n[pset]\r\nlanguage=1\r\n[sset]\r\nmode=3",
         "; \xC4\xE3\xBA\xC3\r\n[pset]\r\nlanguage=0\r\n[sset]\r\nmode=3\r\ntexiaoVol=40\r\n"},
        {"UTF-8 with a byte-order mark and LF line ends", "\xEF\xBB\xBF[pset]\nlanguage=1\n",
         "\xEF\xBB\xBF[pset]\nlanguage=0\n[sset]\ntexiaoVol=40\n"},
    };
    for (auto& c : cases)
    {
        file.replaceWithData(c.before.data(), c.before.size());
        // The value must be found through the mark or non-ASCII bytes before any write.
        EXPECT_EQ(platform::get_private_profile_int("pset", "language", 1, file), 1) << c.what;
        // In every case the key already in [pset] changes in place and texiaoVol goes to the end
        // of [sset]. The GBK text has no final line end, so one is added before the new line. The
        // LF file has no [sset], so the section is added using LF.
        ASSERT_TRUE(platform::write_private_profile_string("pset", "language", "0", file)) << c.what;
        ASSERT_TRUE(platform::write_private_profile_string("sset", "texiaoVol", "40", file)) << c.what;
        // Byte-for-byte comparison: mark, encoding and line ends must all survive.
        EXPECT_EQ(bytes(file), c.after) << c.what;
        EXPECT_EQ(platform::get_private_profile_int("sset", "texiaoVol", 50, file), 40) << c.what;
    }
}
