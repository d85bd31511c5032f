/*
 * run builds a session (an asio io_context and a websocketpp client) on its own stack, queues the
 * connect and blocks in io.run until the fail or close handler stops the loop. While it runs, live
 * points at that session under the mutex: send and after post work from other threads onto its
 * io_context, and stop halts it. stopping outlasts a run, so a stop that comes before run makes it
 * return at once until reset clears the flag.
 */
#include "platform/websocket_client.h"
#include <asio/steady_timer.hpp>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

namespace platform
{
namespace
{
using ws_client = websocketpp::client<websocketpp::config::asio_client>;

// Only what an address or a host name holds: nothing that could change the request's path.
bool plain_host(const std::string& host)
{
    // 253 characters is the longest DNS name.
    if (host.empty() || host.size() > 253) return false;
    // Colons allow IPv6 literals. Any other character, such as '/', '?', '@' or a space, rejects
    // the host.
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '_') return false;
    return true;
}
} // namespace

struct websocket_client::session
{
    asio::io_context io;
    ws_client client;
    websocketpp::connection_hdl connection;
    std::vector<std::unique_ptr<asio::steady_timer>> timers;
};

websocket_client::websocket_client() = default;

websocket_client::~websocket_client()
{
    stop();
}

websocket_client::ending websocket_client::run(const std::string& host, int port, handler& h)
{
    ending result;
    if (!plain_host(host) || port <= 0 || port > 65535)
    {
        result.reason = "not an address";
        return result;
    }
    session s;
    // All websocketpp logging is turned off.
    s.client.clear_access_channels(websocketpp::log::alevel::all);
    s.client.clear_error_channels(websocketpp::log::elevel::all);
    std::error_code ec;
    s.client.init_asio(&s.io, ec);
    if (ec)
    {
        result.reason = ec.message();
        return result;
    }
    // A larger message ends the connection.
    s.client.set_max_message_size(max_message_bytes);
    const auto uri = "ws://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                     std::to_string(port) + "/";
    auto con = s.client.get_connection(uri, ec);
    if (ec)
    {
        result.reason = ec.message();
        return result;
    }
    // The handlers capture result, h and s by reference; they are dispatched from s.io.run below,
    // inside this frame.
    con->set_open_handler(
        [&](websocketpp::connection_hdl)
        {
            result.opened = true;
            h.opened();
        });
    con->set_message_handler(
        [&](websocketpp::connection_hdl, ws_client::message_ptr m)
        {
            // Binary and other non-text frames are ignored.
            if (m->get_opcode() == websocketpp::frame::opcode::text) h.received(m->get_payload());
        });
    con->set_fail_handler(
        [&](websocketpp::connection_hdl hdl)
        {
            std::error_code e;
            if (auto c = s.client.get_con_from_hdl(hdl, e))
            {
                result.reason = c->get_ec().message();
                // no_status means the peer sent no code, which the ending reports as 0.
                result.code = c->get_remote_close_code() == websocketpp::close::status::no_status
                                  ? 0
                                  : c->get_remote_close_code();
            }
            s.io.stop(); // ended: what waits (timers) goes with it
        });
    con->set_close_handler(
        [&](websocketpp::connection_hdl hdl)
        {
            std::error_code e;
            if (auto c = s.client.get_con_from_hdl(hdl, e))
            {
                const auto code = c->get_remote_close_code();
                // abnormal_close is reported as 0 too, as it means no close frame was received.
                result.code = code == websocketpp::close::status::no_status ||
                                      code == websocketpp::close::status::abnormal_close
                                  ? 0
                                  : code;
                result.reason = c->get_remote_close_reason();
                // After a close, reason is never empty.
                if (result.reason.empty()) result.reason = "closed";
            }
            s.io.stop();
        });
    s.connection = con->get_handle();
    // Only queues the connect; nothing happens until io.run.
    s.client.connect(con);
    {
        std::lock_guard<std::mutex> g(lock);
        // The check and the publishing of live share stop's lock. A stop before this point returns
        // with opened false and no reason; a stop after it finds live and halts the io_context.
        if (stopping) return result;
        live = &s;
    }
    try
    {
        // Exceptions thrown from the handler's opened or received land here and become the reason.
        s.io.run();
    }
    catch (const std::exception& e)
    {
        result.reason = e.what();
    }
    std::lock_guard<std::mutex> g(lock);
    // Cleared under the lock before s goes out of scope, so send, after and stop no longer reach
    // this session.
    live = nullptr;
    return result;
}

void websocket_client::send(const std::string& text)
{
    std::lock_guard<std::mutex> g(lock);
    if (live == nullptr) return;
    auto* s = live;
    // Posted so the client is used only on run's thread. The lambda holds its own copy of text.
    asio::post(s->io,
               [s, text]
               {
                   std::error_code ec;
                   // Send errors are ignored.
                   s->client.send(s->connection, text, websocketpp::frame::opcode::text, ec);
               });
}

void websocket_client::after(int milliseconds, std::function<void()> fn)
{
    std::lock_guard<std::mutex> g(lock);
    if (live == nullptr) return;
    auto* s = live;
    asio::post(s->io,
               [s, milliseconds, fn = std::move(fn)]
               {
                   // Timers are kept in the session until it is destroyed; each call adds one.
                   s->timers.push_back(
                       std::make_unique<asio::steady_timer>(s->io, std::chrono::milliseconds(milliseconds)));
                   s->timers.back()->async_wait(
                       [fn](const std::error_code& ec)
                       {
                           // fn runs only when the timer expires without an error.
                           if (!ec) fn();
                       });
               });
}

void websocket_client::stop()
{
    std::lock_guard<std::mutex> g(lock);
    stopping = true;
    // Stopping the io_context makes io.run return, with result as the handlers have left it.
    if (live != nullptr) live->io.stop();
}

void websocket_client::reset()
{
    std::lock_guard<std::mutex> g(lock);
    // Without this, every later run returns at once.
    stopping = false;
}
} // namespace platform
