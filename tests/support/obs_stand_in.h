#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// An obs-websocket 5 server (RPC version 1) for tests, written from the protocol's description:
// Hello with an authentication challenge, Identify checked (a wrong authentication closes with
// 4009), GetSceneList answered, events sent on request. It listens on 127.0.0.1 on a port of its
// own choosing (or the one given) from its own thread.
class obs_stand_in
{
  public:
    explicit obs_stand_in(std::string password, int port = 0);
    ~obs_stand_in();
    int port() const { return listeningPort; }

    std::atomic<int> connections{0}, identified{0};
    std::vector<std::string> scenes{"Game", "Chat"}; // as OBS lists them, set before clients come
    // The first message to a new client in place of Hello; empty: Hello. "silent": none.
    std::string hello;
    // Set: a client that identifies is closed with this code (and reason).
    int refuseCode = 0;

    // An event (op 5) of TYPE with DATA (a JSON object's text) to every identified client.
    void send_event(const std::string& type, const std::string& data);
    // TEXT as it is (or as binary) to every connected client.
    void send_raw(const std::string& text, bool binary = false);
    // Runs FN on the server's thread and waits for it.
    void on_server(std::function<void()> fn);

  private:
    struct impl;
    std::unique_ptr<impl> d;
    int listeningPort = 0;
    std::string password;
};
