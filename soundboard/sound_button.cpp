/*
 * One pad on the sound board: a name button and a hotkey button on the left, a delete and a menu
 * button on the right. Clicks turn into commands posted to the enclosing enum_panel. The menu
 * changes the pad's hotkey, volume and play mode through that panel's table, and each use of the
 * panel first checks that the parent really is one. code holds the pad's hotkey, 0 for none, and
 * decides whether the hotkey button is shown.
 */
#include "soundboard/sound_button.h"
#include "device/my_message.h"
#include "platform/ui_language.h"
#include "skin/tip_box.h"
#include "soundboard/enum_panel.h"
#include "soundboard/hotkey_dialog.h"
#include "soundboard/key_actions.h"
#include <iterator>

sound_button::sound_button(const juce::File& soundFile, const juce::String& soundName, int hotkeyCode)
    : file(soundFile), name(soundName), code(hotkeyCode)
{
    nameLook.set_images("tx\\3.png", "tx\\4.png", "tx\\1.png", "tx\\1.png");
    shortcutLook.set_images("tx\\3.png", "tx\\4.png", "tx\\1.png", "tx\\1.png");
    deleteLook.set_images("txdel\\3.png", "txdel\\4.png", "txdel\\1.png", "txdel\\1.png");
    menuLook.set_images("txdown\\3.png", "txdown\\4.png", "txdown\\1.png", "txdown\\1.png");
    nameButton.setLookAndFeel(&nameLook);
    shortcutButton.setLookAndFeel(&shortcutLook);
    deleteButton.setLookAndFeel(&deleteLook);
    menuButton.setLookAndFeel(&menuLook);
    nameButton.setButtonText(name);
    for (auto* b : {&nameButton, &shortcutButton})
    {
        b->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        b->setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    }
    for (auto* b : {&nameButton, &shortcutButton, &deleteButton, &menuButton})
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    deleteButton.setBounds(71, 0, 21, 17);
    menuButton.setBounds(71, 17, 21, 17);
    setSize(92, 34);
    relabel();
}

sound_button::~sound_button()
{
    for (auto* b : {&nameButton, &shortcutButton, &deleteButton, &menuButton})
    {
        // Listeners and look-and-feel pointers are cleared while the buttons still exist, so
        // afterwards no button refers to this object or its look objects.
        b->removeListener(this);
        b->setLookAndFeel(nullptr);
    }
}

void sound_button::lay_out(bool withHotkey)
{
    // Without a hotkey, the name button takes the full 34-pixel height and the hotkey button gets
    // zero height, which hides it without removing it.
    nameButton.setBounds(0, 0, 71, withHotkey ? 17 : 34);
    shortcutButton.setBounds(0, 17, 71, withHotkey ? 17 : 0);
}

void sound_button::relabel()
{
    lay_out(code != 0);
    if (code != 0) shortcutButton.setButtonText(hotkey::pad_label(code, platform::ui_is_english()));
}

enum_panel* sound_button::engine() const
{
    return dynamic_cast<enum_panel*>(getParentComponent());
}

void sound_button::post(const juce::String& command, const juce::String& argument) const
{
    if (auto* e = engine()) post_command(*e, command, argument);
}

juce::Point<int> sound_button::menu_position() const
{
    // 30 pixels below the name button's top-left corner on screen; both the menu and the capture
    // dialog open there.
    return nameButton.getScreenPosition().translated(0, 30);
}

juce::PopupMenu sound_button::shortcut_menu() const
{
    using platform::tr;
    juce::PopupMenu menu;
    // Item ids: 1 clears, 2 to 10 are keypad 1 to 9, and 11 opens the capture dialog. The volume
    // and toggle items use their own ids, and menu_chosen decodes all of them.
    menu.addItem(1, tr("清除快捷键", "Clear Shortcut"));
    for (int n = 1; n <= 9; ++n)
        menu.addItem(n + 1, tr("小键盘 ", "Numpad ") + juce::String(n));
    // Before "Custom...", which stays the last item.
    juce::PopupMenu volumes;
    // Without a panel, the current volume is taken as 100, the default, when choosing which step
    // gets the tick.
    const int current = engine() != nullptr ? engine()->table().pad_volume(name) : 100;
    for (int i = 0; i < (int)std::size(pad_volume_steps); ++i)
        volumes.addItem(volume_item + i, juce::String(pad_volume_steps[i]) + "%", true,
                        pad_volume_steps[i] == current);
    menu.addSubMenu(tr("音量", "Volume"), volumes);
    menu.addItem(toggle_item, tr("再按一次停止", "Press again to stop"), true,
                 engine() != nullptr && engine()->table().pad_toggles(name));
    menu.addItem(11, tr("自定义...", "Custom..."));
    return menu;
}

void sound_button::buttonClicked(juce::Button* button)
{
    if (button == &nameButton || button == &shortcutButton)
    {
        // Both buttons play the sound, posting the name button's text, which was set from the name
        // at construction.
        post("play", nameButton.getButtonText());
    }
    else if (button == &deleteButton)
    {
        using platform::tr;
        const int answer =
            skin::ask_yes_no_cancel(tr("确认删除此特效声吗?", "Confirm to delete this sound effect?"));
        // Only answer 1 deletes; any other answer leaves the file and the pads as they are.
        if (answer == 1)
        {
            file.deleteFile(); // not the name's file: a pad may come from a subfolder or another extension
            post("reload all sounds");
        }
    }
    else if (button == &menuButton)
    {
        const auto at = menu_position();
        menu_chosen(shortcut_menu().showMenu(
            juce::PopupMenu::Options().withTargetScreenArea(juce::Rectangle<int>(at.x, at.y, 1, 1))));
    }
}

void sound_button::menu_chosen(int item)
{
    auto* e = engine();
    // A key that runs an action is refused: it would never play the sound.
    const auto refused = [e](int wanted)
    {
        if (e == nullptr || e->table().action_of(wanted).isEmpty()) return false;
        skin::show_tip(juce::MessageBoxIconType::WarningIcon,
                       key_taken_message(key_action_label(e->table().action_of(wanted))));
        return true;
    };
    // Example: item 4 asks for keypad(3), 0x00630000. If an action already runs on that code, the
    // warning shows and nothing changes.
    if (item >= 2 && item <= 10 && refused(hotkey::keypad(item - 1))) return;
    if (item == 1)
    {
        lay_out(false);
        // The previous code goes to update_table before code is overwritten, since it cannot be
        // recovered afterwards.
        if (code != 0 && e != nullptr) e->update_table(2, {}, code);
        code = 0;
    }
    else if (item >= 2 && item <= 10)
    {
        lay_out(false);
        if (code != 0 && e != nullptr) e->update_table(2, {}, code);
        code = hotkey::keypad(item - 1);
        if (e != nullptr) e->update_table(1, nameButton.getButtonText(), code);
        post("refresh buttons");
    }
    else if (item >= volume_item && item < volume_item + (int)std::size(pad_volume_steps))
    {
        if (e != nullptr) e->set_pad_volume(name, pad_volume_steps[item - volume_item]);
    }
    else if (item == toggle_item)
    {
        if (e != nullptr) e->set_pad_toggles(name, !e->table().pad_toggles(name));
    }
    else if (item == 11)
    {
        // A close, or a confirm before any key, returns 0 and leaves the hotkey as it was; the
        // buttons are refreshed either way.
        const int result = HotKeyDialog::capture(menu_position());
        if (result != 0 && !refused(result))
        {
            if (e != nullptr) e->update_table(2, name, code);
            code = result;
            lay_out(true);
            if (e != nullptr) e->update_table(1, name, code);
            shortcutButton.setButtonText(hotkey::pad_label(code, platform::ui_is_english()));
        }
        post("refresh buttons");
    }
}
