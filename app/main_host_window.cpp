/*
 * Implements the main window. It owns the main panel as its content and listens to the panel
 * control, adding a "muted" suffix to its title while any channel is muted. Its title bar buttons
 * have other jobs: close only hides the window, and minimise switches between a 1008- and a
 * 1390-pixel-wide layout. Hiding also takes the window off the desktop, and destruction stores its
 * position in the user settings.
 */
#include "app/main_host_window.h"
#include "app/plugin_host_app.h"
#include "platform/process_priority.h"
#include "platform/ui_language.h"
#include "skin/dialog_lookfeel.h"

MainHostWindow::MainHostWindow(panel_engines& engines, bool shown)
    : DocumentWindow(PluginHostApp::application_name(), juce::Colour(211, 211, 211),
                     DocumentWindow::allButtons, true),
      control(engines.control)
{
    // The width flag starts at 0 to match the 1008-wide centring below. minimiseButtonPressed
    // flips it.
    skin::set_width_flag(0);
    centreWithSize(1008, 600);
    setContentOwned(new main_panel(engines.sound, engines.library, engines.board), false);
    setVisible(shown);
    platform::raise_process_priority();
    control.add_listener(this);
}

void MainHostWindow::state_changed()
{
    // The title says it too: a screen reader reads it, and a glance at the task bar shows it.
    const auto title = PluginHostApp::application_name() +
                       (control.state().any_muted() ? platform::tr(" - 已静音", " - muted") : juce::String());
    // Setting the name only when the text differs leaves the title bar alone for state changes
    // that don't touch mute.
    if (title != getName()) setName(title);
}

MainHostWindow::~MainHostWindow()
{
    // The listener goes first so that no state_changed reaches a window being torn down.
    control.remove_listener(this);
    if (auto* properties = PluginHostApp::properties())
        properties->getUserSettings()->setValue("mainWindowPos", getWindowStateAsString());
    clearContentComponent();
}

void MainHostWindow::setVisible(bool shouldBeVisible)
{
    // The window is added to the desktop before it is shown and removed after it is hidden, so a
    // visible window always has a peer.
    if (shouldBeVisible && !isOnDesktop()) addToDesktop();
    DocumentWindow::setVisible(shouldBeVisible);
    if (!shouldBeVisible && isOnDesktop()) removeFromDesktop();
}

void MainHostWindow::closeButtonPressed()
{
    setVisible(false);
}

void MainHostWindow::minimiseButtonPressed()
{
    if (getContentComponent() == nullptr) return;
    // Flag 1 (wide) gives 0 and a 1008-wide window. Any other flag gives 1 and a 1390-wide window.
    const int wide = skin::width_flag() == 1 ? 0 : 1;
    skin::set_width_flag(wide);
    centreWithSize(wide == 1 ? 1390 : 1008, 600);
    repaint(); // the title bar image follows the width
}

void MainHostWindow::handleCommandMessage(int commandId)
{
    // Command 1 shows and enables the width button. Any other id hides and disables it.
    show_width_toggle(commandId == 1);
}

void MainHostWindow::show_width_toggle(bool shown)
{
    if (auto* button = getMinimiseButton())
    {
        button->setVisible(shown);
        button->setEnabled(shown);
    }
}
