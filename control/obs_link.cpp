/*
 * Keeps a websocket connection to an obs-websocket 5 server on a thread of its own. It identifies
 * (with the salted challenge hash when asked), subscribes to scene and output events, and mirrors
 * the scene list and program scene into fields shared under one mutex. run loops until
 * destruction: it waits for a pause or a settings change, runs one connection with a fresh
 * session, then sets a status and chooses between retrying with backoff and waiting for new
 * settings. Listeners hear of changes on the message thread through post.
 */
#include "control/obs_link.h"
#include "platform/json_input.h"
#include "platform/program_settings.h"
#include "platform/utf8_text.h"
#include <algorithm>
#include <openssl/sha.h>

namespace
{
// Message kinds (op codes) of RPC version 1.
enum op
{
    op_hello = 0,
    op_identify = 1,
    op_identified = 2,
    op_event = 5,
    op_request = 6,
    op_request_response = 7
};
// Bit flags for the identify message's eventSubscriptions: only scene and output events are asked
// for.
constexpr int scenes_events = 1 << 2, outputs_events = 1 << 6;
constexpr int authentication_failed = 4009;
// How long a server may take, after the socket opens, to complete identification.
constexpr int answer_time_ms = 5000;
// Ceiling of the retry pause while the server stays unreachable.
constexpr int longest_pause_ms = 30000;
// Scene names beyond this many are not kept.
constexpr int most_scenes = 1000;

juce::String base64_sha256(const juce::String& text)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating NUL, hence the minus one: only the text's bytes are
    // hashed.
    SHA256((const unsigned char*)utf8.getAddress(), utf8.sizeInBytes() - 1, digest);
    return juce::Base64::toBase64(digest, sizeof digest);
}

std::string message(int code, juce::DynamicObject::Ptr data)
{
    auto* m = new juce::DynamicObject;
    m->setProperty("op", code);
    m->setProperty("d", juce::var(data.get()));
    // The true asks for compact JSON on one line.
    return juce::JSON::toString(juce::var(m), true).toStdString();
}

juce::String output_event(const juce::String& type, const juce::String& state)
{
    // Any type but StreamStateChanged is taken as recording. A started stream gives streamStarted
    // and a stopped recording gives recordStopped; any other state gives empty, which the caller
    // ignores.
    const juce::String what = type == "StreamStateChanged" ? "stream" : "record";
    if (state == "OBS_WEBSOCKET_OUTPUT_STARTED") return what + "Started";
    if (state == "OBS_WEBSOCKET_OUTPUT_STOPPED") return what + "Stopped";
    return {};
}
} // namespace

obs_settings obs_settings::read()
{
    obs_settings s;
    s.on = platform::read_sset("obs", 0) == 1;
    const auto host = platform::read_sset_text("obsHost").trim();
    // A blank host or a port outside 1 to 65535 keeps the default from obs_settings.
    if (host.isNotEmpty()) s.host = host;
    const int port = platform::read_sset("obsPort", 4455);
    if (port > 0 && port <= 65535) s.port = port;
    s.password = platform::read_sset_text("obsPassword");
    return s;
}

void obs_settings::write() const
{
    platform::write_sset("obs", on ? "1" : "0");
    platform::write_sset("obsHost", host);
    platform::write_sset("obsPort", juce::String(port));
    // Quoted, so blanks at either end and quotes in it come back as they are.
    platform::write_sset("obsPassword", "\"" + password + "\"");
}

juce::String obs_link::authentication(const juce::String& password, const juce::String& salt,
                                      const juce::String& challenge)
{
    // Hashes twice: base64 of SHA-256 of password plus salt, then base64 of SHA-256 of that text
    // plus the challenge.
    return base64_sha256(base64_sha256(password + salt) + challenge);
}

// One connection's conversation, on the link's thread.
class obs_link::session : public platform::websocket_client::handler
{
  public:
    session(obs_link& l, const obs_settings& s) : link(l), settings(s) {}

    bool identified = false, refused = false;
    juce::String failure; // why the server was left, when it was

    void opened() override
    {
        // A server that says nothing is not the one we want.
        link.client.after(answer_time_ms,
                          [this]
                          {
                              // Once identified, the timer does nothing; otherwise the failure
                              // text is set before stopping, so run can report it.
                              if (identified) return;
                              failure = "no answer";
                              link.client.stop();
                          });
    }

    void received(const std::string& text) override
    {
        const auto m = platform::parse_json(text);
        const auto d = m["d"];
        // A text that is not an object with an object d is ignored, and the connection stays.
        if (!m.isObject() || !d.isObject()) return;
        switch ((int)m["op"])
        {
        case op_hello:
            answer_hello(d);
            break;
        case op_identified:
            identified = true;
            link.set_status("connected");
            ask_scenes();
            break;
        case op_event:
            take_event(d["eventType"].toString(), d["eventData"]);
            break;
        case op_request_response:
            // Only a successful answer to the scene list request is used; a failed one leaves the
            // last list in place.
            if (d["requestType"].toString() == "GetSceneList" && (bool)d["requestStatus"]["result"])
                take_scenes(d["responseData"]);
            break;
        default:
            break;
        }
    }

  private:
    void answer_hello(const juce::var& d)
    {
        // A hello without rpcVersion 1 or above marks the session refused, so run waits for new
        // settings instead of retrying.
        if (!d.hasProperty("rpcVersion") || (int)d["rpcVersion"] < 1)
        {
            failure = "not obs-websocket 5";
            refused = true;
            link.client.stop();
            return;
        }
        juce::DynamicObject::Ptr id = new juce::DynamicObject;
        id->setProperty("rpcVersion", 1);
        id->setProperty("eventSubscriptions", scenes_events | outputs_events);
        const auto auth = d["authentication"];
        // The password hash is sent only when the server asks for authentication.
        if (auth.isObject())
            id->setProperty("authentication", authentication(settings.password, auth["salt"].toString(),
                                                             auth["challenge"].toString()));
        link.client.send(message(op_identify, id));
    }

    void ask_scenes()
    {
        juce::DynamicObject::Ptr r = new juce::DynamicObject;
        r->setProperty("requestType", "GetSceneList");
        r->setProperty("requestId", "scenes");
        link.client.send(message(op_request, r));
    }

    void take_event(const juce::String& type, const juce::var& data)
    {
        if (type == "CurrentProgramSceneChanged")
        {
            const auto scene = data["sceneName"].toString();
            {
                // Written under the lock because other threads read it through program_scene.
                std::lock_guard<std::mutex> g(link.lock);
                link.programScene = scene;
            }
            // The scene is captured by value because the call runs later, on the message thread.
            link.post([scene](listener& l) { l.obs_scene_switched(scene); });
        }
        else if (type == "SceneListChanged" || type == "SceneCreated" || type == "SceneRemoved" ||
                 type == "SceneNameChanged" || type == "CurrentSceneCollectionChanged")
            ask_scenes();
        else if (type == "StreamStateChanged" || type == "RecordStateChanged")
        {
            const auto what = output_event(type, data["outputState"].toString());
            if (what.isNotEmpty()) link.post([what](listener& l) { l.obs_output_event(what); });
        }
    }

    void take_scenes(const juce::var& data)
    {
        juce::StringArray names;
        // Entries whose sceneName is not a string are skipped, and at most most_scenes names are
        // kept.
        if (const auto* scenes = data["scenes"].getArray())
            for (const auto& s : *scenes)
                if (names.size() < most_scenes && s["sceneName"].isString())
                    names.add(s["sceneName"].toString());
        // Listed from the bottom of OBS's scene list up: shown as OBS shows them.
        std::reverse(names.begin(), names.end());
        {
            std::lock_guard<std::mutex> g(link.lock);
            link.sceneList = names;
            link.programScene = data["currentProgramSceneName"].toString();
        }
        link.post([](listener& l) { l.obs_scenes_changed(); });
    }

    obs_link& link;
    obs_settings settings;
};

obs_link::obs_link()
{
    // The thread starts at once and reads whatever settings current holds first.
    thread = std::thread([this] { run(); });
}

obs_link::~obs_link()
{
    {
        std::lock_guard<std::mutex> g(lock);
        // Set under the lock so run's wait sees it. The client is then stopped to end a connection
        // in progress, and the thread is joined before alive is cleared.
        quitting = true;
    }
    wake.notify_all();
    client.stop();
    thread.join();
    *alive = false;
}

void obs_link::configure(const obs_settings& settings)
{
    {
        std::lock_guard<std::mutex> g(lock);
        current = settings; // the same again is tried again: OBS's password may have changed
        changed = true;
    }
    wake.notify_all();
    // Stopping the client ends a running connection, so run takes up the new settings at once.
    client.stop();
}

obs_settings obs_link::settings() const
{
    std::lock_guard<std::mutex> g(lock);
    return current;
}

juce::String obs_link::status() const
{
    std::lock_guard<std::mutex> g(lock);
    return statusText;
}

juce::StringArray obs_link::scenes() const
{
    std::lock_guard<std::mutex> g(lock);
    return sceneList;
}

juce::String obs_link::program_scene() const
{
    std::lock_guard<std::mutex> g(lock);
    return programScene;
}

void obs_link::post(std::function<void(listener&)> fn)
{
    juce::MessageManager::callAsync(
        [weak = std::weak_ptr<bool>(alive), this, fn = std::move(fn)]
        {
            // A call posted before destruction but run after it is dropped: alive is false then,
            // or already freed, which the weak pointer detects.
            if (auto a = weak.lock(); a && *a) listeners.call(fn);
        });
}

void obs_link::set_status(const juce::String& text)
{
    {
        std::lock_guard<std::mutex> g(lock);
        // Only a new status is posted. Leaving connected clears the scene data, so listeners are
        // told of the empty list along with the status.
        if (statusText == text) return;
        statusText = text;
        if (text != "connected")
        {
            sceneList.clear();
            programScene.clear();
        }
    }
    post(
        [](listener& l)
        {
            l.obs_status_changed();
            l.obs_scenes_changed();
        });
}

void obs_link::run()
{
    juce::Thread::setCurrentThreadName("obs-link");
    // Retry pause in ms: 0 at first and after new settings. After a failed connection it doubles
    // within 1000 to 30000 (1000, 2000, 4000 … 30000); after one that identified, it is 1000.
    int pause = 0;
    bool waitForChange = false; // after a refusal, until the settings change
    while (true)
    {
        obs_settings s;
        bool fresh;
        {
            std::unique_lock<std::mutex> g(lock);
            // After a refusal only a change or quitting ends the wait; otherwise the pause does,
            // or a change sooner.
            if (waitForChange)
                wake.wait(g, [this] { return quitting || changed; });
            else
                wake.wait_for(g, std::chrono::milliseconds(pause), [this] { return quitting || changed; });
            if (quitting) return;
            fresh = changed;
            // New settings reset the backoff.
            if (fresh) pause = 0;
            waitForChange = changed = false;
            s = current;
            client.reset(); // under the lock: a configure() from now on stops this connection
        }
        if (!s.on)
        {
            set_status("off");
            waitForChange = true;
            continue;
        }
        // Connecting is shown for new settings or after a working connection; during repeated
        // failures the last failure stays shown.
        if (fresh || status() == "connected") set_status("connecting");
        session talk(*this, s);
        // Blocks for the whole connection; ended tells whether it opened, and the close code and
        // reason.
        const auto ended = client.run(s.host.toStdString(), s.port, talk);
        {
            std::lock_guard<std::mutex> g(lock);
            if (quitting) return;
            // A stop from configure loops back with no status and no pause: changed is still set,
            // so the next wait returns at once with fresh true.
            if (changed) continue; // stopped for new settings
        }
        // A wrong password waits for new settings instead of retrying.
        if (ended.code == authentication_failed)
        {
            set_status("wrong password");
            waitForChange = true;
            continue;
        }
        if (talk.refused)
        {
            set_status(talk.failure);
            waitForChange = true;
            continue;
        }
        // A failure text from the session, such as no answer, takes precedence over the close
        // code.
        if (talk.failure.isNotEmpty())
            set_status(talk.failure);
        else if (ended.code >= 4000)
        {
            // A close code of 4000 or above is taken as a refusal. Its reason is made valid text,
            // cut to 200 characters and shown, and the loop waits for new settings.
            set_status("refused: " +
                       platform::valid_text(juce::String::fromUTF8(ended.reason.c_str())).substring(0, 200));
            waitForChange = true;
            continue;
        }
        else if (!ended.opened)
            set_status("not reachable");
        else
            set_status("connection lost");
        // Soon after a connection that worked; longer and longer while OBS stays away.
        pause = talk.identified ? 1000 : juce::jlimit(1000, longest_pause_ms, pause * 2);
    }
}
