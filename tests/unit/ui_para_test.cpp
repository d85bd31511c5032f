/*
 * Checks the packed ui_para record and the store that sends it: the record's byte offsets and
 * initial values, the table from battery byte to level, and ui_para_store. The tests show that
 * change sends the whole record through the store's callback only when a byte differs, keeps the
 * bytes the edit left alone, and holds device_parameter_lock for the whole transaction.
 */
#include "device/ui_para.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(ui_para, layout_and_initial_contents)
{
    ui_para p = ui_para::initial();
    EXPECT_EQ(p.bytes()[17], 1); // lightColour
    EXPECT_EQ(p.bytes()[18], 1); // lightColourMask
    EXPECT_EQ(p.bytes()[24], 1); // headState
    int others = 0;
    for (int i = 0; i < ui_para::size; ++i)
        if (i != 17 && i != 18 && i != 24) others += p.bytes()[i];
    EXPECT_EQ(others, 0);
    // A few offsets by name, the rest follow from the packed declaration order.
    EXPECT_EQ((uint8_t*)&p.hardMode - p.bytes(), 11);
    EXPECT_EQ((uint8_t*)&p.eqPreset - p.bytes(), 21);
    EXPECT_EQ((uint8_t*)&p.linkState - p.bytes(), 26);
}

TEST(ui_para, battery_level_table)
{
    struct
    {
        int byte, level;
    } cases[] = {{255, 6}, {201, 6}, {200, 5}, {190, 5}, {189, 4}, {178, 4},
                 {177, 3}, {174, 3}, {173, 2}, {161, 2}, {160, 1}, {0, 1}};
    // Each pair sits on a band edge, so a shifted threshold fails: 201 gives 6 and 200 gives 5,
    // 190 and 189 split 5 from 4, 178 and 177 split 4 from 3, 174 and 173 split 3 from 2, 161 and
    // 160 split 2 from 1.
    for (auto c : cases)
        EXPECT_EQ(battery_level((uint8_t)c.byte), c.level) << c.byte;
}

TEST(ui_para_store, sends_only_when_a_byte_changes_and_keeps_device_bytes)
{
    std::vector<ui_para> sent;
    ui_para_store store([&](ui_para& p) { sent.push_back(p); });
    // As last read from the device: reserved and device-only bytes set.
    for (int i = 0; i < ui_para::size; ++i)
        store.record().bytes()[i] = (uint8_t)(0x40 + i);

    // Self-assignment leaves every byte as it was, so change reports false and sends nothing: the
    // comparison is by bytes, not by whether the edit wrote a field.
    EXPECT_FALSE(store.change([](ui_para& p) { p.volume1 = p.volume1; }));
    EXPECT_FALSE(store.change([](ui_para&) {}));
    EXPECT_TRUE(sent.empty());

    EXPECT_TRUE(store.change([](ui_para& p) { p.eqPreset = 3; }));
    ASSERT_EQ(sent.size(), 1u);
    // Only byte 21, eqPreset, differs from what was recorded; every other byte keeps 0x40 + i, so
    // bytes the edit did not touch go out as last read from the device.
    for (int i = 0; i < ui_para::size; ++i)
        EXPECT_EQ(sent[0].bytes()[i], i == 21 ? 3 : 0x40 + i) << "byte " << i;
    EXPECT_EQ(store.record(), sent[0]);

    EXPECT_FALSE(store.change([](ui_para& p) { p.eqPreset = 3; })); // already selected
    EXPECT_EQ(sent.size(), 1u);
}

TEST(ui_para_store, change_holds_the_reentrant_lock)
{
    bool locked = false;
    ui_para_store store(
        [&](ui_para&)
        {
            // Another thread cannot enter while the transaction runs.
            std::thread other(
                [&]
                {
                    // This fails while the send callback runs, because change holds the lock on
                    // the test's thread across it.
                    if (device_parameter_lock().try_enter())
                        device_parameter_lock().leave();
                    else
                        locked = true;
                });
            other.join();
        });
    store.change(
        [](ui_para& p)
        {
            platform::scoped_critical_section again(device_parameter_lock()); // re-entrant on this thread
            p.mode = 4;
        });
    EXPECT_TRUE(locked);
    EXPECT_TRUE(device_parameter_lock().try_enter());
    device_parameter_lock().leave();
}
