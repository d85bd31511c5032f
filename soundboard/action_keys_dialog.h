#pragma once
#include "skin/dialog_lookfeel.h"
#include "skin/image_looks.h"
#include "soundboard/key_actions.h"
#include <juce_gui_basics/juce_gui_basics.h>

class enum_panel;

// The Hotkeys list: a row per action with its label, the key that runs it (a click captures a
// new one) and a button that clears it. Every change is saved at once, as a pad's key is.
class action_keys_panel : public juce::Component, public juce::Button::Listener
{
  public:
    explicit action_keys_panel(enum_panel& engine);
    ~action_keys_panel() override;

    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;

    // Binds row ROW's action to CODE unless another action or a sound has that key: then the
    // refusal, and nothing changes; empty when bound.
    juce::String bind(int row, int code);
    void clear(int row);

    int row_count() const { return rows.size(); }
    const key_action& action(int row) const { return rows[row]->action; }
    juce::TextButton& key_button(int row) { return rows[row]->key; }
    juce::TextButton& clear_button(int row) { return rows[row]->clear; }
    juce::TextButton& close_button() { return closeButton; }

    static constexpr int row_height = 28, max_rows_shown = 16;
    juce::Viewport& rows_view() { return rowsView; }

  private:
    struct row
    {
        key_action action;
        juce::Label label;
        juce::TextButton key, clear;
    };
    void relabel();

    enum_panel& engine;
    flat_look buttonLook; // declared before the buttons: it outlives them
    juce::Component rowsHolder;
    juce::Viewport rowsView;
    juce::OwnedArray<row> rows;
    juce::TextButton closeButton;
};

// The window's look, a base so that it is made before the window and outlives it.
struct action_keys_look
{
    flat_look windowLook;
};

// The modal window around the list, titled "快捷键" / "Hotkeys".
class action_keys_dialog : private action_keys_look, public juce::DocumentWindow
{
  public:
    explicit action_keys_dialog(enum_panel& engine);
    ~action_keys_dialog() override { setLookAndFeel(nullptr); }
    void closeButtonPressed() override { exitModalState(0); }
    void handleCommandMessage(int) override { exitModalState(0); }
    action_keys_panel& panel() { return *static_cast<action_keys_panel*>(getContentComponent()); }

    // Shows the dialog centred over AROUND and runs it until it is closed.
    static void run(enum_panel& engine, juce::Component& around);
};
