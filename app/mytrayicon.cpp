/*
 * Implements the program's tray presence. It uses a StatusNotifierItem when the platform can
 * create one, and otherwise the framework's embedded icon, which tray_shown switches on and off.
 * Both kinds share one icon image, crossed in red while the watched control reports a muted
 * channel, and one tooltip made of the battery text plus a muted suffix. The menu is built by the
 * static tray_menu from static hooks (control, remote page, profile and OBS openers) so the
 * notifier can read it too. Every chosen item goes through the static menu_chosen, and right
 * clicks open the menu from a 50 ms timer.
 */
#include "app/mytrayicon.h"
#include "app/profile_prompts.h"
#include "app/version_report.h"
#include "platform/autostart.h"
#include "platform/diagnostics.h"
#include "platform/display.h"
#include "platform/program_folder.h"
#include "platform/program_settings.h"
#include "platform/ui_language.h"
#include "platform/window_hints.h"
#include "skin/tip_box.h"
#include <cstdio>

namespace
{
// Each call goes through the image cache. An invalid image means the file could not be loaded,
// which every caller here treats as having no icon.
juce::Image icon_image()
{
    return juce::ImageCache::getFromFile(platform::program_file("\\icon.png"));
}
} // namespace

bool mytrayicon::can_show(int waitMs)
{
    // Without an image there is nothing to show, whatever tray runs.
    if (!icon_image().isValid()) return false;
    // Either kind of tray may be the one a desktop starts late.
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax(0, waitMs);
    for (;;)
    {
        if (platform::status_notifier::host_available(0) || platform::notification_area_available(0))
            return true;
        if (juce::Time::getMillisecondCounter() >= until) return false;
        // Polls every 200 ms. For example, waitMs 1000 checks at 0, 200, … 1000 ms (six times)
        // before returning false.
        juce::Thread::sleep(200);
    }
}

mytrayicon::mytrayicon(juce::Component* ownerWindow)
    : owner(ownerWindow), notices(*this, [this] { show_window(); })
{
    // The framework puts the icon's window on the desktop at once; it comes back only when it is
    // the icon to show, sized first.
    removeFromDesktop();
    const auto icon = icon_image();
    if (icon.isValid()) // no icon file: no icon in the tray
    {
        // The notifier reports back through this object's listener methods. The application's
        // name, or a fixed fallback when no application instance exists, names the item.
        notifier = platform::status_notifier::create(
            *this, juce::JUCEApplicationBase::getInstance() != nullptr
                       ? juce::JUCEApplicationBase::getInstance()->getApplicationName()
                       : juce::String("rx40panel"));
        // Without a notifier, the embedded icon is shown at once instead of waiting for
        // tray_shown.
        if (notifier != nullptr)
            notifier->set_icon(shown_icon()); // the framework's icon waits for the tray's answer
        else
            show_embedded(true);
    }
    // The static control is read only here. A set_control made after construction does not make
    // this icon follow state, and the destructor removes the listener from this same saved
    // pointer.
    watchedControl = control;
    if (watchedControl != nullptr) watchedControl->add_listener(this);
    // Starts from the level-0 text, as if no wireless unit is connected.
    batteryTip = battery_notice::tooltip_for(0, false);
    show_tooltip(tooltip_now());
}

juce::String mytrayicon::tooltip_now() const
{
    return batteryTip + (showsMuted ? platform::tr(" - 已静音", " - muted") : juce::String());
}

void mytrayicon::show_embedded(bool on)
{
    // Returns when the icon is already in the wanted state, so repeated tray_shown calls with the
    // same answer do nothing.
    if (on == isOnDesktop()) return;
    if (!on)
    {
        // The image is cleared before the window leaves the desktop.
        setIconImage({}, {});
        removeFromDesktop();
        return;
    }
    const auto icon = shown_icon();
    // The tray sizes the icon from the window's hints when it docks, so they come first.
    setSize(24, 24);
    addToDesktop(0);
    platform::set_minimum_window_size(getWindowHandle(), 24, 24);
    setIconImage(icon, icon);
    // The embedded window's icon name carries the tooltip text, and show_tooltip keeps the two in
    // step.
    platform::set_window_icon_name(getWindowHandle(), getTooltip().toRawUTF8());
}

void mytrayicon::tray_shown(bool shown)
{
    diagnostics::log("tray item %s", shown ? "shown" : "not shown");
    // The embedded icon shows exactly when the StatusNotifierItem is not shown, so the two never
    // appear together.
    show_embedded(!shown);
}

void mytrayicon::tray_activated()
{
    show_window();
}

void mytrayicon::tray_context_menu()
{
    // Uses the same deferred opening as a right click on the embedded icon.
    startTimer(50);
}

void mytrayicon::tray_menu_chosen(int itemId)
{
    menu_chosen(itemId);
}

bool mytrayicon::tray_item_is_toggle(int itemId)
{
    // Items 4, 5, 6 and 12, and every profile id from first_profile up, carry check marks. All
    // other items are plain actions.
    return itemId == 4 || itemId == 5 || itemId == 6 || itemId == 12 || itemId >= first_profile;
}

void mytrayicon::state_changed()
{
    // Runs only as a listener, which is registered only when watchedControl is non-null.
    const auto state = watchedControl->state();
    // Only what the menu shows: a level dragged is not a reason to read it again.
    if (notifier != nullptr && (state.connected != menuConnected || state.profile != menuProfile))
    {
        menuConnected = state.connected;
        menuProfile = state.profile;
        notifier->menu_changed();
    }
    const bool muted = state.any_muted();
    // The tooltip and icon are rebuilt only when the muted flag flips.
    if (muted == showsMuted) return;
    showsMuted = muted;
    show_tooltip(tooltip_now());
    const auto icon = shown_icon();
    if (notifier != nullptr) notifier->set_icon(icon);
    // An icon off the desktop is not redrawn. show_embedded takes shown_icon again when it docks.
    if (isOnDesktop()) setIconImage(icon, icon);
}

juce::Image mytrayicon::shown_icon() const
{
    auto icon = icon_image();
    if (!showsMuted || !icon.isValid()) return icon;
    // A muted channel: a red stroke across the microphone, seen at every size.
    icon = icon.createCopy();
    juce::Graphics g(icon);
    // For a 24-pixel icon, the inset is 2.88 pixels per side and the stroke is max(2, 24/9 ≈ 2.67)
    // pixels wide, running from bottom left to top right.
    const auto area = icon.getBounds().toFloat().reduced((float)icon.getWidth() * 0.12f);
    g.setColour(juce::Colour(0xffe53935));
    g.drawLine({area.getBottomLeft(), area.getTopRight()}, juce::jmax(2.0f, (float)icon.getWidth() / 9.0f));
    return icon;
}

void mytrayicon::lists_changed()
{
    if (notifier != nullptr) notifier->menu_changed();
}

void mytrayicon::show_tooltip(const juce::String& text)
{
    // A 300-character text keeps its first 255 characters. An unchanged text returns before the
    // icon, the window name or the notifier is touched.
    const auto shown = text.substring(0, 255);
    if (shown == getTooltip()) return;
    setIconTooltip(shown);
    setTooltip(shown);
    if (isOnDesktop()) platform::set_window_icon_name(getWindowHandle(), shown.toRawUTF8());
    if (notifier != nullptr) notifier->set_tooltip(shown);
}

void mytrayicon::show_battery(int level)
{
    const bool english = platform::ui_is_english();
    // update returns both the new tooltip text and whether to warn. The low-battery notice follows
    // only when it asks to.
    const auto s = battery.update(level, english);
    batteryTip = s.tooltip;
    show_tooltip(tooltip_now());
    if (!s.warn) return;
    const auto text = battery_notice::low_text(english);
    // The notice's title is the level-0 tooltip text, the same text the icon starts with.
    notify(battery_notice::tooltip_for(0, english), text);
}

void mytrayicon::notify(const juce::String& title, const juce::String& text)
{
    diagnostics::log("tray notification: %s", text.toRawUTF8());
    notices.show(title, text);
}

mytrayicon::~mytrayicon()
{
    // The timer stops first so that a pending right click cannot open the menu during destruction.
    stopTimer();
    if (watchedControl != nullptr) watchedControl->remove_listener(this);
    notifier.reset();
}

void mytrayicon::mouseEnter(const juce::MouseEvent&)
{
    // The tooltip window exists only while the mouse is over the icon, and shows a tip after 500
    // ms.
    if (tooltipWindow == nullptr) tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, 500);
}

void mytrayicon::mouseExit(const juce::MouseEvent&)
{
    tooltipWindow.reset();
}

void mytrayicon::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // The menu opens from a timer, not inside the tray click.
        startTimer(50);
    }
    else if (e.mods.isLeftButtonDown())
        show_window();
}

void mytrayicon::show_window()
{
    // Without an owner nothing happens. A hidden window is shown, a window that is visible yet not
    // showing is brought to the front, and a showing window is left as it is.
    if (owner == nullptr) return;
    if (!owner->isVisible())
        owner->setVisible(true);
    else if (!owner->isShowing())
        owner->toFront(true);
}

juce::PopupMenu mytrayicon::tray_menu()
{
    using platform::tr;
    juce::PopupMenu menu;
    // The profiles submenu is disabled until a control is set.
    menu.addSubMenu(tr("配置方案", "Profiles"), profiles_menu(), control != nullptr);
    menu.addItem(1, tr("导出版本信息", "Export Version Info"));
    menu.addItem(2, tr("关于面板", "About Panel"));
    // The check mark is read from the autostart entry each time the menu is built.
    menu.addItem(4, tr("开机自动启动", "Start with the system"), true, platform::autostart_on());
    menu.addItem(12, tr("静音提示音", "Sound on mute"), true, platform::read_sset("muteCue", 0) == 1);
    juce::PopupMenu remote;
    // Copy and open need the page running, so both follow this flag.
    const bool on = remotePage != nullptr && remotePage->on();
    remote.addItem(5, tr("开启", "On"), remotePage != nullptr, on);
    remote.addItem(6, tr("允许局域网访问（凭令牌）", "Allow network access (with the token)"),
                   remotePage != nullptr, remotePage != nullptr && remotePage->network());
    remote.addItem(7, tr("复制页面地址", "Copy the page's address"), on);
    remote.addItem(8, tr("在浏览器中打开", "Open in the browser"), on);
    menu.addSubMenu(tr("远程控制页面", "Remote page"), remote);
    menu.addItem(3, tr("退出面板", "Exit Panel"));
    return menu;
}

juce::PopupMenu mytrayicon::profiles_menu()
{
    using platform::tr;
    juce::PopupMenu menu;
    if (control == nullptr) return menu;
    const auto names = control->lists().profiles;
    const auto current = control->state().profile;
    for (int i = 0; i < names.size(); ++i)
        menu.addItem(first_profile + i, names[i], true, names[i] == current);
    if (!names.isEmpty()) menu.addSeparator();
    // Saving is only offered while a device is connected.
    menu.addItem(9, tr("保存当前设置为...", "Save current settings as..."), control->state().connected);
    menu.addItem(10, tr("管理...", "Manage..."), openProfiles != nullptr);
    menu.addItem(11, "OBS...", openObs != nullptr);
    return menu;
}

void mytrayicon::profile_chosen(int item)
{
    using platform::tr;
    if (item == 10)
    {
        if (openProfiles != nullptr) openProfiles();
        return;
    }
    if (item == 9)
    {
        // The callback uses the static control and checks it and the connection again, since
        // either may change while the name is typed.
        profile_prompts::ask_name(
            [](const juce::String& name)
            {
                if (control == nullptr) return;
                if (!control->state().connected)
                    skin::show_tip_async(juce::MessageBoxIconType::WarningIcon,
                                         tr("没有连接设备。", "No device is connected."));
                else if (!control->save_profile(name))
                    skin::show_tip_async(juce::MessageBoxIconType::WarningIcon,
                                         tr("无法保存配置方案。", "The profile could not be saved."));
            });
        return;
    }
    // juce::StringArray gives an empty string for an index out of range, and the isNotEmpty test
    // below turns that into no action.
    const auto names = control->lists().profiles;
    const auto name = names[item - first_profile];
    juce::String missingPreset;
    // A warning appears only when the profile applied and reported a preset it could not find.
    if (name.isNotEmpty() && control->apply_profile(name, missingPreset) && missingPreset.isNotEmpty())
        skin::show_tip_async(juce::MessageBoxIconType::WarningIcon,
                             profile_prompts::missing_preset_text(name, missingPreset));
}

void mytrayicon::timerCallback()
{
    // One-shot: stopping at once makes each click open a single menu.
    stopTimer();
    // SafePointer lets the callback skip the choice when the icon was deleted while the menu was
    // open.
    juce::Component::SafePointer<mytrayicon> self(this);
    tray_menu().showMenuAsync(juce::PopupMenu::Options(),
                              [self](int item)
                              {
                                  if (self != nullptr) menu_chosen(item);
                              });
}

void mytrayicon::menu_chosen(int item)
{
    // Items are tested in this order. Items 11, 5–8 and 9, 10 or profile ids act only when their
    // hook, remote page or control is set; otherwise they fall through and do nothing.
    if (item == 3)
    {
        // The quit goes through the application's normal quit request rather than ending the
        // process here.
        if (auto* app = juce::JUCEApplicationBase::getInstance()) app->systemRequestedQuit();
    }
    else if (item == 2)
    {
        skin::without_native_alerts(
            []
            {
                juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::InfoIcon,
                                                  platform::tr("关于", "About"),
                                                  about_text(platform::ui_is_english()));
            });
    }
    else if (item == 1)
        export_version_report();
    else if (item == 11 && openObs != nullptr)
        openObs();
    else if (item == 12)
        platform::write_sset("muteCue", platform::read_sset("muteCue", 0) == 1 ? "0" : "1");
    else if (item >= 5 && item <= 8 && remotePage != nullptr)
        remote_page_chosen(item);
    else if ((item == 9 || item == 10 || item >= first_profile) && control != nullptr)
        profile_chosen(item);
    else if (item == 4)
    {
        // The new state is the inverse of what the autostart entry says now, not of the menu's
        // check mark.
        const bool on = !platform::autostart_on();
        const auto program = platform::program_executable();
        diagnostics::log("start with the system: %s", on ? "on" : "off");
        // On failure, the warning names the autostart location from platform::autostart_place.
        if (!platform::set_autostart(on, program))
            skin::show_tip_async(
                juce::MessageBoxIconType::WarningIcon,
                platform::tr("无法更改开机自动启动：", "Could not change starting with the system: ") +
                    platform::autostart_place());
    }
}

void mytrayicon::remote_page_chosen(int item)
{
    using platform::tr;
    juce::String error;
    // Items 5 and 6 flip their setting and may fail with a message in error. Items 7 and 8 change
    // nothing and count as done.
    const bool done = item == 5   ? remotePage->set_on(!remotePage->on(), error)
                      : item == 6 ? remotePage->set_network(!remotePage->network(), error)
                                  : true;
    if (!done)
    {
        skin::show_tip_async(juce::MessageBoxIconType::WarningIcon, remote_page::failure_text(error));
        return;
    }
    // The address is read after any change. A toggle logs it only when the page ends up on, and
    // for item 6 only when network access is also on.
    const auto address = remotePage->address();
    if (item == 7)
    {
        juce::SystemClipboard::copyTextToClipboard(address);
        skin::show_tip_async(juce::MessageBoxIconType::InfoIcon,
                             tr("地址已复制：\n", "The address is copied:\n") + address);
    }
    else if (item == 8)
        juce::URL(address).launchInDefaultBrowser();
    else if (remotePage->on() && (item == 5 || remotePage->network()))
        diagnostics::log("remote page at %s", address.toRawUTF8());
}
