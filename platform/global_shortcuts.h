#pragma once
#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <set>
#include <vector>

// Keys bound by the desktop itself, for sessions where no program sees the keyboard's events
// (Wayland): the GlobalShortcuts desktop portal. The desktop may assign other keys than those
// asked for, or none; the keys it bound are told. Bound again when the list changes or the
// portal comes back. Message thread only.
namespace platform
{
class global_shortcuts
{
  public:
    struct shortcut
    {
        juce::String id;
        juce::String description; // what the desktop shows for it; never empty
        int virtual_key = 0;      // the key asked for, as a Windows virtual-key code
        bool alt = false, ctrl = false, shift = false;
    };
    struct listener
    {
        virtual ~listener() = default;
        // The desktop's key for shortcut ID was pressed.
        virtual void shortcut_activated(const juce::String& id) = 0;
        // The shortcuts the desktop holds now; none while the portal is away.
        virtual void shortcuts_bound(const std::set<juce::String>& ids) = 0;
    };

    // Null where the portal is not to be used: outside a Wayland session unless PREFERRED, or
    // with no session bus (and on Windows, whose hook sees every key).
    static std::unique_ptr<global_shortcuts> create(listener& l, bool preferred);
    // Whether keys come only through the desktop here (a Wayland session).
    static bool only_way();

    virtual ~global_shortcuts() = default;
    // Binds these, in place of what was bound before.
    virtual void bind(const std::vector<shortcut>& shortcuts) = 0;
};

// The trigger a desktop portal reads for a key: "CTRL+ALT+KP_1"; empty for a key it cannot name.
juce::String portal_trigger(int virtualKey, bool alt, bool ctrl, bool shift);
} // namespace platform
