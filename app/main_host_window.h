#pragma once
#include "app/main_panel.h"
#include "app/panel_engines.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The only top-level window: fixed size, closing only hides it. Its title says "muted" while a
// channel is.
class MainHostWindow : public juce::DocumentWindow, private panel_control::listener
{
  public:
    // Shows ENGINES, which outlive it; SHOWN false: the window starts in the tray.
    explicit MainHostWindow(panel_engines& engines, bool shown = true);
    ~MainHostWindow() override;

    // Hidden, the window leaves the desktop: a window the system keeps costs wake-ups even when
    // nobody sees it. Shown, it comes back where it was.
    void setVisible(bool shouldBeVisible) override;
    void closeButtonPressed() override;
    void minimiseButtonPressed() override;
    void maximiseButtonPressed() override {}
    void mouseDoubleClick(const juce::MouseEvent&) override {}
    void handleCommandMessage(int commandId) override;

    main_panel* panel() { return dynamic_cast<main_panel*>(getContentComponent()); }

  private:
    void show_width_toggle(bool shown);
    void state_changed() override;
    panel_control& control;
};
