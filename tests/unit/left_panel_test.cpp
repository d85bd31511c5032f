/*
 * Drives the main page's left panel and the equaliser and light pages through the main_page
 * fixture. open() builds the page, connect() hands it a model name and a device record through the
 * fake device bridge, fake.callback(code) raises an event, and pump_messages() delivers what the
 * page queued. Each test checks both directions: a control change must produce a record with fixed
 * bytes, read back through last_sent(), and a device record must change what the controls show.
 * Settings and image lookups go through the program settings file and the skin's missing-image
 * list.
 */
#include "device/connected_model.h"
#include "pages/left_panel.h"
#include "platform/program_settings.h"
#include "skin/dialog_lookfeel.h"
#include "skin/image_root.h"
#include "tests/support/fake_devbridge.h"
#include "tests/support/file_events.h"
#include "tests/support/main_page_fixture.h"
#include <cstring>
#include <gtest/gtest.h>

TEST_F(main_page, volume_channels_and_mute_memories)
{
    open();
    connect("KQ3", record());
    // Channels 1-4 on bytes 3, 4, 6, 5.
    const int bytes[4] = {3, 4, 6, 5};
    for (int n = 0; n < 4; ++n)
    {
        // Volume labels scale a 0-8 slider to a percent rounded down: 2 gives 25%, 5 gives 62
        // (62.5), and 6 gives 75.
        page->volume_slider(n).setValue(2, juce::sendNotificationSync);
        ASSERT_FALSE(fake.sent.empty());
        EXPECT_EQ(last_sent()[(size_t)bytes[n]], 2) << "channel " << n + 1;
        EXPECT_EQ(page->volume_label(n).getText(), "25%");
    }
    const size_t sends = fake.sent.size();
    // The same value crosses no step, so no record is sent.
    page->volume_slider(0).setValue(2, juce::sendNotificationSync); // no step crossed
    EXPECT_EQ(fake.sent.size(), sends);

    page->volume_slider(0).setValue(5, juce::sendNotificationSync);
    // A mute sends 0 on the channel's byte and drops the slider to 0; the second click restores
    // the remembered 5.
    click(page->mute(0));
    EXPECT_EQ(last_sent()[3], 0);
    EXPECT_EQ(page->volume_slider(0).getValue(), 0);
    click(page->mute(0));
    EXPECT_EQ(last_sent()[3], 5);
    EXPECT_EQ(page->volume_label(0).getText(), "62%");

    // After a new connection the memories of channels 1, 3 and 4 stay; channel 2 follows while unmuted.
    fake.device[3] = 1;
    fake.device[4] = 3;
    fake.callback(16);
    pump_messages();
    EXPECT_EQ(page->volume_memory(0), 5);
    EXPECT_EQ(page->volume_memory(1), 3);
    EXPECT_FALSE(page->mute(0).getToggleState());
}

TEST_F(main_page, releasing_a_mute_whose_memory_was_never_set_restores_the_muted_volume)
{
    open();
    auto r = record();
    r[3] = 6;
    // Fills the device info by hand, with the model name at offset 50, instead of calling
    // connect(), so that the memories are never written.
    std::memset(fake.info.data(), 0, 250);
    std::memcpy(fake.info.data() + 50, "KQ3", 3);
    fake.device = r;
    fake.callback(2);
    fake.callback(16); // the first redraw keeps the memories unset
    pump_messages();
    fake.sent.clear();
    // An unset memory reads above the slider's maximum of 8.
    EXPECT_GT(page->volume_memory(0), 8);

    click(page->mute(0));
    EXPECT_EQ(last_sent()[3], 0);
    click(page->mute(0));
    // Releasing falls back to the volume that was muted, 6, which gives 6 of 8 = 75%.
    EXPECT_EQ(last_sent()[3], 6); // never above 8
    EXPECT_EQ(page->volume_label(0).getText(), "75%");
}

TEST_F(main_page, ducking_and_noise_reduction)
{
    open();
    connect("KQ3", record()); // ducking 0, noise reduction off
    EXPECT_FALSE(page->ducking_level(0).isEnabled());
    click(page->ducking_switch());
    // Ducking levels 1-3 go on byte 7 and map to level buttons 0-2, so button 2 sends 3.
    EXPECT_EQ(last_sent()[7], 1); // first time on: level 1
    EXPECT_TRUE(page->ducking_level(0).getToggleState());
    click(page->ducking_level(2));
    EXPECT_EQ(last_sent()[7], 3);
    const size_t sends = fake.sent.size();
    click(page->ducking_level(2)); // already active
    EXPECT_EQ(fake.sent.size(), sends);
    EXPECT_TRUE(page->ducking_level(2).getToggleState());

    click(page->denoise_switch()); // no kind ever chosen: nothing to send
    EXPECT_EQ(fake.sent.size(), sends);
    click(page->denoise_kind(3));
    // Kind 3 is sent as a zero level on byte 8 and 3 on byte 14.
    EXPECT_EQ(last_sent()[8], 0);
    EXPECT_EQ(last_sent()[14], 3);

    // Display order: (denoiseLevel, aiDenoise) -> kind shown on
    struct
    {
        uint8_t level, ai;
        int kind;
    } cases[] = {{6, 0, 0}, {9, 0, 0}, {14, 0, 1}, {6, 3, 0}, {0, 1, 2}, {0, 3, 3}, {0, 2, 3}};
    for (auto c : cases)
    {
        fake.device[8] = c.level;
        fake.device[14] = c.ai;
        fake.callback(3);
        pump_messages();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(page->denoise_kind(k).getToggleState(), k == c.kind)
                << (int)c.level << "/" << (int)c.ai;
    }
    fake.device[7] = 7;
    fake.callback(3);
    pump_messages();
    EXPECT_TRUE(page->ducking_level(2).getToggleState()); // out of range shows level 3
}

TEST_F(main_page, switches_show_the_state_and_a_click_asks_for_the_other)
{
    open();
    connect("KQ3", record()); // switch1 1, hardMode 1, switch3 0
    EXPECT_TRUE(page->switch_on(0).isVisible());
    EXPECT_TRUE(page->switch_off(2).isVisible());
    // Each switch button asks for the opposite of its state: switch 1 sends 0 on byte 13, and
    // switch 3 sends 1 on byte 12.
    click(page->switch_on(0));
    EXPECT_EQ(last_sent()[13], 0);
    EXPECT_TRUE(page->switch_off(0).isVisible());
    click(page->switch_off(2));
    EXPECT_EQ(last_sent()[12], 1);
    click(page->head_on());
    // Turning the head unit off sends 0 on byte 15 and disables its pairing button.
    EXPECT_EQ(last_sent()[15], 0);
    EXPECT_FALSE(page->head_pair().isEnabled());
}

TEST_F(main_page, page_codes_survive_restarts)
{
    // -1 is returned when the settings file has no "mode" entry.
    auto mode = [] { return platform::read_sset("mode", -1); };
    open();
    EXPECT_EQ(mode(), 128);
    EXPECT_TRUE(page->nav_button(0).getToggleState());
    EXPECT_TRUE(page->device_link().isVisible());

    click(page->nav_button(3));
    {
        // The page shown again: its value is in the file already, so the file is left alone.
        file_replacements saved(platform::settings_file());
        click(page->nav_button(3));
        EXPECT_EQ(saved.count(), 0);
    }
    click(page->nav_button(0));
    EXPECT_EQ(mode(), 131);
    EXPECT_TRUE(page->device_link().isVisible());
    page.reset();
    open();
    EXPECT_EQ(mode(), 128);

    page.reset();
    platform::write_sset("mode", "0");
    open();
    // A stored "0" leaves every navigation button off and hides the device link.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(page->nav_button(i).getToggleState());
    EXPECT_FALSE(page->device_link().isVisible());
    page.reset();
    platform::write_sset("mode", "5");
    open();
    // A stored "5" opens on the information page.
    EXPECT_TRUE(page->info().isVisible());
}

TEST_F(main_page, connection_display_by_model_kind)
{
    open();
    EXPECT_EQ(page->strip().shown(), "PANEL\\noconnect.png");
    EXPECT_FALSE(page->volume_slider(0).isEnabled());
    fake.callback(7);
    pump_messages();
    for (auto* frame : {"PANEL\\connecting.png", "PANEL\\connecting1.png", "PANEL\\connecting2.png",
                        "PANEL\\connecting.png"})
    {
        EXPECT_EQ(page->strip().shown(), frame);
        // Each timer tick advances the connecting animation; it has three frames and wraps to the
        // first on the fourth tick.
        page->timerCallback();
    }

    struct
    {
        const char* model;
        int kind;
        const char* strip;
    } cases[] = {{"KQ3", 1, "PANEL\\connect.png"},
                 {"KQ3X", 1, "PANEL\\connect.png"},
                 {"LN7", 2, "PANEL\\ln7connect.png"},
                 {"kq3x", 0, "PANEL\\connecting.png"}};
    for (auto c : cases)
    {
        fake.callback(1);
        pump_messages();
        connect(c.model, record());
        EXPECT_EQ(left_panel::model_kind(), c.kind) << c.model;
        EXPECT_EQ(page->strip().shown(), c.strip) << c.model;
        EXPECT_EQ(page->picture().shown(), c.kind == 0 ? "PANEL\\kq3off.png" : "PANEL\\kq3.png") << c.model;
        EXPECT_EQ(page->receiver_pair().isEnabled(), c.kind != 2) << c.model;
        // Volume is enabled for every model, kind 0 included.
        EXPECT_TRUE(page->volume_slider(0).isEnabled());
    }

    // Battery and wireless images
    EXPECT_FALSE(page->battery().isVisible());
    fake.device[22] = 201;
    fake.device[24] = 2;
    fake.device[25] = 2;
    fake.callback(4);
    pump_messages();
    EXPECT_TRUE(page->battery().isVisible());
    // With these bytes reported, the battery appears in look 6, and the head and receiver show
    // their paired images.
    EXPECT_EQ(page->battery_look(), 6);
    EXPECT_EQ(page->head_image().shown(), "wirestate\\head_pair.png");
    EXPECT_EQ(page->receiver_image().shown(), "wirestate\\main_pair.png");
    fake.device[24] = 3; // unknown head state leaves the image
    fake.callback(3);
    pump_messages();
    EXPECT_EQ(page->head_image().shown(), "wirestate\\head_pair.png");
    fake.device[15] = 2; // head unit not 1: closed
    fake.callback(3);
    pump_messages();
    EXPECT_EQ(page->head_image().shown(), "wirestate\\head_close.png");

    fake.callback(1);
    pump_messages();
    // After this event the panel returns to the unconnected strip, hides the battery and disables
    // the volume sliders again.
    EXPECT_EQ(page->strip().shown(), "PANEL\\noconnect.png");
    EXPECT_FALSE(page->battery().isVisible());
    EXPECT_FALSE(page->volume_slider(0).isEnabled());
}

TEST_F(main_page, information_page_columns)
{
    open();
    std::memset(fake.linkedInfo.data(), 0, 250);
    // linkedInfo is the linked unit's record, laid out like info, with its model name at offset
    // 50.
    std::memcpy(fake.linkedInfo.data(), "TX", 2);
    std::memcpy(fake.linkedInfo.data() + 50, "LN7-TX", 6);
    connect("LN7", record());
    fake.callback(15);
    pump_messages();
    EXPECT_EQ(page->info().text(0, 0), "LN7-TX"); // wireless: the linked unit on the left
    EXPECT_EQ(page->info().text(1, 0), "LN7");
    fake.callback(1);
    pump_messages();
    // With no device, the left column shows a single space.
    EXPECT_EQ(page->info().text(0, 0), " ");
}

// Every image the main page and its pages ask for, in every state, exists in both languages.
TEST_F(main_page, skin_has_every_image_asked_for)
{
    open();
    connect("LN7", record());
    for (int i = 0; i < 6; ++i)
        click(page->nav_button(i));
    for (int code : {4, 16, 1, 7})
        fake.callback(code);
    pump_messages();
    page->timerCallback(); // the connecting animation's other frames
    page->timerCallback();
    // The title bar in both widths and its three buttons.
    dialog_lookfeel look;
    juce::DocumentWindow window("t", juce::Colours::grey, 0, false);
    juce::Image bar(juce::Image::RGB, 1390, 34, true);
    juce::Graphics barGraphics(bar);
    // Drawn once per width flag so that both title-bar image sets are requested.
    for (int wide : {0, 1})
    {
        skin::set_width_flag(wide);
        look.drawDocumentWindowTitleBar(window, barGraphics, 1390, 34, 0, 1390, nullptr, false);
    }
    // Reset to narrow so later tests see the default width.
    skin::set_width_flag(0);
    for (int type : {juce::DocumentWindow::minimiseButton, juce::DocumentWindow::maximiseButton,
                     juce::DocumentWindow::closeButton})
        std::unique_ptr<juce::Button>(look.createDocumentWindowButton(type));
    juce::Image shot(juce::Image::ARGB, 1390, 574, true);
    juce::Graphics g(shot);
    page->paintEntireComponent(g, false);
    // missing_images lists every image asked for but not found in the skin.
    EXPECT_TRUE(skin::missing_images().isEmpty()) << skin::missing_images().joinIntoString("\n");
}

TEST_F(main_page, eq_presets_and_levels)
{
    open();
    auto r = record();
    r[21] = 2;
    connect("KQ3", r);
    auto& eq = page->eq();
    EXPECT_TRUE(eq.preset_button(2).getToggleState());
    click(eq.preset_button(2)); // already selected
    // Clicking the preset already shown sends nothing and leaves it selected.
    EXPECT_TRUE(fake.sent.empty());
    EXPECT_TRUE(eq.preset_button(2).getToggleState());
    click(eq.preset_button(9));
    ASSERT_EQ(fake.sent.size(), 1u);
    // The preset index goes on byte 21; the eleven buttons are radio-like, so only button 9 stays
    // on.
    EXPECT_EQ(last_sent()[21], 9);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(eq.preset_button(i).getToggleState(), i == 9);

    fake.sent.clear();
    eq.level_slider(0).setValue(0, juce::sendNotificationSync);
    // Starting from 0 with the sends cleared makes each of the fifteen steps below produce exactly
    // one record.
    fake.sent.clear();
    for (int v = 1; v <= 15; ++v)
        eq.level_slider(0).setValue(v, juce::sendNotificationSync);
    EXPECT_EQ(fake.sent.size(), 15u); // one record per step
    EXPECT_EQ(last_sent()[1], 15);
    EXPECT_EQ(eq.level_label(0).getText(), "100%");
    eq.level_slider(1).setValue(7, juce::sendNotificationSync);
    EXPECT_EQ(last_sent()[2], 7);
    // Levels have 15 steps and round down: 15 gives 100% and 7 gives 46 (46.7).
    EXPECT_EQ(eq.level_label(1).getText(), "46%");

    fake.device[21] = 11;
    fake.callback(3);
    pump_messages();
    // A preset of 11 is past the last button, index 10, so every button is off.
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(eq.preset_button(i).getToggleState());
}

TEST_F(main_page, light_modes_colours_and_breath_mask)
{
    open();
    auto r = record();
    r[16] = 1;
    r[17] = 2; // Blue
    r[18] = 0x01;
    r[19] = 0;
    connect("KQ3", r);
    auto& led = page->light();
    const int white = 0, blue = 3, red = 6;
    EXPECT_TRUE(led.colour_button(blue).getToggleState());
    // Brightness 0-7 is labelled as (value + 1) of 8, rounded down: 0 shows 12% (12.5) and 7 shows
    // 100%.
    EXPECT_EQ(led.brightness_label().getText(), "12%");

    click(led.mode_button(2)); // Breath shows the mask, not the single colour
    EXPECT_EQ(last_sent()[16], 2);
    // In Breath mode the buttons follow the mask on byte 18, where 0x01 is red.
    EXPECT_TRUE(led.colour_button(red).getToggleState());
    EXPECT_FALSE(led.colour_button(blue).getToggleState());
    const size_t sends = fake.sent.size();
    click(led.colour_button(red)); // the only colour: stays, nothing sent
    EXPECT_EQ(fake.sent.size(), sends);
    EXPECT_TRUE(led.colour_button(red).getToggleState());
    click(led.colour_button(white));
    // White adds 0x40 to the mask, giving 0x41, so two colours are now on.
    EXPECT_EQ(last_sent()[18], 0x41);
    click(led.mode_button(2)); // already selected
    EXPECT_TRUE(led.mode_button(2).getToggleState());
    EXPECT_EQ(fake.sent.size(), sends + 1);

    click(led.mode_button(1)); // back to one colour: Blue again
    EXPECT_TRUE(led.colour_button(blue).getToggleState());
    click(led.colour_button(white));
    // In single-colour mode byte 17 takes the colour's own code: white is 7, blue is 2, and red is
    // 1.
    EXPECT_EQ(last_sent()[17], 7);
    led.brightness().setValue(7, juce::sendNotificationSync);
    EXPECT_EQ(last_sent()[19], 7);
    EXPECT_EQ(led.brightness_label().getText(), "100%");

    for (int mode : {0, 3})
    {
        click(led.mode_button(mode));
        // Modes 0 and 3 disable the colour buttons and the brightness slider.
        EXPECT_FALSE(led.colour_button(white).isEnabled()) << mode;
        EXPECT_FALSE(led.brightness().isEnabled()) << mode;
    }

    fake.device[16] = 5; // unknown mode: no mode on, slider left, colours enabled, single colour shown
    fake.device[17] = 1;
    fake.callback(3);
    pump_messages();
    for (int m = 0; m < 4; ++m)
        EXPECT_FALSE(led.mode_button(m).getToggleState());
    EXPECT_TRUE(led.colour_button(red).isEnabled());
    EXPECT_TRUE(led.colour_button(red).getToggleState());
}

TEST(hardware_pages, do_nothing_without_a_device_link)
{
    // Without a device link, the pages are built on their own; their sliders move, but the labels
    // stay at "0".
    ASSERT_EQ(the_hard_panel(), nullptr);
    tavri_eq3_set eq;
    eq.level_slider(0).setValue(9, juce::sendNotificationSync);
    EXPECT_EQ(eq.level_label(0).getText(), "0");
    tavri_led_set led;
    led.brightness().setValue(3, juce::sendNotificationSync);
    EXPECT_EQ(led.brightness_label().getText(), "0");
}
