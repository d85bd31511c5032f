// The hotkeys' X connection lost while the panel runs.
#include "platform/keyboard_hook.h"
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <thread>

// The X server gone under the hotkeys' own connection (a logout): that thread stops, and the
// process is left to end as the framework's connection decides, not ended from that thread too,
// nor its message loop ended for the hooks' sake.
TEST(keyboard_hook, an_x_server_that_goes_away_stops_the_hook_not_the_process)
{
    // The framework's X connection first, as in the panel: its handler of a lost connection is
    // the process's, and it lets Xlib go on.
    ASSERT_NE(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
    const juce::String display = ":" + juce::String(juce::Random::getSystemRandom().nextInt({150, 250}));
    juce::ChildProcess xvfb;
    ASSERT_TRUE(xvfb.start(juce::StringArray{"Xvfb", display, "-nolisten", "tcp"}, 0));
    const juce::String before = juce::SystemStats::getEnvironmentVariable("DISPLAY", {});
    setenv("DISPLAY", display.toRawUTF8(), 1);
    platform::hook_handle hook = nullptr;
    for (int i = 0; i < 100 && hook == nullptr; ++i)
    {
        hook = platform::set_keyboard_hook([](int, const platform::key_event&) {});
        if (hook == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    setenv("DISPLAY", before.toRawUTF8(), 1);
    ASSERT_NE(hook, nullptr);
    xvfb.kill();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the thread meets the loss
    platform::unhook_keyboard(hook); // and ends when asked; the test is still running

    // The window's message loop goes on: the loss of the hooks' connection did not end it.
    bool delivered = false;
    juce::MessageManager::callAsync([&] { delivered = true; });
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_TRUE(delivered);
}
