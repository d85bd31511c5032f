#pragma once
#include "control/panel_control.h"
#include "control/profile_store.h"
#include "skin/dialog_lookfeel.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The Profiles list: apply, save the settings now, rename, delete, move up and down, export one
// to a file and import from one. Changes are saved at once; the list follows changes made
// anywhere (the tray, the command line), the current profile marked.
class profiles_panel : public juce::Component,
                       private juce::ListBoxModel,
                       private juce::Button::Listener,
                       private profile_store::listener,
                       private panel_control::listener
{
  public:
    profiles_panel(panel_control& control, profile_store& store);
    ~profiles_panel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // The row chosen, -1 when none; its name, empty when none.
    int selected_row() const { return list.getSelectedRow(); }
    juce::String selected_name() const;
    void select(int row) { list.selectRow(row); }
    juce::ListBox& list_box() { return list; }
    // The buttons in their order: apply, save, rename, delete, up, down, export, import, export
    // all settings, import settings, close.
    juce::TextButton& button(int index) { return *buttons[index]; }
    // The profile for being away (locked or asleep): item 1 none, then the profiles in order.
    juce::ComboBox& away_choice() { return awayChoice; }
    // What a choice of file does, for the export and import buttons (tests answer instead of a
    // chooser).
    std::function<juce::File(bool forSaving)> choose_file;

  private:
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override;
    void selectedRowsChanged(int) override { update_buttons(); }
    void buttonClicked(juce::Button* b) override;
    void profiles_changed() override;
    void state_changed() override { list.repaint(); }
    void update_buttons();
    void fill_away_choice();
    void apply_selected();
    void rename_selected();
    void delete_selected();
    void export_selected();
    void import_file();
    void export_settings();
    void import_settings();
    juce::File chosen_file(bool forSaving);

    panel_control& control;
    profile_store& store;
    flat_look buttonLook; // declared before the buttons: it outlives them
    juce::ListBox list;
    juce::Label awayLabel;
    juce::ComboBox awayChoice;
    juce::OwnedArray<juce::TextButton> buttons;
};

// Its look, made before the window and ended after it.
struct profiles_look
{
    flat_look windowLook;
};

// The window around the list, titled "配置方案" / "Profiles"; one at a time.
class profiles_window : private profiles_look, public juce::DocumentWindow
{
  public:
    profiles_window(panel_control& control, profile_store& store);
    ~profiles_window() override { setLookAndFeel(nullptr); }
    void closeButtonPressed() override { exitModalState(0); }
    void handleCommandMessage(int) override { exitModalState(0); }
    profiles_panel& panel() { return *static_cast<profiles_panel*>(getContentComponent()); }

    // Shows the window in the middle of the screen and runs it until it is closed.
    static void run(panel_control& control, profile_store& store);
};
