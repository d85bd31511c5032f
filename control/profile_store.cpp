/*
 * Holds the profiles and OBS rules of one XML file and keeps the file and memory in step. Each
 * change copies the lists, edits the copy and passes it to commit. commit writes the file first
 * and only then takes the copy and tells the listeners, so a failed write leaves memory as it was.
 * read_text fills local lists and assigns them only once the root parses; both the constructor and
 * import_file use it. If reading refused anything, the first commit copies the file aside before
 * replacing it.
 */
#include "control/profile_store.h"
#include "platform/data_folder.h"
#include "platform/file_replace.h"
#include "platform/utf8_text.h"
#include "platform/xml_input.h"
#include <algorithm>

namespace
{
// P in place of the profile of its name, else after the others; false when the list is full.
bool add_or_replace(std::vector<profile>& list, const profile& p)
{
    // Names match exactly, and a match is replaced in its own place, keeping the order. The cap
    // stops only new names: with 500 profiles, putting an existing name succeeds and a new one
    // returns false.
    auto same = std::find_if(list.begin(), list.end(), [&](const profile& q) { return q.name == p.name; });
    if (same != list.end())
        *same = p;
    else if (list.size() < (size_t)profile_store::max_profiles)
        list.push_back(p);
    else
        return false;
    return true;
}

juce::String too_many(const profile& p)
{
    return "more than " + juce::String(profile_store::max_profiles) + " profiles: \"" + p.name +
           "\" left out";
}
} // namespace

profile_store::profile_store(const juce::File& storeFile) : file(storeFile)
{
    if (!file.existsAsFile()) return;
    if (file.getSize() > max_file_bytes)
        readProblems.add(file.getFileName() + " is larger than " + juce::String(max_file_bytes >> 20) +
                         " MB and was not read");
    else
        read_text(platform::utf8_file_text(file), profiles, rules, readProblems);
    // Any problem, even a single element left out, marks the file to be copied aside before it is
    // first overwritten.
    keepUnread = !readProblems.isEmpty();
}

const juce::StringArray& obs_rule::output_events()
{
    static const juce::StringArray events{"streamStarted", "streamStopped", "recordStarted", "recordStopped"};
    return events;
}

juce::File profile_store::default_file()
{
    return platform::data_file("\\setting\\profiles.xml");
}

const profile* profile_store::find(const juce::String& name) const
{
    for (const auto& p : profiles)
        if (p.name == name) return &p;
    return nullptr;
}

juce::StringArray profile_store::names() const
{
    juce::StringArray list;
    for (const auto& p : profiles)
        list.add(p.name);
    return list;
}

juce::String profile_store::text_of(const std::vector<profile>& list, const std::vector<obs_rule>& obsRules)
{
    juce::XmlElement root("profiles");
    for (const auto& p : list)
        root.addChildElement(p.to_xml().release());
    for (const auto& r : obsRules)
    {
        // An empty event marks a scene rule, written with obs; otherwise it is an output rule,
        // written with event.
        auto* e = root.createNewChildElement(r.event.isEmpty() ? "scene" : "output");
        if (r.event.isEmpty())
            e->setAttribute("obs", r.scene);
        else
            e->setAttribute("event", r.event);
        e->setAttribute("profile", r.profile);
    }
    return root.toString();
}

bool profile_store::read_text(const juce::String& text, std::vector<profile>& list,
                              std::vector<obs_rule>& obsRules, juce::StringArray& problems)
{
    const auto root = platform::parse_xml(text);
    // On a parse failure or a wrong root, the lists passed in are left untouched.
    if (root == nullptr || !root->hasTagName("profiles"))
    {
        problems.add("the profiles file is damaged and was not read");
        return false;
    }
    std::vector<profile> read;
    std::vector<obs_rule> readRules;
    for (auto* e : root->getChildIterator())
    {
        if (e->isTextElement()) continue;
        if (e->hasTagName("scene") || e->hasTagName("output"))
        {
            obs_rule r{platform::valid_text(e->getStringAttribute("obs")),
                       platform::valid_text(e->getStringAttribute("profile")),
                       platform::valid_text(e->getStringAttribute("event"))};
            // A scene rule needs a scene of 1-256 characters and no event; an output rule needs no
            // obs attribute and one of the listed output events.
            const bool known = e->hasTagName("scene")
                                   ? r.scene.isNotEmpty() && r.scene.length() <= 256 && r.event.isEmpty()
                                   : r.scene.isEmpty() && obs_rule::output_events().contains(r.event);
            if (!known || !valid_profile_name(r.profile))
                problems.add("an OBS rule without a scene, an event or a profile was left out");
            else if (readRules.size() < (size_t)max_profiles)
                readRules.push_back(r);
            continue;
        }
        juce::String error;
        // Any other element goes to profile::from_xml, which refuses unknown tags, so a bad
        // element costs only itself.
        auto p = profile::from_xml(*e, error);
        if (p == nullptr)
        {
            problems.add(error + "; left out");
            continue;
        }
        if (!add_or_replace(read, *p)) problems.add(too_many(*p)); // a later one of a name holds
    }
    list = std::move(read);
    obsRules = std::move(readRules);
    return true;
}

int profile_store::import_file(const juce::File& from, juce::StringArray& problems)
{
    if (!from.existsAsFile() || from.getSize() > max_file_bytes)
    {
        problems.add(from.getFileName() + ": not a profiles file (missing or too large)");
        return 0;
    }
    std::vector<profile> read;
    std::vector<obs_rule> ignored;
    // Rules in the imported file are read and then dropped; only its profiles are taken.
    if (!read_text(platform::utf8_file_text(from), read, ignored, problems)) return 0;
    auto next = profiles;
    int taken = 0;
    for (const auto& p : read)
    {
        if (add_or_replace(next, p))
            ++taken;
        else
            problems.add(too_many(p));
    }
    // Profiles just like those kept change nothing, and are taken all the same.
    if (taken == 0 || (next != profiles && !commit(std::move(next), rules))) return 0;
    return taken;
}

bool profile_store::export_profile(const juce::String& name, const juce::File& to) const
{
    const auto* p = find(name);
    // A single profile with no rules, in the store's own form, so read_text and import_file accept
    // it.
    return p != nullptr && platform::replace_file(to, text_of({*p}, {}));
}

bool profile_store::commit(std::vector<profile> nextProfiles, std::vector<obs_rule> nextRules)
{
    if (nextProfiles == profiles && nextRules == rules) return false;
    if (!file.getParentDirectory().createDirectory()) return false;
    // Nothing the user wrote is lost to a file the panel could not read.
    if (keepUnread && file.existsAsFile())
    {
        if (!platform::replace_file_with_copy(unread_copy(), file)) return false;
        // Cleared once copied so that later saves do not overwrite the copy with the panel's own
        // file.
        keepUnread = false;
    }
    // Memory and listeners change only after the file has been replaced.
    if (!platform::replace_file(file, text_of(nextProfiles, nextRules))) return false;
    profiles = std::move(nextProfiles);
    rules = std::move(nextRules);
    listeners.call([](listener& l) { l.profiles_changed(); });
    return true;
}

bool profile_store::put(const profile& p)
{
    if (!valid_profile_name(p.name)) return false;
    auto next = profiles;
    // A full list refuses a new name here, before commit is reached.
    return add_or_replace(next, p) && commit(std::move(next), rules);
}

bool profile_store::remove(const juce::String& name)
{
    auto next = profiles;
    // A name that is not in the list leaves it unchanged, so commit returns false.
    next.erase(std::remove_if(next.begin(), next.end(), [&](const profile& q) { return q.name == name; }),
               next.end());
    return commit(std::move(next), rules);
}

bool profile_store::rename(const juce::String& from, const juce::String& to)
{
    // The new name must be free, so renaming a profile to its own name also fails, because find
    // finds it.
    if (!valid_profile_name(to) || find(to) != nullptr) return false;
    auto next = profiles;
    auto nextRules = rules;
    for (auto& p : next)
        if (p.name == from) p.name = to;
    // The rules follow the profile.
    for (auto& r : nextRules)
        if (r.profile == from) r.profile = to;
    return commit(std::move(next), std::move(nextRules));
}

bool profile_store::move(const juce::String& name, int step)
{
    auto next = profiles;
    auto at = std::find_if(next.begin(), next.end(), [&](const profile& q) { return q.name == name; });
    if (at == next.end()) return false;
    // Any step is accepted and swaps with the profile that many places away; the first profile
    // with step -1 gives -1 and returns false.
    const auto index = at - next.begin(), other = index + step;
    if (other < 0 || other >= (long)next.size()) return false;
    std::swap(next[(size_t)index], next[(size_t)other]);
    return commit(std::move(next), rules);
}

bool profile_store::set_obs_rules(const std::vector<obs_rule>& newRules)
{
    // The profiles pass through unchanged, so only a different rule list saves.
    return commit(profiles, newRules);
}
