/*
 * Serves the remote page over HTTP with cpp-httplib: the page, the latest state and lists as JSON,
 * a server-sent-event stream of their changes and a POST route for commands. start() configures an
 * httplib::Server with a worker pool that grows on demand, binds it and runs the blocking listen
 * loop on a juce::Thread. publish() bumps a version for each text that changed, and each stream
 * waits on a condition variable until its last-seen versions differ. stop() sets stopping, wakes
 * every stream, stops the server and waits for the listen thread. Every request first passes
 * remote_access::check, and commands must pass page_may_run before they go to the message thread.
 */
#include "control/remote_page_server.h"
#include "control/panel_command.h"
#include "device/ui_para_fields.h"
#include "platform/json_input.h"
#include "platform/tcp_socket.h"
#include <algorithm>
#include <deque>
#include <httplib.h>
#include <thread>
#include <vector>

// The server's workers, named as the panel's threads are. They are made as the work needs them,
// up to LIMIT, so an idle page costs a thread or two, not the whole pool.
class juce_thread_pool : public httplib::TaskQueue
{
  public:
    explicit juce_thread_pool(int limit) : most(limit) {}
    // Queues the job and adds a worker only when queued jobs outnumber waiting workers and the
    // limit allows. For example, with 2 idle workers and a third job queued, one thread is
    // started.
    void enqueue(std::function<void()> job) override
    {
        {
            std::lock_guard<std::mutex> g(lock);
            jobs.push_back(std::move(job));
            if (idle < (int)jobs.size() && (int)threads.size() < most)
                threads.emplace_back(
                    [this]
                    {
                        juce::Thread::setCurrentThreadName("remote page");
                        work();
                    });
        }
        // Notified after the lock is released, so the woken worker does not block on it; one job
        // needs only one worker.
        wake.notify_one();
    }
    // ending is set under the lock so a worker between its check and its wait cannot miss it.
    // Workers still drain the queued jobs before returning, so the joins wait for those too.
    void shutdown() override
    {
        {
            std::lock_guard<std::mutex> g(lock);
            ending = true;
        }
        wake.notify_all();
        for (auto& t : threads) // no more are made: the listener has ended
            t.join();
    }

  private:
    // idle counts a worker only while it waits, which is the number enqueue compares against the
    // queued jobs.
    void work()
    {
        for (;;)
        {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> g(lock);
                ++idle;
                wake.wait(g, [this] { return ending || !jobs.empty(); });
                --idle;
                if (jobs.empty()) return; // ending, with nothing left
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs outside the lock, so other workers can take jobs and enqueue can add more
            // meanwhile.
            job();
        }
    }
    const int most;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    int idle = 0; // workers waiting for a job
    bool ending = false;
    std::vector<std::thread> threads;
};

namespace
{
// Runs httplib's blocking accept loop on a named JUCE thread. The loop returns once server.stop()
// is called.
class listen_thread : public juce::Thread
{
  public:
    explicit listen_thread(httplib::Server& s) : juce::Thread("remote page"), server(s) {}
    void run() override { server.listen_after_bind(); }

  private:
    httplib::Server& server;
};

// Gives the 403 body for each refusing verdict; any other verdict gets an empty body.
std::string refusal_text(remote_access::verdict v)
{
    switch (v)
    {
    case remote_access::verdict::bad_host:
        return "forbidden: this address is not the panel's own\n";
    case remote_access::verdict::bad_origin:
        return "forbidden: a request from another site\n";
    case remote_access::verdict::bad_token:
        return "forbidden: the address lacks the panel's token\n";
    default:
        return {};
    }
}

// The commands a page may send: what its buttons do, nothing that reads or writes files.
bool page_may_run(const panel_command& c)
{
    switch (c.what)
    {
    case panel_command::mode:
    case panel_command::mute:
    case panel_command::preset:
    case panel_command::play:
    case panel_command::stop_sounds:
    case panel_command::board:
        return true;
    case panel_command::profile: // applied, never saved or deleted from the page
        return c.action == "apply";
    case panel_command::set: // the four levels only, as a dial or a fader on a control surface moves them
        // Each pair's first member is a field index looked up in ui_para_fields. The whole command
        // is refused if any one field's name does not begin with "volume".
        return std::all_of(c.sets.begin(), c.sets.end(),
                           [](const std::pair<int, int>& s)
                           { return juce::String(ui_para_fields::at(s.first).name).startsWith("volume"); });
    default:
        return false;
    }
}

// A JSON array of strings, flat; null for anything else. The depth is looked at before the
// text is parsed, so a deep one never reaches the parser.
std::unique_ptr<juce::StringArray> command_of(const std::string& body)
{
    // Anything not opening with '[' is refused before the parser sees it.
    if (body.empty() || body.front() != '[') return nullptr;
    const auto parsed = platform::parse_json(body, 1);
    const auto* items = parsed.getArray();
    // Between one and eight items are accepted; an empty array, a non-array or nine items give
    // null.
    if (items == nullptr || items->isEmpty() || items->size() > 8) return nullptr;
    auto args = std::make_unique<juce::StringArray>();
    for (const auto& item : *items)
    {
        // A single non-string item, such as a number, refuses the whole command.
        if (!item.isString()) return nullptr;
        args->add(item.toString());
    }
    return args;
}

// The var takes shared ownership of the DynamicObject, so the object is freed along with result;
// the true argument asks for the JSON on one line.
std::string json_answer(int status, const juce::String& text)
{
    auto* object = new juce::DynamicObject();
    const juce::var result(object);
    object->setProperty("status", status);
    object->setProperty("text", text);
    return juce::JSON::toString(result, true).toStdString();
}

// no-store keeps the page and the state out of browser caches, and nosniff holds browsers to the
// stated content type.
void no_caching(httplib::Response& res)
{
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
}
} // namespace

remote_page_server::remote_page_server(remote_access::settings a, runner r, std::string pageHtml)
    : access(std::move(a)), run(std::move(r)), page(std::move(pageHtml))
{
}

remote_page_server::~remote_page_server()
{
    // Stopping here joins the listen thread and its workers before the members they use are
    // destroyed.
    stop();
}

bool remote_page_server::start(std::string& error)
{
    // A second start ends the running server first, so one object holds at most one listener.
    stop();
    // Reset so the new server's streams and commands are not cut short by an earlier stop.
    stopping = false;
    server = std::make_unique<httplib::Server>();
    // httplib builds its task queue through this factory; the pool is capped at workers (96)
    // threads.
    server->new_task_queue = [] { return new juce_thread_pool(workers); };
    // Two seconds per read, per write and per idle keep-alive bound how long a silent client holds
    // a worker.
    server->set_read_timeout(timeout_s, 0);
    server->set_write_timeout(timeout_s, 0);
    server->set_keep_alive_timeout(timeout_s);
    server->set_keep_alive_max_count(100);
    // Bodies over max_body (4096 bytes) are turned away by httplib before any handler runs.
    server->set_payload_max_length(max_body);
    server->set_socket_options([](auto socket) { platform::set_exclusive_listener((intptr_t)socket); });
    route();
    // Without network access only loopback is bound, so other machines cannot connect at all.
    const std::string address = access.network ? "0.0.0.0" : "127.0.0.1";
    // Port 0: any free one (tests); the Host check then takes the one given.
    const int asked = access.port;
    // bind_to_any_port returns the port it chose, or a negative value that the check below turns
    // into an error.
    if (asked == 0) access.port = server->bind_to_any_port(address);
    if (access.port <= 0 || (asked != 0 && !server->bind_to_port(address, asked)))
    {
        error = "the port " + std::to_string(asked) + " on " + address + " is in use or not allowed";
        // Dropping the unbound server makes a later stop() return at once.
        server.reset();
        return false;
    }
    listener = std::make_unique<listen_thread>(*server);
    listener->startThread();
    // A stop before the loop runs would not reach it (and it would then run on): running first.
    for (int i = 0; i < 2000 && !server->is_running() && listener->isThreadRunning(); ++i)
        juce::Thread::sleep(1);
    return true;
}

void remote_page_server::stop_listening()
{
    // stopping is set under the same lock the streams wait with. Without it, a stream between its
    // freshness check and its wait could miss this wake-up and sleep a full heartbeat.
    if (server == nullptr) return;
    {
        std::lock_guard<std::mutex> g(lock);
        stopping = true;
    }
    changed.notify_all();
    server->stop();
}

void remote_page_server::stop()
{
    if (server == nullptr) return;
    stop_listening();
    listener->stopThread(-1); // listen returns once its workers have
    listener.reset();
    // The server is destroyed only after its listen thread has returned.
    server.reset();
}

void remote_page_server::publish(const std::string& newState, const std::string& newLists)
{
    {
        std::lock_guard<std::mutex> g(lock);
        // An unchanged text keeps its version. A new state with the same lists bumps only
        // stateVersion, so streams send only a state event.
        if (newState != state)
        {
            state = newState;
            ++stateVersion;
        }
        if (newLists != lists)
        {
            lists = newLists;
            ++listsVersion;
        }
    }
    // Notified after unlocking; every open stream wakes and compares versions.
    changed.notify_all();
}

void remote_page_server::route()
{
    // Runs before every route, so the page, the JSON and the stream all need a passing Host,
    // Origin and token check. The token comes from the query parameter the page uses, or else from
    // the X-Rx40-Token header.
    server->set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res)
        {
            auto token = req.get_param_value("token");
            if (token.empty()) token = req.get_header_value("X-Rx40-Token");
            const auto verdict = remote_access::check(access, req.get_header_value("Host"),
                                                      req.get_header_value("Origin"), token);
            if (verdict == remote_access::verdict::allowed)
                return httplib::Server::HandlerResponse::Unhandled;
            res.status = 403;
            res.set_content(refusal_text(verdict), "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        });

    server->Get("/",
                [this](const httplib::Request&, httplib::Response& res)
                {
                    no_caching(res);
                    // Its own scripts and styles only, talking to this server only, in no frame.
                    res.set_header(
                        "Content-Security-Policy",
                        "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                        "connect-src 'self'; img-src data:; frame-ancestors 'none'");
                    res.set_header("Referrer-Policy", "no-referrer");
                    res.set_content(page, "text/html; charset=utf-8");
                });
    server->Get("/api/state",
                [this](const httplib::Request&, httplib::Response& res)
                {
                    no_caching(res);
                    std::lock_guard<std::mutex> g(lock);
                    // Copied under the lock, so a concurrent publish cannot change the text
                    // mid-copy.
                    res.set_content(state, "application/json");
                });
    server->Get("/api/lists",
                [this](const httplib::Request&, httplib::Response& res)
                {
                    no_caching(res);
                    std::lock_guard<std::mutex> g(lock);
                    res.set_content(lists, "application/json");
                });
    server->Post("/api/command",
                 [this](const httplib::Request& req, httplib::Response& res)
                 {
                     no_caching(res);
                     const auto args = command_of(req.body);
                     // A null args skips parsing, and the empty command it leaves is refused just
                     // below, together with any command page_may_run rejects.
                     const auto command = args != nullptr ? panel_command::parse(*args) : panel_command{};
                     if (args == nullptr || !page_may_run(command))
                     {
                         res.status = 400;
                         res.set_content(json_answer(exit_status::bad_request, "not a command of the page"),
                                         "application/json");
                         return;
                     }
                     command_channel::answer reply;
                     // Passes the command to RUN on the message thread and waits for its answer,
                     // with a check of stopping handed along. A false return gets a 503 with no
                     // body.
                     if (!command_channel::run_on_message_thread(run, *args, reply,
                                                                 [this] { return stopping.load(); }))
                     {
                         res.status = 503;
                         return;
                     }
                     // Any non-ok answer from the panel maps to 409, while the JSON body still
                     // carries its status and text.
                     res.status = reply.status == exit_status::ok ? 200 : 409;
                     res.set_content(json_answer(reply.status, reply.text), "application/json");
                 });
    server->Get(
        "/events",
        [this](const httplib::Request&, httplib::Response& res)
        {
            no_caching(res);
            // The count goes up before the check and back down on refusal, so concurrent opens
            // cannot both slip past the limit; the 33rd open stream gets a 503.
            if (++streams > max_streams)
            {
                --streams;
                res.status = 503;
                res.set_content("too many open pages\n", "text/plain");
                return;
            }
            // Both versions start at the largest size_t, which no real version reaches, so the
            // first call sends lists and then state at once.
            auto seen =
                std::make_shared<std::pair<std::size_t, std::size_t>>(~std::size_t(0), ~std::size_t(0));
            // The second callback runs however the stream ends and gives its slot back.
            res.set_chunked_content_provider(
                "text/event-stream",
                [this, seen](std::size_t, httplib::DataSink& sink)
                {
                    std::string out;
                    {
                        std::unique_lock<std::mutex> g(lock);
                        const auto fresh = [&]
                        { return stopping || seen->first != stateVersion || seen->second != listsVersion; };
                        // Waits at most heartbeat_s (2 s) for a change or a stop.
                        changed.wait_for(g, std::chrono::seconds(heartbeat_s), fresh);
                        // Returning false ends the chunked response.
                        if (stopping) return false;
                        // Lists are written before state in the same chunk, so the page rebuilds
                        // its controls before the state is drawn onto them.
                        if (seen->second != listsVersion) out += "event: lists\ndata: " + lists + "\n\n";
                        if (seen->first != stateVersion) out += "event: state\ndata: " + state + "\n\n";
                        // Several publishes during one wait collapse into a single event per text,
                        // carrying only the newest version.
                        seen->first = stateVersion;
                        seen->second = listsVersion;
                    }
                    if (out.empty()) out = ": still here\n\n"; // the heartbeat
                    // A reader that takes no more fails the write within the time-out.
                    return sink.write(out.data(), out.size());
                },
                [this](bool) { --streams; });
        });
}
