#pragma once
#include "platform/listener_list.h"
#include "platform/websocket_client.h"
#include <condition_variable>
#include <juce_events/juce_events.h>
#include <thread>

// What OBS's link is set to: set.ini's "obs" (0/1), "obsHost", "obsPort" and "obsPassword".
struct obs_settings
{
    bool on = false;
    juce::String host = "127.0.0.1";
    int port = 4455;
    juce::String password;

    static obs_settings read();
    void write() const;
    bool operator==(const obs_settings& o) const
    {
        return on == o.on && host == o.host && port == o.port && password == o.password;
    }
    bool operator!=(const obs_settings& o) const { return !(*this == o); }
};

// The link to OBS's WebSocket server (obs-websocket 5, RPC version 1): it connects, identifies
// itself with the password, and tells of the program scene changing and of streaming and
// recording starting and stopping (as obs_rule names them). It runs on a thread of its own ("obs-link"),
// connecting again after a pause that grows while OBS is away; a wrong password or a refusal is told once and
// not tried again until the settings change. Listeners hear on the message thread.
class obs_link
{
  public:
    struct listener
    {
        virtual ~listener() = default;
        virtual void obs_status_changed() {}
        virtual void obs_scenes_changed() {}
        virtual void obs_scene_switched(const juce::String& scene) { juce::ignoreUnused(scene); }
        virtual void obs_output_event(const juce::String& event) { juce::ignoreUnused(event); }
    };

    obs_link();
    ~obs_link();

    void add_listener(listener* l) { listeners.add(l); }
    void remove_listener(listener* l) { listeners.remove(l); }

    // New settings (or the same, to try again): the link ends and starts again with them, or
    // stays off. Message thread.
    void configure(const obs_settings& settings);
    obs_settings settings() const;

    // "off", "connecting", "connected", or why it is not: "wrong password", "not reachable",
    // "no answer", "not obs-websocket 5", "refused: REASON".
    juce::String status() const;
    // OBS's scenes in its order, and its program scene, while connected.
    juce::StringArray scenes() const;
    juce::String program_scene() const;

    // The authentication string for PASSWORD, SALT and CHALLENGE.
    static juce::String authentication(const juce::String& password, const juce::String& salt,
                                       const juce::String& challenge);

  private:
    class session;
    void run();
    void set_status(const juce::String& text);
    void post(std::function<void(listener&)> fn);

    listener_list<listener> listeners;                          // message thread
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // for what is posted
    platform::websocket_client client;
    mutable std::mutex lock; // guards all below
    std::condition_variable wake;
    obs_settings current;
    bool changed = true, quitting = false;
    juce::String statusText = "off";
    juce::StringArray sceneList;
    juce::String programScene;
    std::thread thread;
};
