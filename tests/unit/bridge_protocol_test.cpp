// The frames between the Linux device library and the Wine bridge: what each side writes is
// read back whole, and a stream that is not a bridge's is refused, never read past its end.
#include "runtime/bridge/bridge_protocol.h"
#include "runtime/devbridge/wine_bridge.h"
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
// Checks that the 4-byte length prefix equals the rest of the frame, then parses the rest; failed
// checks don't stop the test, and the parsed value is returned either way.
bridge::parsed read_back(const std::vector<uint8_t>& frame)
{
    EXPECT_GE(frame.size(), 4u);
    EXPECT_EQ(bridge::get32(frame.data()), frame.size() - 4);
    bridge::parsed p;
    EXPECT_TRUE(bridge::parse(frame.data() + 4, frame.size() - 4, p));
    return p;
}
} // namespace

TEST(bridge_frames, each_kind_reads_back_whole)
{
    // Bytes 0, 9, 18 up to 234, all distinct, so a shifted or reordered byte shows in the
    // comparison.
    uint8_t record[27];
    for (int i = 0; i < 27; ++i)
        record[i] = (uint8_t)(i * 9);
    auto c = read_back(bridge::call(bridge::SendUIPara, 0, 0, record));
    EXPECT_EQ(c.what, bridge::call_frame);
    EXPECT_EQ(c.entry, bridge::SendUIPara);
    EXPECT_EQ(c.buffer, std::vector<uint8_t>(record, record + 27));

    // A negative b and a null buffer: the signed value must survive the frame, and no buffer is
    // carried.
    c = read_back(bridge::call(bridge::SetEnv, 3, -7, nullptr));
    EXPECT_EQ(c.a, 3);
    EXPECT_EQ(c.b, -7);
    EXPECT_TRUE(c.buffer.empty());

    // Filled with one nonzero byte, so a buffer left unwritten would not compare equal.
    std::vector<uint8_t> update(bridge::buffer_size(bridge::getUpdateInfo), 0x5a);
    const auto a = read_back(bridge::answer(bridge::getUpdateInfo, -1, update.data()));
    EXPECT_EQ(a.what, bridge::answer_frame);
    EXPECT_EQ(a.a, -1);
    EXPECT_EQ(a.buffer, update);

    EXPECT_EQ(read_back(bridge::event(-3)).a, -3);
    // Ready's first value comes back in found and its second in a.
    const auto r = read_back(bridge::ready(0x1ff, 32));
    EXPECT_EQ(r.found, 0x1ffu);
    EXPECT_EQ(r.a, 32);
    const auto f = read_back(bridge::failed("cannot load"));
    EXPECT_EQ(std::string(f.buffer.begin(), f.buffer.end()), "cannot load");
}

TEST(bridge_frames, refuses_what_is_not_a_frame_of_ours)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> body;
    } cases[] = {
        {"empty", {}},
        {"unknown kind", {9, 0, 0, 0, 0}},
        {"entry out of range", {bridge::call_frame, bridge::entry_count, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"call cut short", {bridge::call_frame, bridge::SendUIPara, 0, 0, 0}},
        {"record one byte short",
         []
         {
             // A valid SendUIPara call with its length prefix dropped and its last byte cut,
             // leaving a 26-byte record.
             auto b = bridge::call(bridge::SendUIPara, 0, 0, std::vector<uint8_t>(27).data());
             return std::vector<uint8_t>(b.begin() + 4, b.end() - 1);
         }()},
        {"record one byte long",
         []
         {
             // The same call with one extra byte, making a 28-byte record.
             auto b = bridge::call(bridge::SendUIPara, 0, 0, std::vector<uint8_t>(27).data());
             b.push_back(0);
             return std::vector<uint8_t>(b.begin() + 4, b.end());
         }()},
        {"answer without its buffer", {bridge::answer_frame, bridge::getUIPara, 0, 0, 0, 0}},
        {"event too long", {bridge::event_frame, 1, 0, 0, 0, 0}},
        {"ready too short", {bridge::ready_frame, 1, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        bridge::parsed p;
        EXPECT_FALSE(bridge::parse(c.body.data(), c.body.size(), p)) << c.what;
    }
    // No frame of ours is longer than this: a longer length is not read at all.
    EXPECT_LT(bridge::buffer_size(bridge::getUpdateInfo) + 10, bridge::max_frame);
}

TEST(bridge_frames, a_library_s_width_from_its_header)
{
    juce::TemporaryFile file;
    // Writes a minimal PE image: the value at offset 60 points to 0x80, where the "PE" signature
    // sits, followed four bytes on by the little-endian machine field that library_bits reads.
    auto pe = [&](uint16_t machine, bool mz = true)
    {
        std::vector<uint8_t> bytes(0x90);
        if (mz)
        {
            bytes[0] = 'M';
            bytes[1] = 'Z';
        }
        bytes[60] = 0x80;
        bytes[0x80] = 'P';
        bytes[0x81] = 'E';
        bytes[0x84] = (uint8_t)machine;
        bytes[0x85] = (uint8_t)(machine >> 8);
        file.getFile().replaceWithData(bytes.data(), bytes.size());
        return wine_bridge::library_bits(file.getFile().getFullPathName().toStdString());
    };
    // library_bits maps the machine field to a width; a machine with no bridge gives 0.
    EXPECT_EQ(pe(0x14c), 32);
    EXPECT_EQ(pe(0x8664), 64);
    EXPECT_EQ(pe(0xaa64), 0); // ARM64: no bridge of ours
    // Without the MZ mark the file is refused, even with a valid PE header behind it.
    EXPECT_EQ(pe(0x8664, false), 0);
    // A file too short to hold the header and a missing file both give 0 rather than an error.
    file.getFile().replaceWithText("MZ");
    EXPECT_EQ(wine_bridge::library_bits(file.getFile().getFullPathName().toStdString()), 0);
    EXPECT_EQ(wine_bridge::library_bits("/nonexistent/devbridge.dll"), 0);
}
