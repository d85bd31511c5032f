#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The program's item in the trays of today's Linux desktops (KDE, GNOME with the AppIndicator
// extension, Xfce, Cinnamon, MATE, LXQt, the Wayland bars): a StatusNotifierItem on the session
// bus, its menu read by the tray over dbusmenu. A tray that starts later gets the item; one that
// goes away is told to the listener, so the older kind of icon can take over. Message thread only.
namespace platform
{
class status_notifier
{
  public:
    struct listener
    {
        virtual ~listener() = default;
        // A left click on the item.
        virtual void tray_activated() = 0;
        // The tray asks the program to show its own menu (a tray without dbusmenu).
        virtual void tray_context_menu() = 0;
        // An item of the menu chosen: its PopupMenu item id.
        virtual void tray_menu_chosen(int itemId) = 0;
        // The menu as it is now; asked before a tray shows it and after menu_changed.
        virtual juce::PopupMenu current_menu() = 0;
        // Whether the item is an on/off choice, shown with its check box when off too.
        virtual bool tray_item_is_toggle(int itemId) = 0;
        // A tray shows the item now (true), or none does any more (false).
        virtual void tray_shown(bool shown) = 0;
    };

    // Null where the system has no such trays or no session bus.
    static std::unique_ptr<status_notifier> create(listener& l, const juce::String& title);
    // Whether a tray that shows such items runs, waiting up to WAIT_MS for one to start.
    static bool host_available(int waitMs);

    virtual ~status_notifier() = default;
    virtual bool shown() const = 0;
    // The icon, drawn at the sizes trays ask for.
    virtual void set_icon(const juce::Image& icon) = 0;
    virtual void set_tooltip(const juce::String& text) = 0;
    // The menu may differ: it is read again, and the tray told only what changed.
    virtual void menu_changed() = 0;
};
} // namespace platform
