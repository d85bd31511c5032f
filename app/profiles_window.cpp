/*
 * Shows the stored profiles with buttons to apply, save, rename, delete, move, export and import
 * them, and a choice of the profile applied on lock or sleep. profiles_panel is the list's model
 * and its buttons' listener, and it listens to the store and the control. A change from anywhere
 * therefore refills the list and the away choice and resets which buttons are enabled. Buttons are
 * known only by their index, in the order they are added; buttonClicked, update_buttons and
 * resized all depend on that order. profiles_window wraps the panel, and run opens it.
 */
#include "app/profiles_window.h"
#include "app/profile_prompts.h"
#include "app/tool_window.h"
#include "control/away_switch.h"
#include "control/settings_backup.h"
#include "platform/ui_language.h"
#include "skin/tip_box.h"

namespace
{
const juce::Colour background(0xFF2E3241), text(0xFFDCE0EA), chosen(0xFF3E9FD6);
using platform::tr;
} // namespace

profiles_panel::profiles_panel(panel_control& panelControl, profile_store& profileStore)
    : control(panelControl), store(profileStore)
{
    list.setModel(this);
    list.setRowHeight(28);
    list.setColour(juce::ListBox::backgroundColourId, background.brighter(0.08f));
    list.setTitle(tr("配置方案", "Profiles"));
    addAndMakeVisible(list);
    // The order of these pairs is the button index used below, 0 apply to 10 close. Adding or
    // moving one means changing buttonClicked, update_buttons and the gaps in resized.
    const char* const labels[][2] = {{"应用", "Apply"},
                                     {"保存当前设置为...", "Save current settings as..."},
                                     {"重命名...", "Rename..."},
                                     {"删除", "Delete"},
                                     {"上移", "Move up"},
                                     {"下移", "Move down"},
                                     {"导出...", "Export..."},
                                     {"导入...", "Import..."},
                                     {"导出全部设置...", "Export all settings..."},
                                     {"导入设置...", "Import settings..."},
                                     {"关闭", "Close"}};
    for (const auto& label : labels)
    {
        auto* b = buttons.add(std::make_unique<juce::TextButton>(tr(label[0], label[1])));
        b->setLookAndFeel(&buttonLook);
        b->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        b->addListener(this);
        addAndMakeVisible(b);
    }
    awayLabel.setText(tr("锁屏或睡眠时：", "On lock or sleep:"), juce::dontSendNotification);
    awayLabel.setColour(juce::Label::textColourId, text);
    addAndMakeVisible(awayLabel);
    awayChoice.setTitle(tr("锁屏或睡眠时应用的配置方案", "The profile applied on lock or sleep"));
    // Id 1 stands for no profile, chosen as an empty name; an id from 2 up stands for a profile,
    // chosen by its shown text. Id 0, an empty box, is ignored.
    awayChoice.onChange = [this]
    {
        if (awayChoice.getSelectedId() > 0)
            away_switch::choose(awayChoice.getSelectedId() == 1 ? juce::String() : awayChoice.getText());
    };
    addAndMakeVisible(awayChoice);
    // Filled with dontSendNotification, so filling never calls away_switch::choose.
    fill_away_choice();
    // Listeners are added once the controls are filled; the destructor removes them first.
    store.add_listener(this);
    control.add_listener(this);
    setSize(460, 440);
    update_buttons();
}

profiles_panel::~profiles_panel()
{
    control.remove_listener(this);
    store.remove_listener(this);
    // Each button lets go of buttonLook and of this listener before the panel's members go.
    for (auto* b : buttons)
    {
        b->removeListener(this);
        b->setLookAndFeel(nullptr);
    }
    // Cleared so the list cannot call back into a panel being destroyed.
    list.setModel(nullptr);
}

void profiles_panel::paint(juce::Graphics& g)
{
    g.fillAll(background);
}

void profiles_panel::resized()
{
    // At the 460 by 440 size, the inner area is 436 wide. The button column takes 190 and the gap
    // 10, leaving 236 for the list, above a 28-high away row and an 8 gap.
    auto area = getLocalBounds().reduced(12);
    auto column = area.removeFromRight(190);
    area.removeFromRight(10);
    auto away = area.removeFromBottom(28);
    area.removeFromBottom(8);
    awayLabel.setBounds(away.removeFromLeft(110));
    awayChoice.setBounds(away);
    list.setBounds(area);
    for (int i = 0; i < buttons.size(); ++i)
    {
        // The close button at the bottom, the rest from the top.
        if (i == buttons.size() - 1)
            buttons[i]->setBounds(column.removeFromBottom(30));
        else
        {
            buttons[i]->setBounds(column.removeFromTop(30));
            // After buttons 1, 3, 5 and 7 the gap is 12 rather than 4, which sets apply and save,
            // rename and delete, the two moves, and export and import apart as pairs.
            column.removeFromTop(i == 1 || i == 3 || i == 5 || i == 7 ? 12 : 4);
        }
    }
}

juce::String profiles_panel::selected_name() const
{
    // A row outside the store, such as -1 for no selection, gives an empty name, which each action
    // takes as nothing chosen.
    const int row = list.getSelectedRow();
    return row >= 0 && row < (int)store.all().size() ? store.all()[(size_t)row].name : juce::String();
}

int profiles_panel::getNumRows()
{
    return (int)store.all().size();
}

void profiles_panel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int)store.all().size()) return;
    if (selected) g.fillAll(chosen.withAlpha(0.5f));
    const auto& name = store.all()[(size_t)row].name;
    // The profile the panel is set to now is marked, drawn rather than a glyph every font has.
    if (name == control.state().profile)
    {
        g.setColour(chosen.brighter(0.4f));
        // An 8-pixel dot, centred vertically at x 10, left of the name that starts at x 26.
        g.fillEllipse(10.0f, (float)height / 2.0f - 4.0f, 8.0f, 8.0f);
    }
    g.setColour(text);
    g.setFont(15.0f);
    g.drawText(name, 26, 0, width - 34, height, juce::Justification::centredLeft, true);
}

void profiles_panel::listBoxItemDoubleClicked(int row, const juce::MouseEvent&)
{
    // Selected first, because apply_selected reads the selection.
    list.selectRow(row);
    apply_selected();
}

void profiles_panel::profiles_changed()
{
    // Read before updateContent, because the rows may change order.
    const auto name = selected_name();
    list.updateContent();
    list.selectRow(store.names().indexOf(name)); // the same profile, wherever it went
    list.repaint();
    update_buttons();
    fill_away_choice();
}

void profiles_panel::fill_away_choice()
{
    // Ids follow the store's order: "Nothing" is 1 and the profile at index i is i + 2. A chosen
    // profile that is not in the store falls back to 1.
    awayChoice.clear(juce::dontSendNotification);
    awayChoice.addItem(tr("不切换", "Nothing"), 1);
    const auto names = store.names();
    for (int i = 0; i < names.size(); ++i)
        awayChoice.addItem(names[i], i + 2);
    const int chosen = names.indexOf(away_switch::chosen_profile());
    awayChoice.setSelectedId(chosen >= 0 ? chosen + 2 : 1, juce::dontSendNotification);
}

void profiles_panel::update_buttons()
{
    // Save needs a connected device, not a selection. Moving up needs a row above, and moving down
    // a row below. Buttons 7 to 10 are never disabled here.
    const int row = list.getSelectedRow(), count = (int)store.all().size();
    const bool one = row >= 0 && row < count;
    buttons[0]->setEnabled(one);
    buttons[1]->setEnabled(control.state().connected);
    buttons[2]->setEnabled(one);
    buttons[3]->setEnabled(one);
    buttons[4]->setEnabled(one && row > 0);
    buttons[5]->setEnabled(one && row < count - 1);
    buttons[6]->setEnabled(one);
}

void profiles_panel::buttonClicked(juce::Button* b)
{
    // The clicked button's index picks the action, in the order of the labels above.
    const int index = buttons.indexOf(static_cast<juce::TextButton*>(b));
    const auto name = selected_name();
    switch (index)
    {
    case 0:
        apply_selected();
        break;
    case 1:
        profile_prompts::ask_name(
            [this, self = juce::Component::SafePointer<profiles_panel>(this)](const juce::String& newName)
            {
                // The callback may run after the window has closed, so the SafePointer is checked
                // before this is used.
                if (self == nullptr) return; // the window was closed meanwhile
                if (!control.save_profile(newName))
                    skin::show_tip_async(juce::MessageBoxIconType::WarningIcon,
                                         tr("无法保存配置方案。", "The profile could not be saved."));
                const auto names = store.names();
                list.selectRow(names.indexOf(newName));
            });
        break;
    case 2:
        rename_selected();
        break;
    case 3:
        delete_selected();
        break;
    case 4:
    case 5:
        // -1 moves up and 1 moves down; when the move succeeds, the same profile is selected at
        // its new row.
        if (store.move(name, index == 4 ? -1 : 1)) list.selectRow(store.names().indexOf(name));
        break;
    case 6:
        export_selected();
        break;
    case 7:
        import_file();
        break;
    case 8:
        export_settings();
        break;
    case 9:
        import_settings();
        break;
    case 10:
        // Closing is left to the window that holds the panel, through command message 1.
        if (auto* window = getParentComponent()) window->postCommandMessage(1);
        break;
    default:
        break;
    }
}

void profiles_panel::apply_selected()
{
    const auto name = selected_name();
    if (name.isEmpty()) return;
    if (!control.state().connected)
    {
        skin::show_tip_async(juce::MessageBoxIconType::WarningIcon,
                             tr("没有连接设备。", "No device is connected."));
        return;
    }
    juce::String missingPreset;
    // A missing preset is told only when apply_profile succeeds and names one.
    if (control.apply_profile(name, missingPreset) && missingPreset.isNotEmpty())
        skin::show_tip_async(juce::MessageBoxIconType::WarningIcon,
                             profile_prompts::missing_preset_text(name, missingPreset));
}

void profiles_panel::rename_selected()
{
    const auto from = selected_name();
    if (from.isEmpty()) return;
    profile_prompts::ask_name(
        [this, from, self = juce::Component::SafePointer<profiles_panel>(this)](const juce::String& to)
        {
            // Renaming to the same name does nothing.
            if (self == nullptr || to == from) return;
            // Checked before renaming, so the tip can say which of the two failures it was.
            const bool taken = store.find(to) != nullptr;
            // The profile for being away keeps being it under its new name.
            const bool away = away_switch::chosen_profile() == from;
            if (!taken && store.rename(from, to))
            {
                if (away) away_switch::choose(to);
                fill_away_choice();
            }
            else
                skin::show_tip_async(
                    juce::MessageBoxIconType::WarningIcon,
                    taken ? tr("已有同名的配置方案。", "There is a profile of that name already.")
                          : tr("无法保存配置方案。", "The profile could not be saved."));
            list.selectRow(store.names().indexOf(to));
        },
        from);
}

void profiles_panel::delete_selected()
{
    const auto name = selected_name();
    if (name.isEmpty()) return;
    if (skin::ask_yes_no_cancel(tr("删除配置方案“", "Delete the profile \"") + name + tr("”？", "\"?")) != 1)
        return;
    // The away choice is reset to nothing only when the delete succeeded and the deleted profile
    // was that choice. Only the answer 1 goes on to the delete.
    if (control.delete_profile(name) && away_switch::chosen_profile() == name)
    {
        away_switch::choose({});
        fill_away_choice();
    }
}

juce::File profiles_panel::chosen_file(bool forSaving)
{
    // When choose_file is set, it takes the dialog's place and gives the file directly.
    if (choose_file != nullptr) return choose_file(forSaving);
    juce::FileChooser chooser(forSaving ? tr("导出配置方案", "Export the profile")
                                        : tr("导入配置方案", "Import profiles"),
                              juce::File::getSpecialLocation(juce::File::userDocumentsDirectory), "*.xml");
    // A cancelled chooser gives the default File, which every caller takes as nothing chosen.
    const bool chosenOk = forSaving ? chooser.browseForFileToSave(true) : chooser.browseForFileToOpen();
    return chosenOk ? chooser.getResult() : juce::File();
}

void profiles_panel::export_selected()
{
    const auto name = selected_name();
    if (name.isEmpty()) return;
    auto file = chosen_file(true);
    if (file == juce::File()) return;
    // "profile" becomes "profile.xml", and "a.txt" becomes "a.xml".
    if (!file.hasFileExtension("xml")) file = file.withFileExtension("xml");
    // A failed write is told by the save-failure notice.
    store.export_profile(name, file);
}

void profiles_panel::import_file()
{
    const auto file = chosen_file(false);
    if (file == juce::File()) return;
    juce::StringArray problems;
    const int taken = store.import_file(file, problems);
    // A tip shows when nothing was taken or any problem was found; a clean import of one or more
    // profiles says nothing.
    if (taken == 0 || !problems.isEmpty())
        skin::show_tip_async(juce::MessageBoxIconType::WarningIcon,
                             tr("导入了 ", "Imported ") + juce::String(taken) +
                                 tr(" 个配置方案。\n", " profile(s).\n") + problems.joinIntoString("\n"));
}

void profiles_panel::export_settings()
{
    auto file = chosen_file(true);
    if (file == juce::File()) return;
    if (!file.hasFileExtension("xml")) file = file.withFileExtension("xml");
    juce::String error;
    if (!settings_backup::export_to(file, store, error))
        skin::show_tip_async(juce::MessageBoxIconType::WarningIcon,
                             tr("无法导出设置：", "The settings could not be exported: ") + error);
}

void profiles_panel::import_settings()
{
    const auto file = chosen_file(false);
    if (file == juce::File()) return;
    juce::String error;
    // On success only the profiles apply at once; the tip says the rest wait for the next start.
    if (settings_backup::import_from(file, store, error))
        skin::show_tip_async(
            juce::MessageBoxIconType::InfoIcon,
            tr("设置已导入，原来的设置已另存于 setting "
               "文件夹。配置方案已生效，其余设置在重新启动面板后生效。",
               "The settings are imported; the ones they replaced are kept in the setting folder. "
               "The profiles apply now, the rest once the panel starts again."));
    else
        skin::show_tip_async(juce::MessageBoxIconType::WarningIcon,
                             tr("没有导入任何设置：", "Nothing was imported: ") + error);
}

profiles_window::profiles_window(panel_control& control, profile_store& store)
    : juce::DocumentWindow(tr("配置方案", "Profiles"), background, juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar(false);
    setLookAndFeel(&windowLook);
    setContentOwned(new profiles_panel(control, store), true);
}

void profiles_window::run(panel_control& control, profile_store& store)
{
    run_tool_window<profiles_window>(control, store);
}
