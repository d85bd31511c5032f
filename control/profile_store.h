#pragma once
#include "control/profile.h"
#include "platform/listener_list.h"
#include <vector>

// What in OBS switches to a profile: a scene ("*" stands for any other scene) or, with no
// scene, an output event ("streamStarted", "streamStopped", "recordStarted", "recordStopped").
struct obs_rule
{
    juce::String scene, profile;
    juce::String event = {};
    bool operator==(const obs_rule& o) const
    {
        return scene == o.scene && profile == o.profile && event == o.event;
    }
    static const juce::StringArray& output_events();
};

// The profiles in their order and the OBS rules, kept in "setting\profiles.xml" of the data
// folder: <profiles>, a <profile name="..."> element each and the OBS rules beside them, as
// <scene obs="..." profile="..."/> and <output event="..." profile="..."/>. Every change is saved at once,
// the file replaced whole.
class profile_store
{
  public:
    struct listener
    {
        virtual ~listener() = default;
        virtual void profiles_changed() = 0;
    };
    static constexpr int max_profiles = 500;
    static constexpr int max_file_bytes = 4 << 20;

    // Reads FILE (the data folder's by default); what was refused is in problems().
    explicit profile_store(const juce::File& file = default_file());
    static juce::File default_file();

    void add_listener(listener* l) { listeners.add(l); }
    void remove_listener(listener* l) { listeners.remove(l); }

    const std::vector<profile>& all() const { return profiles; }
    const std::vector<obs_rule>& obs_rules() const { return rules; }
    const profile* find(const juce::String& name) const;
    juce::StringArray names() const;
    // What reading the file refused, a line each, for the user; empty when all was taken. The
    // file as it was is kept beside it as unread_copy() before it is first replaced.
    const juce::StringArray& problems() const { return readProblems; }
    juce::File unread_copy() const { return file.getSiblingFile(file.getFileName() + ".unread"); }

    // Each saves the file and tells the listeners; false when nothing changed or the file could
    // not be written (then nothing changed either).
    // P added at the end, or in place of the one with its name.
    bool put(const profile& p);
    bool remove(const juce::String& name);
    bool rename(const juce::String& from, const juce::String& to);
    // One place up (-1) or down (+1).
    bool move(const juce::String& name, int step);
    bool set_obs_rules(const std::vector<obs_rule>& newRules);
    // The profiles of a file written by export_profile (or a whole profiles file) added, each in
    // place of one of its name; the count taken, the rest told in PROBLEMS. The file is read as
    // the profiles file is.
    int import_file(const juce::File& from, juce::StringArray& problems);
    // Profile NAME alone in a file of the profiles file's form.
    bool export_profile(const juce::String& name, const juce::File& to) const;
    // Everything at once (an import).
    bool replace_all(std::vector<profile> newProfiles, std::vector<obs_rule> newRules)
    {
        return commit(std::move(newProfiles), std::move(newRules));
    }

    // The file's text for PROFILES and RULES, and the reading of one. Refused whole (false, the
    // reason in PROBLEMS) when the text is damaged, hostile or too large; a bad element is left
    // out with a line in PROBLEMS.
    static juce::String text_of(const std::vector<profile>& profiles, const std::vector<obs_rule>& rules);
    static bool read_text(const juce::String& text, std::vector<profile>& profiles,
                          std::vector<obs_rule>& rules, juce::StringArray& problems);

  private:
    bool commit(std::vector<profile> nextProfiles, std::vector<obs_rule> nextRules);

    juce::File file;
    std::vector<profile> profiles;
    std::vector<obs_rule> rules;
    juce::StringArray readProblems;
    bool keepUnread = false; // what was not read is copied aside before the file is first replaced
    listener_list<listener> listeners;
};
