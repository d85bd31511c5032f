/*
 * A modal window listing key-bound actions. The panel builds one row per action and shows each
 * row's current key from the engine's table. A click captures a key, checks it against other
 * bindings and stores it through the engine, and every row is relabelled after each change. Close
 * posts a command message that the dialog turns into exitModalState; run builds the dialog on its
 * own stack and blocks in the modal loop until then.
 */
#include "soundboard/action_keys_dialog.h"
#include "platform/ui_language.h"
#include "skin/tip_box.h"
#include "soundboard/enum_panel.h"
#include "soundboard/hotkey_dialog.h"

namespace
{
const juce::Colour background(0xFF2E3241), text(0xFFDCE0EA);
}

action_keys_panel::action_keys_panel(enum_panel& e) : engine(e)
{
    auto catalog = key_action_catalog();
    // Actions written into the file by hand are listed too, so they can be cleared.
    for (const auto& [code, command] : engine.table().all_actions())
        if (key_action_label(command) == command) catalog.push_back({command, command});
    for (const auto& a : catalog)
    {
        auto* r = rows.add(std::make_unique<row>());
        r->action = a;
        // Rows stack by row_height inside rowsHolder: the third row sits at y = 2 * 28 = 56.
        const int y = (rows.size() - 1) * row_height;
        r->label.setText(a.label, juce::dontSendNotification);
        r->label.setColour(juce::Label::textColourId, text);
        r->label.setFont(juce::Font(15.0f));
        r->label.setBounds(12, y, 200, 24);
        r->key.setBounds(216, y, 140, 24);
        r->clear.setButtonText(juce::String::charToString(0xD7)); // ×
        r->clear.setBounds(360, y, 24, 24);
        // Both row buttons share buttonLook and use this panel as their listener; the destructor
        // undoes both for every row.
        for (auto* b : {&r->key, &r->clear})
        {
            b->setLookAndFeel(&buttonLook);
            b->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
            b->addListener(this);
            rowsHolder.addAndMakeVisible(*b);
        }
        rowsHolder.addAndMakeVisible(r->label);
    }
    // Many actions written by hand scroll; the buttons below stay in view.
    rowsHolder.setSize(388, rows.size() * row_height);
    rowsView.setViewedComponent(&rowsHolder, false);
    rowsView.setScrollBarsShown(true, false);
    // The viewport shows at most max_rows_shown rows, so 20 rows give a 16 * 28 = 448 pixel view
    // and the rest scroll. The false above leaves rowsHolder owned by the panel.
    rowsView.setBounds(0, 12, 396, juce::jmin(rows.size(), max_rows_shown) * row_height);
    addAndMakeVisible(rowsView);
    closeButton.setButtonText(platform::tr("关闭", "Close"));
    closeButton.setLookAndFeel(&buttonLook);
    closeButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    closeButton.addListener(this);
    // The height follows the list. For example, 16 rows end the view at 12 + 448 = 460, put Close
    // at y 468, and make the panel 508 high.
    const int bottom = rowsView.getBottom() + 8;
    closeButton.setBounds(152, bottom, 92, 28);
    addAndMakeVisible(closeButton);
    setSize(396, bottom + 40);
    // relabel runs only after every row exists, to fill in the key texts and enable the clear
    // buttons.
    relabel();
}

action_keys_panel::~action_keys_panel()
{
    for (auto* r : rows)
        for (auto* b : {&r->key, &r->clear})
        {
            b->removeListener(this);
            b->setLookAndFeel(nullptr);
        }
    closeButton.removeListener(this);
    closeButton.setLookAndFeel(nullptr);
}

void action_keys_panel::paint(juce::Graphics& g)
{
    g.fillAll(background);
}

void action_keys_panel::relabel()
{
    const bool english = platform::ui_is_english();
    for (auto* r : rows)
    {
        int code = 0;
        for (const auto& [bound, command] : engine.table().all_actions())
            if (command == r->action.command) code = bound;
        // Code 0 means unbound: the key reads as the "None" label and the clear button is
        // disabled, since there is nothing to clear.
        r->key.setButtonText(code != 0 ? hotkey::pad_label(code, english) : platform::tr("未设置", "None"));
        r->clear.setEnabled(code != 0);
    }
}

juce::String action_keys_panel::bind(int index, int code)
{
    const auto& command = rows[index]->action.command;
    // The check runs before any change, so a refused key leaves the table exactly as it was.
    if (const auto user = key_in_use_by(engine.table(), code, command); user.isNotEmpty())
        return key_taken_message(user);
    // set_action_key removes the command's old key before binding the new one, then saves the
    // file.
    engine.set_action_key(command, code);
    relabel();
    return {};
}

void action_keys_panel::clear(int index)
{
    engine.set_action_key(rows[index]->action.command, 0);
    relabel();
}

void action_keys_panel::buttonClicked(juce::Button* button)
{
    if (button == &closeButton)
    {
        // Command 1 reaches the dialog's handleCommandMessage, which ends the modal loop. With no
        // parent, the click does nothing.
        if (auto* window = getParentComponent()) window->postCommandMessage(1);
        return;
    }
    for (int i = 0; i < rows.size(); ++i)
    {
        if (button == &rows[i]->clear) clear(i);
        if (button != &rows[i]->key) continue;
        // The capture box opens 26 pixels below the clicked button. A returned 0 means no key was
        // taken, and the binding stays as it was.
        const int code = HotKeyDialog::capture(button->getScreenPosition().translated(0, 26));
        if (code == 0) return;
        // A refusal is shown as a modal warning; on success, bind has already relabelled the rows.
        if (const auto refusal = bind(i, code); refusal.isNotEmpty())
            skin::show_tip(juce::MessageBoxIconType::WarningIcon, refusal);
    }
}

action_keys_dialog::action_keys_dialog(enum_panel& engine)
    : juce::DocumentWindow(platform::tr("快捷键", "Hotkeys"), background, juce::DocumentWindow::closeButton,
                           true)
{
    setUsingNativeTitleBar(false);
    setLookAndFeel(&windowLook);
    // The window owns the panel and sizes itself to fit it.
    setContentOwned(new action_keys_panel(engine), true);
}

void action_keys_dialog::run(enum_panel& engine, juce::Component& around)
{
    // The dialog lives on this stack frame, so run returns only after the modal loop ends, and the
    // window is destroyed then.
    action_keys_dialog dialog(engine);
    const auto* window = around.getTopLevelComponent();
    // The dialog is centred on the top-level window around AROUND: that window's centre minus half
    // the dialog's size.
    dialog.setTopLeftPosition(window->getScreenBounds().getCentre() -
                              juce::Point<int>(dialog.getWidth() / 2, dialog.getHeight() / 2));
    dialog.setVisible(true);
    dialog.toFront(true);
    dialog.runModalLoop();
}
