#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform
{
// A WebSocket client for one plain (ws://) connection at a time, run on the caller's thread
// until the connection ends. Connecting, the handshake and closing each give up after 5 seconds;
// a message larger than max_message_bytes ends the connection.
class websocket_client
{
  public:
    static constexpr size_t max_message_bytes = 4 << 20;

    struct handler
    {
        virtual ~handler() = default;
        virtual void opened() = 0;
        virtual void received(const std::string& text) = 0;
    };

    // How a connection ended.
    struct ending
    {
        bool opened = false; // the handshake was done
        int code = 0;        // the peer's close code, 0 when it sent none
        std::string reason;  // the peer's close reason, or what failed
    };

    websocket_client();
    ~websocket_client();

    // Connects to ws://HOST:PORT/ and runs until the connection ends or stop() is called; the
    // handler is called on this thread. HOST is a name or an address (IPv6 without brackets).
    ending run(const std::string& host, int port, handler& h);

    // From any thread, while run() runs (else nothing happens).
    void send(const std::string& text);
    // FN on run()'s thread after MILLISECONDS, unless the connection ended before.
    void after(int milliseconds, std::function<void()> fn);
    // Ends run() soon, from any thread; a stop before run() starts makes it return at once.
    void stop();
    // Ready for another run() after a stop().
    void reset();

  private:
    struct session;
    std::mutex lock;
    session* live = nullptr; // run()'s, under the lock
    bool stopping = false;
};
} // namespace platform
