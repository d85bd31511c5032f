#pragma once
#include <juce_core/juce_core.h>
#include <map>
#include <set>

// Hotkey codes: the Windows virtual-key code in bits 16-31, Alt 1, Ctrl 2, Shift 4; 0 = none.
namespace hotkey
{
constexpr int alt = 1, ctrl = 2, shift = 4;
constexpr int make(int virtualKey, bool altHeld, bool ctrlHeld, bool shiftHeld)
{
    return (int)((unsigned)virtualKey << 16) | (altHeld ? alt : 0) | (ctrlHeld ? ctrl : 0) |
           (shiftHeld ? shift : 0);
}
constexpr int keypad(int digit)
{
    return (0x60 + digit) << 16;
}

// The pad's label: "Alt+", "Ctrl+", "Shift+" in that order, then "Numpad%d" / "小键盘%d" for
// keypad 1-9 or the character of the virtual-key number.
juce::String pad_label(int code, bool english);
// The capture dialog's label for a framework key code and modifier flags (Shift 1, Ctrl 2,
// Alt 4): "Ctrl+", "Shift+", "ALt+", then "小键盘%d" for keypad 0-9 or the character, cut to
// 16 bits.
juce::String dialog_label(int keyCode, bool ctrlHeld, bool shiftHeld, bool altHeld);
// The code the dialog captures for the same press.
int dialog_code(int keyCode, bool ctrlHeld, bool shiftHeld, bool altHeld);

// The player's output level for a sound-board volume 0-1000, in hundredths of a decibel.
int player_level(int volume);
// The same with a pad's own volume, 0-100 %, on top.
int player_level(int volume, int padPercent);
} // namespace hotkey

// The hotkey table, code -> sound name, and its file "\setting\hotkey.xml". Beside the sounds,
// keys may run actions: a command line of the panel's own ("--mute 1 toggle", "--mode 3"), kept
// as <action key="CODE">COMMAND</action>, an element with one attribute, which readers that know
// only sounds pass over.
class hotkey_table
{
  public:
    hotkey_table() : map(101) {}

    void set_action(int code, const juce::String& command) { actions[code] = command; }
    void remove_action(int code) { actions.erase(code); }
    // The command of the action on CODE, empty when none.
    juce::String action_of(int code) const
    {
        const auto i = actions.find(code);
        return i == actions.end() ? juce::String() : i->second;
    }
    const std::map<int, juce::String>& all_actions() const { return actions; }

    // A pad's own volume, 0-100 % on top of the board's (100 unless set), kept as
    // <pad file="NAME IN BASE64">volume=N</pad>.
    int pad_volume(const juce::String& name) const
    {
        const auto i = padVolumes.find(name);
        return i == padVolumes.end() ? 100 : i->second;
    }
    void set_pad_volume(const juce::String& name, int percent);

    // A pad's play mode: restart (the default), or a press while its sound plays stops it; kept
    // as <mode file="NAME IN BASE64">toggle</mode>.
    bool pad_toggles(const juce::String& name) const { return togglePads.count(name) != 0; }
    void set_pad_toggles(const juce::String& name, bool on)
    {
        if (on)
            togglePads.insert(name);
        else
            togglePads.erase(name);
    }

    void set(int code, const juce::String& name) { map.set(code, name); }
    void remove(int code) { map.remove(code); }
    void clear()
    {
        map.clear();
        actions.clear();
        padVolumes.clear();
        togglePads.clear();
    }
    bool contains(int code) const { return map.contains(code); }
    juce::String name_of(int code) const { return map[code]; }
    int size() const { return map.size(); }
    // The first code in iteration order whose name is NAME, or 0.
    int first_code_of(const juce::String& name) const;

    // The exact file text: header, one element per entry in iteration order, "</hotkey>".
    juce::String file_text() const;
    // Adds every child of the root of TEXT; a later code replaces an earlier one. Text that is
    // not a document adds nothing.
    void add_from_text(const juce::String& text);

    static juce::File default_file();
    // Loads FILE into the table; a missing or broken file adds nothing.
    void load(const juce::File& file = default_file());
    // Replaces FILE atomically with the whole table, creating its folder; false on failure.
    bool save(const juce::File& file = default_file()) const;

    template <typename Visit> void for_each(Visit&& visit) const
    {
        for (juce::HashMap<int, juce::String>::Iterator i(map); i.next();)
            visit(i.getKey(), i.getValue());
    }

  private:
    juce::HashMap<int, juce::String> map;
    std::map<int, juce::String> actions;
    std::map<juce::String, int> padVolumes;
    std::set<juce::String> togglePads;
};
