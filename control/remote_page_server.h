#pragma once
#include "control/command_channel.h"
#include "control/remote_access.h"
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace httplib
{
class Server;
}

// The remote page's HTTP server: the page itself, the panel's state as JSON, a push stream of
// every change (server-sent events) and the panel's own commands. It runs on its own threads,
// named "remote page", and never touches the panel: commands go to RUN on the message thread,
// and the state arrives through publish().
class remote_page_server
{
  public:
    using runner = std::function<command_channel::answer(const juce::StringArray& args)>;

    remote_page_server(remote_access::settings access, runner run, std::string pageHtml);
    ~remote_page_server();
    remote_page_server(const remote_page_server&) = delete;
    remote_page_server& operator=(const remote_page_server&) = delete;

    // Binds 127.0.0.1 (every address with network access on) at the port and serves; false
    // with ERROR when the port cannot be had.
    bool start(std::string& error);
    // Closes the port and tells every stream and request to end, without waiting.
    void stop_listening();
    // Ends every stream and request; returns when the threads have.
    void stop();

    // The newest state and lists, as JSON objects; open pages get each change. Any thread.
    void publish(const std::string& state, const std::string& lists);
    int open_streams() const { return streams; }
    int port() const { return access.port; }

    // Limits: a silent client holds one worker for at most the time-out (the time-out is per
    // read: one that trickles its request holds it longer, bounded by the worker limit), and
    // streams never take the workers requests need. Workers are made as needed, up to the limit.
    static constexpr int workers = 96, max_streams = 32, max_body = 4096, timeout_s = 2, heartbeat_s = 2;

  private:
    void route();

    remote_access::settings access;
    runner run;
    std::string page;
    std::unique_ptr<httplib::Server> server;
    std::unique_ptr<juce::Thread> listener;
    std::atomic<int> streams{0};
    std::atomic<bool> stopping{false};

    mutable std::mutex lock; // guards the texts and the version
    std::condition_variable changed;
    std::string state = "{}", lists = "{}";
    std::size_t stateVersion = 0, listsVersion = 0;
};
