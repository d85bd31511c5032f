#pragma once
#include "app/battery_notice.h"
#include "control/panel_control.h"
#include "control/remote_page.h"
#include "platform/status_notifier.h"
#include "platform/tray_notification.h"
#include <juce_gui_extra/juce_gui_extra.h>

// The program in the notification area: a left click shows the hidden window, a right click
// offers the version report, the about box, starting with the system and exit.
// Its tooltip also shows a wireless unit's battery (the framework's own tooltip where the system
// tray has none). Where the desktop's tray takes StatusNotifierItems, the icon is one of those;
// the framework's icon only where no such tray runs, never both.
class mytrayicon : public juce::SystemTrayIconComponent,
                   public juce::SettableTooltipClient,
                   private juce::Timer,
                   private platform::status_notifier::listener,
                   private panel_control::listener
{
  public:
    explicit mytrayicon(juce::Component* ownerWindow);
    ~mytrayicon() override;

    void mouseDown(const juce::MouseEvent& e) override;
    // The tooltip's window watches the mouse from a timer: only while the mouse is over the icon.
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    // 1 version report, 2 about box, 3 exit, 4 start with the system on or off, 12 the mute cue
    // on or off; the remote page: 5 on or off, 6 network access on or off, 7 copy its address,
    // 8 open it; profiles: 9 save the settings as..., 10 manage, 11 OBS, first_profile + N apply
    // the Nth; anything else nothing.
    static void menu_chosen(int item);
    static constexpr int first_profile = 1000;
    // The remote page the menu switches; null: its items are disabled.
    static void set_remote_page(remote_page* page) { remotePage = page; }
    // The control the profiles' items go through; null: they are disabled.
    static void set_control(panel_control* c) { control = c; }
    // What "Manage..." opens.
    static void set_profiles_manager(std::function<void()> open) { openProfiles = std::move(open); }
    // What "OBS..." opens.
    static void set_obs_manager(std::function<void()> open) { openObs = std::move(open); }
    // Its check mark read from the login entry as it is now.
    static juce::PopupMenu tray_menu();
    // True when an icon would be seen in the tray (its image is there and a tray runs), waiting
    // up to waitMs for a tray to start.
    static bool can_show(int waitMs);
    // A wireless unit's battery level 1-6, 0 when none is connected.
    void show_battery(int level);
    // A notice from the tray, whose action shows the window.
    void notify(const juce::String& title, const juce::String& text);

  private:
    // The item in a StatusNotifierItem tray.
    void tray_activated() override;
    void tray_context_menu() override;
    void tray_menu_chosen(int itemId) override;
    juce::PopupMenu current_menu() override { return tray_menu(); }
    bool tray_item_is_toggle(int itemId) override;
    void tray_shown(bool shown) override;
    // The menu's check marks and profiles follow the panel.
    void state_changed() override;
    void lists_changed() override;
    // The framework's icon in an XEmbed tray, on or off.
    void show_embedded(bool on);
    void show_window();
    // The icon as it shows now: crossed out while a channel is muted.
    juce::Image shown_icon() const;
    // The battery's tooltip, and "muted" while a channel is.
    juce::String tooltip_now() const;
    juce::String batteryTip;
    bool showsMuted = false;
    bool menuConnected = false;
    juce::String menuProfile;

    static void remote_page_chosen(int item);
    static void profile_chosen(int item);
    static juce::PopupMenu profiles_menu();
    inline static remote_page* remotePage = nullptr;
    inline static panel_control* control = nullptr;
    inline static std::function<void()> openProfiles;
    inline static std::function<void()> openObs;
    void timerCallback() override;
    void show_tooltip(const juce::String& text);

    juce::Component* owner;
    battery_notice battery;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<platform::status_notifier> notifier;
    platform::tray_notifier notices;
    panel_control* watchedControl = nullptr;
};
