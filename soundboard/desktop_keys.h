#pragma once
#include "platform/global_shortcuts.h"
#include "soundboard/hotkey_table.h"
#include <functional>
#include <optional>

// The hotkeys bound by the desktop where it alone sees the keyboard (Wayland), or where set.ini
// asks for it ([sset] desktopShortcuts=1): each pad's and action's key offered to the desktop
// with what it does ("播放 airhorn", "静音开关: 麦克风"), bound again when the table changes. A key
// the desktop holds comes from it alone, never also from the keyboard hook.
class desktop_keys : private platform::global_shortcuts::listener
{
  public:
    // PRESSED gets the hotkey code of a key the desktop reports, on the message thread.
    explicit desktop_keys(std::function<void(int code)> pressed);
    ~desktop_keys() override;
    // Offers the table's keys in place of those offered before.
    void update(const hotkey_table& table);
    // Whether the desktop holds the key of CODE now.
    bool holds(int code) const { return bound.count(code) != 0; }
    // The shortcut id of CODE, and back (0 for an id of another kind).
    static juce::String id_of(int code);
    static int code_of(const juce::String& id);

  private:
    void shortcut_activated(const juce::String& id) override;
    void shortcuts_bound(const std::set<juce::String>& ids) override;

    std::function<void(int)> pressed;
    std::unique_ptr<platform::global_shortcuts> shortcuts;
    std::set<int> bound;
    std::optional<juce::StringArray> offered;
};
