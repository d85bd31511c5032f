/*
 * Gives each main-page test a freshly reset fake device bridge, an empty settings file and the
 * connected model set to "KQ" before the test body runs. open() then builds the panel engines on
 * the fake's API and a left_panel over them. Tests connect a model with a 27-byte record, click
 * buttons with the message queue pumped afterwards, and read the last record the fake was sent.
 * TearDown drops the page before the engines it was built from.
 */
#pragma once
// A main page on the in-process device library, for the tests that drive its controls.
#include "app/panel_engines.h"
#include "device/connected_model.h"
#include "pages/left_panel.h"
#include "platform/program_settings.h"
#include "tests/support/fake_devbridge.h"
#include <cstring>
#include <gtest/gtest.h>

struct main_page : testing::Test
{
    // The comma operator resets the fake before the reference is taken, so each fixture starts
    // from a cleared instance whatever earlier tests left in it.
    fake_devbridge& fake = (fake_devbridge::reset(), fake_devbridge::instance());
    std::unique_ptr<panel_engines> engines;
    std::unique_ptr<left_panel> page;

    void SetUp() override
    {
        platform::settings_file().getParentDirectory().createDirectory();
        platform::settings_file().deleteFile();
        set_connected_model("KQ");
    }
    void TearDown() override
    {
        page.reset();
        engines.reset();
    }

    void open()
    {
        engines = std::make_unique<panel_engines>(fake.api());
        page = std::make_unique<left_panel>(engines->sound, engines->library, engines->board);
    }
    // The device connects as MODEL and reports RECORD.
    void connect(const char* model, std::array<uint8_t, 27> record) { fake.connect(model, record); }
    static std::array<uint8_t, 27> record()
    {
        return {0, 8, 8, 4, 5, 6, 7, 0, 0, 0x5a, 0, 1, 0, 1, 0, 1, 1, 3, 7, 5, 0, 0, 190, 0xa5, 1, 1, 1};
    }
    void click(juce::Button& b)
    {
        b.triggerClick();
        pump_messages();
    }
    std::array<uint8_t, 27> last_sent() const
    {
        // With nothing sent yet this gives a value-initialised record instead of calling back() on
        // an empty list.
        return fake.sent.empty() ? std::array<uint8_t, 27>{} : fake.sent.back();
    }
};
