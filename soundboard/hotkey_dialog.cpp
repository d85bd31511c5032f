/*
 * Captures one key combination in a small modal window and turns it into a hotkey code. Key
 * presses come from the platform's key capture when it is available, or else from the framework.
 * Each goes through take, which updates the panel's prompt and the pending code. The panel's
 * confirm button posts command 1 back to the window, which ends the modal loop with that code. The
 * close button ends it with 0, and capture runs the whole sequence in one call.
 */
#include "soundboard/hotkey_dialog.h"
#include "platform/global_shortcuts.h"
#include "platform/key_codes.h"
#include "platform/system_settings.h"
#include "platform/ui_language.h"
#include "soundboard/hotkey_table.h"

namespace
{
struct pressed
{
    int keyCode;
    bool ctrl, shift, alt;
};
// Converts a framework key press into the Windows key code and the three modifier flags that take
// expects.
pressed read(const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    return {platform::windows_key_code(key), m.isCtrlDown(), m.isShiftDown(), m.isAltDown()};
}
} // namespace

GetHotKeyPanel::GetHotKeyPanel()
{
    setSize(180, 80);
    promptLabel.setText(platform::tr("请按快捷键...", "Please press the shortcut key..."),
                        juce::dontSendNotification);
    promptLabel.setBounds(10, 10, 160, 30);
    confirmButton.setButtonText(platform::tr("确定", "Confirm"));
    confirmButton.setBounds(40, 45, 100, 30);
    confirmButton.addListener(this);
    confirmButton.setWantsKeyboardFocus(false); // every key is for capturing
    addAndMakeVisible(promptLabel);
    addAndMakeVisible(confirmButton);
    // Where only the desktop sees the keys, it decides which one a hotkey gets.
    if (platform::global_shortcuts::only_way())
    {
        setSize(260, 150);
        promptLabel.setBounds(10, 10, 240, 30);
        confirmButton.setBounds(80, 45, 100, 30);
        desktopNote.setText(
            platform::tr("按键由桌面分配，可在桌面的快捷键设置中更改。",
                         "The desktop assigns the keys; change them in its shortcut settings."),
            juce::dontSendNotification);
        desktopNote.setFont(juce::Font(13.0f));
        desktopNote.setBounds(10, 80, 240, 34);
        settingsButton.setButtonText(platform::tr("快捷键设置...", "Shortcut settings..."));
        settingsButton.setBounds(70, 116, 120, 26);
        settingsButton.setWantsKeyboardFocus(false);
        settingsButton.onClick = [] { platform::open_shortcut_settings(); };
        addAndMakeVisible(desktopNote);
        addAndMakeVisible(settingsButton);
    }
}

GetHotKeyPanel::~GetHotKeyPanel()
{
    confirmButton.removeListener(this);
}

bool GetHotKeyPanel::keyPressed(const juce::KeyPress&, juce::Component*)
{
    return false;
}

void GetHotKeyPanel::buttonClicked(juce::Button*)
{
    // The message is posted, not sent, so the window's handleCommandMessage runs later on the
    // message thread, inside the dialog's modal loop.
    if (auto* parent = getParentComponent()) parent->postCommandMessage(1);
}

HotKeyDialog::HotKeyDialog()
    : juce::DocumentWindow(juce::String(juce::CharPointer_UTF8("设置快捷键")), juce::Colours::white,
                           juce::DocumentWindow::closeButton, true)
{
    // Paired with the decrement in the destructor, so capturing reports true for as long as any
    // dialog object exists.
    ++openCount;
    setBounds(getX(), getY(), 120, 60);
    // Passing true makes the window fit the panel, so the 120 by 60 bounds above only fix the
    // position.
    setContentOwned(new GetHotKeyPanel(), true);
    addKeyListener(this);
    setWantsKeyboardFocus(true);
    // When the platform can report raw key events for this window, they feed take directly, and
    // keyPressed below then ignores framework presses.
    systemKeys = platform::key_capture::for_window(getWindowHandle(), [this](const platform::captured_key& k)
                                                   { take(k.key_code, k.ctrl, k.shift, k.alt); });
}

HotKeyDialog::~HotKeyDialog()
{
    removeKeyListener(this);
    --openCount;
}

bool HotKeyDialog::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (systemKeys == nullptr)
    {
        const auto p = read(key);
        take(p.keyCode, p.ctrl, p.shift, p.alt);
    }
    return false; // the key goes on
}

void HotKeyDialog::take(int keyCode, bool ctrlHeld, bool shiftHeld, bool altHeld)
{
    panel().prompt().setText(hotkey::dialog_label(keyCode, ctrlHeld, shiftHeld, altHeld),
                             juce::dontSendNotification);
    // Example: framework key code 0x10063 with Ctrl held keeps 0x63 and gives 0x00630002, the
    // keypad 3 code with the Ctrl bit set.
    capturedCode = hotkey::dialog_code(keyCode, ctrlHeld, shiftHeld, altHeld);
}

void HotKeyDialog::handleCommandMessage(int command)
{
    if (command != 1) return;
    // A confirm before any key is pressed leaves capturedCode at 0, so the caller sees the same
    // result as a close.
    resultCode = capturedCode;
    exitModalState(capturedCode);
}

void HotKeyDialog::closeButtonPressed()
{
    exitModalState(0);
}

int HotKeyDialog::capture(juce::Point<int> position)
{
    HotKeyDialog dialog;
    dialog.setTopLeftPosition(position);
    dialog.setVisible(true);
    dialog.toFront(true);
    return dialog.runModalLoop();
}
