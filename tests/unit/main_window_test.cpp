/*
 * Checks the application title against the profession setting, the main window's two widths, how
 * command messages show or hide its title-bar buttons and that closing only hides it, and where
 * per-user properties are stored depending on XDG_CONFIG_HOME.
 */
#include "app/main_host_window.h"
#include "app/plugin_host_app.h"
#include "platform/profile_ini.h"
#include "platform/program_settings.h"
#include "skin/dialog_lookfeel.h"
#include "tests/support/fake_devbridge.h"
#include <gtest/gtest.h>

TEST(main_window, title_follows_profession)
{
    platform::settings_file().getParentDirectory().createDirectory();
    // Profession 1 adds the PRO suffix; 2 and 0 both give the plain title.
    for (auto [value, title] :
         {std::pair{"1", "Tavri控制面板PRO"}, {"2", "Tavri控制面板"}, {"0", "Tavri控制面板"}})
    {
        ASSERT_TRUE(
            platform::write_private_profile_string("pset", "profession", value, platform::settings_file()));
        EXPECT_EQ(PluginHostApp::application_name(), juce::String(juce::CharPointer_UTF8(title))) << value;
    }
    platform::settings_file().deleteFile();
}

TEST(main_window, width_toggle_close_and_update_messages)
{
    dialog_lookfeel look;
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    {
        panel_engines engines;
        MainHostWindow window(engines);
        window.setTitleBarHeight(34);
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        EXPECT_EQ(window.getWidth(), 1008);
        // Moving the window off-centre first shows that the second press re-centres it on the
        // primary display's user area instead of keeping this position.
        window.setTopLeftPosition(10, 10);
        // The minimise button toggles the width: 1008 becomes 1390 with the width flag set to 1,
        // then back to a 1008 by 600 window with flag 0.
        window.minimiseButtonPressed();
        EXPECT_EQ(window.getWidth(), 1390);
        EXPECT_EQ(skin::width_flag(), 1);
        window.minimiseButtonPressed();
        EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(1008, 600).withCentre(screen.getCentre()));
        EXPECT_EQ(skin::width_flag(), 0);

        auto* toggle = window.getMinimiseButton();
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->isVisible());
        window.handleCommandMessage(0); // device lost
        // The toggle is both hidden and disabled, so a stray click cannot change the width while
        // no device is present.
        EXPECT_FALSE(toggle->isVisible());
        EXPECT_FALSE(toggle->isEnabled());
        window.handleCommandMessage(1); // update information arrived
        EXPECT_TRUE(toggle->isVisible() && toggle->isEnabled());
        EXPECT_TRUE(window.getMaximiseButton()->isVisible());

        window.closeButtonPressed();
        EXPECT_FALSE(window.isVisible()); // hidden, not gone
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(main_window, per_user_properties_go_where_linux_users_look_for_settings)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PluginHostApp::properties_options().getDefaultFile(),
              home.getChildFile(".config/TAVRIRX4.settings"));
    setenv("XDG_CONFIG_HOME", "/tmp/rx40-config", 1);
    EXPECT_EQ(PluginHostApp::properties_options().getDefaultFile(),
              juce::File("/tmp/rx40-config/TAVRIRX4.settings"));
    // A relative XDG_CONFIG_HOME is ignored, falling back to .config under the home directory, as
    // when the variable is unset.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(PluginHostApp::properties_options().getDefaultFile(),
              home.getChildFile(".config/TAVRIRX4.settings"));
    unsetenv("XDG_CONFIG_HOME");
}
