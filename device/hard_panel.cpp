/*
 * Builds the quick page's six mode toggle buttons and turns device events into calls and posted
 * commands for the main page and the window. A click goes through device_link::choose_mode, and
 * show_mode then sets every button to the record's mode without sending a notification. A
 * process-wide pointer, set from outside, lets other pages run change transactions under the
 * device parameter lock.
 */
#include "device/hard_panel.h"
#include "device/my_message.h"
#include "platform/ui_language.h"
#include "skin/image_root.h"
#include "skin/tip_box.h"

namespace
{
hard_panel* process_panel = nullptr;
} // namespace

hard_panel::hard_panel(device_link& deviceLink, device_link_listener& parent)
    : link(deviceLink), listener(parent)
{
    // First row starts at (3, 17); each next button 8 px right, second row 11 px lower.
    const int width = 262, height = 94;
    for (int i = 0; i < 6; ++i)
    {
        // Each mode's images come from its folder under mode\, named by mode_name; mode 1 uses
        // "mode\game\".
        const juce::String folder = juce::String("mode\\") + mode_name(i) + "\\";
        looks[(size_t)i].set_images(folder + "3.png", folder + "4.png", folder + "2.png", folder + "1.png");
        auto& button = modeButtons[(size_t)i];
        button = std::make_unique<juce::ToggleButton>();
        button->setClickingTogglesState(true);
        button->setLookAndFeel(&looks[(size_t)i]);
        // Three buttons per row: i % 3 picks the column and i / 3 the row, so i = 4 lands at (273,
        // 122).
        button->setBounds(3 + (i % 3) * (width + 8), 17 + (i / 3) * (height + 11), width, height);
        button->setTitle(platform::tr("模式: ", "Effect mode: ") + mode_title(i));
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    link.add_listener(this);
}

juce::String hard_panel::mode_title(int m)
{
    static const char* const names[6][2] = {{"预设", "Preset"},     {"游戏", "Game"}, {"直播", "Broadcast"},
                                            {"会议", "Conference"}, {"唱歌", "Sing"}, {"自定义", "Custom"}};
    // A mode out of range gives an empty title.
    return m >= 0 && m < 6 ? platform::tr(names[m][0], names[m][1]) : juce::String();
}

hard_panel::~hard_panel()
{
    // Listeners are removed first, so no device event or click reaches this panel during its
    // destruction.
    link.remove_listener(this);
    for (auto& button : modeButtons)
        button->removeListener(this);

    // Leave the device in hard mode.
    link.raw_record().hardMode = 1;
    link.send();

    for (auto& button : modeButtons)
    {
        // Each button drops its look-and-feel before it is deleted, here rather than during member
        // destruction.
        button->setLookAndFeel(nullptr);
        button.reset();
    }
}

void hard_panel::handleMessage(const juce::Message& message)
{
    link.handleMessage(message);
}

void hard_panel::post_to_window(int command)
{
    // Nothing is posted when the panel has no separate top-level window, that is, when its
    // top-level component is itself.
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
        window->postCommandMessage(command);
}

void hard_panel::device_event_happened(const device_event& event)
{
    switch (event.what)
    {
    case device_event::connecting:
        listener.on_device_connecting();
        break;
    case device_event::connected:
        listener.on_device_connected();
        break;
    case device_event::lost:
        // A lost device posts command 0 to the window; update information posts command 1.
        post_to_window(0);
        listener.on_device_lost();
        break;
    case device_event::new_para:
        post_command(listener, "hard_have_new_para");
        break;
    case device_event::new_connect:
        post_command(listener, "hard_have_new_connect");
        break;
    case device_event::battery:
        post_command(listener, "hard_have_battery_para", juce::String(event.level));
        break;
    case device_event::update_info:
        post_to_window(1);
        break;
    case device_event::timed_out:
        show_timeout_alert();
        break;
    case device_event::information:
    // These kinds need no action from the main page or the window.
    case device_event::library_problem:
    case device_event::edited:
        break;
    }
}

void hard_panel::show_timeout_alert()
{
    skin::show_tip(
        juce::MessageBoxIconType::InfoIcon,
        platform::tr(
            "HID两次通信超时，请将USB麦与电脑断开连接，然后再连接上（USB线拔插一下）",
            "HID communication timed out twice. Please unplug and re-plug the USB microphone to reconnect"));
}

void hard_panel::buttonClicked(juce::Button* button)
{
    // Only a button that was just switched on acts; a click that turns a button off does nothing
    // here.
    if (!button->getToggleState()) return;
    int m = 0;
    // A button that is not one of the six leaves m at 6, which choose_mode rejects.
    while (m < 6 && modeButtons[(size_t)m].get() != button)
        ++m;
    choose_mode(m);
}

void hard_panel::choose_mode(int m)
{
    // The buttons are updated only after a transaction has been sent.
    if (!link.choose_mode(m)) return;
    show_mode();
}

void hard_panel::show_mode()
{
    const int mode = record().mode;
    for (int i = 0; i < 6; ++i)
        modeButtons[(size_t)i]->setToggleState(i == mode, juce::dontSendNotification);
}

void hard_panel::paint(juce::Graphics& g)
{
    g.drawImageAt(skin::image("PANEL\\hd.jpg"), 0, 0);
}

hard_panel* the_hard_panel()
{
    return process_panel;
}
void set_the_hard_panel(hard_panel* panel)
{
    process_panel = panel;
}

bool change_ui_para(const std::function<void(ui_para&)>& edit)
{
    // The lock is taken before the pointer is read, so the whole transaction runs under the device
    // parameter lock.
    platform::scoped_critical_section lock(device_parameter_lock());
    if (process_panel == nullptr) return false;
    return process_panel->change_ui_para(edit);
}
