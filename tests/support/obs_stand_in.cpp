/*
 * Runs a websocketpp server on its own asio io_context in a background thread and plays the
 * obs-websocket 5 handshake and scene-list request from handlers set in the constructor. The open
 * handler records each connection as not yet identified and sends Hello or the test's replacement;
 * the message handler checks Identify's authentication against the fixed salt and challenge, then
 * marks the client identified and replies. send_event, send_raw and the destructor reach the
 * client map only through on_server, which posts the work to the server thread and waits, so the
 * map is touched only on that thread.
 */
#include "tests/support/obs_stand_in.h"
#include <future>
#include <juce_core/juce_core.h>
#include <map>
#include <openssl/sha.h>
#include <thread>
#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

namespace
{
using ws_server = websocketpp::server<websocketpp::config::asio>;

// Each 3-byte group packs into 24 bits and yields four 6-bit table indexes; a short last group
// writes '=' for each missing byte. A 32-byte digest is ten full groups plus 2 bytes, giving 44
// characters ending in one '='.
std::string base64(const unsigned char* bytes, size_t size)
{
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < size; i += 3)
    {
        const unsigned n = (unsigned)bytes[i] << 16 | (i + 1 < size ? (unsigned)bytes[i + 1] << 8 : 0) |
                           (i + 2 < size ? bytes[i + 2] : 0);
        out += table[n >> 18 & 63];
        out += table[n >> 12 & 63];
        out += i + 1 < size ? table[n >> 6 & 63] : '=';
        out += i + 2 < size ? table[n & 63] : '=';
    }
    return out;
}

// Hashes TEXT with SHA-256 and base64-encodes the 32-byte digest, the form both steps of the
// authentication string use.
std::string base64_sha256(const std::string& text)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256((const unsigned char*)text.data(), text.size(), digest);
    return base64(digest, sizeof digest);
}

} // namespace

struct obs_stand_in::impl
{
    asio::io_context io;
    ws_server server;
    // Connection handles are weak pointers, so owner_less gives the map its ordering; the flag
    // decides whether send_event reaches the client.
    std::map<websocketpp::connection_hdl, bool, std::owner_less<websocketpp::connection_hdl>>
        clients; // identified
    std::thread thread;
    // Sent in every Hello; the expected authentication is derived from these and the password.
    const std::string salt = "lM1GncleQOaCu9lT1yeUZhFYnqhsLLP1G5lAGo3ixaI=";
    const std::string challenge = "+IxH4CnCiqpX1rM9scsNynZzbOe4KhDeYcTNS3PDaeY=";
};

obs_stand_in::obs_stand_in(std::string secret, int wanted)
    : d(std::make_unique<impl>()), password(std::move(secret))
{
    auto& s = d->server;
    // All access and error logging is switched off so the server prints nothing during tests.
    s.clear_access_channels(websocketpp::log::alevel::all);
    s.clear_error_channels(websocketpp::log::elevel::all);
    s.init_asio(&d->io);
    // Lets a fixed port be bound again right after an earlier server on it has closed.
    s.set_reuse_addr(true);
    s.set_open_handler(
        [this](websocketpp::connection_hdl h)
        {
            // Counted before the "silent" check, so silent clients still count as connections and
            // enter the map unidentified.
            ++connections;
            d->clients[h] = false;
            if (hello == "silent") return;
            const auto text = !hello.empty()
                                  ? hello
                                  : "{\"op\":0,\"d\":{\"obsWebSocketVersion\":\"5.1.0\",\"rpcVersion\":1,"
                                    "\"authentication\":{\"challenge\":\"" +
                                        d->challenge + "\",\"salt\":\"" + d->salt + "\"}}}";
            d->server.send(h, text, websocketpp::frame::opcode::text);
        });
    s.set_close_handler([this](websocketpp::connection_hdl h) { d->clients.erase(h); });
    s.set_message_handler(
        [this](websocketpp::connection_hdl h, ws_server::message_ptr m)
        {
            // Text that isn't JSON parses to a void var, whose op reads as 0, so it matches
            // neither branch and is ignored.
            const auto message = juce::JSON::parse(juce::String::fromUTF8(m->get_payload().c_str()));
            const auto body = message["d"];
            std::error_code ec;
            if ((int)message["op"] == 1)
            {
                // Recomputes base64(SHA-256(base64(SHA-256(password + salt)) + challenge)). The
                // password is checked before refuseCode, so a wrong one closes with 4009 even when
                // a refusal code is set.
                if (body["authentication"].toString().toStdString() !=
                    base64_sha256(base64_sha256(password + d->salt) + d->challenge))
                {
                    d->server.close(h, 4009, "Authentication failed.", ec);
                    return;
                }
                if (refuseCode != 0)
                {
                    d->server.close(h, (websocketpp::close::status::value)refuseCode, "Not today.", ec);
                    return;
                }
                // A client is marked identified only after both checks pass.
                d->clients[h] = true;
                ++identified;
                d->server.send(h, "{\"op\":2,\"d\":{\"negotiatedRpcVersion\":1}}",
                               websocketpp::frame::opcode::text, ec);
            }
            else if ((int)message["op"] == 6 && body["requestType"].toString() == "GetSceneList")
            {
                std::string list;
                // Scenes are listed from the vector's end with sceneIndex counting down: for
                // {"Game","Chat"} the list is Chat with index 1, then Game with index 0, and
                // scenes[0], Game, is reported as the current program scene.
                for (size_t i = 0; i < scenes.size(); ++i)
                    list += (i ? "," : "") + std::string("{\"sceneIndex\":") +
                            std::to_string(scenes.size() - 1 - i) + ",\"sceneName\":\"" +
                            scenes[scenes.size() - 1 - i] + "\"}";
                // The request's requestId is echoed back so the client can match this reply to its
                // request.
                d->server.send(h,
                               "{\"op\":7,\"d\":{\"requestType\":\"GetSceneList\",\"requestId\":\"" +
                                   body["requestId"].toString().toStdString() +
                                   "\",\"requestStatus\":{\"result\":true,\"code\":100},\"responseData\":{"
                                   "\"currentProgramSceneName\":\"" +
                                   (scenes.empty() ? "" : scenes[0]) + "\",\"scenes\":[" + list + "]}}}",
                               websocketpp::frame::opcode::text, ec);
            }
        });
    // Binds to loopback only; port 0 lets the system choose, and the real port is read back from
    // the bound endpoint below.
    s.listen(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), (unsigned short)wanted));
    s.start_accept();
    std::error_code ec;
    listeningPort = s.get_local_endpoint(ec).port();
    // Started last, once handlers and the pending accept are in place, so io.run() has work to do
    // instead of returning at once.
    d->thread = std::thread([this] { d->io.run(); });
}

obs_stand_in::~obs_stand_in()
{
    // Stops accepting and closes each open client with going_away on the server thread, then stops
    // the server and waits for its thread to finish.
    on_server(
        [this]
        {
            std::error_code ec;
            d->server.stop_listening(ec);
            for (auto& [h, identified] : d->clients)
                d->server.close(h, websocketpp::close::status::going_away, "OBS quits", ec);
        });
    d->server.stop();
    d->thread.join();
}

void obs_stand_in::on_server(std::function<void()> fn)
{
    // FN and the promise are captured by reference, which holds because this function waits on the
    // future before returning.
    std::promise<void> done;
    asio::post(d->io,
               [&]
               {
                   fn();
                   done.set_value();
               });
    done.get_future().wait();
}

void obs_stand_in::send_event(const std::string& type, const std::string& data)
{
    on_server(
        [&]
        {
            std::error_code ec;
            // Clients that have not identified yet are skipped.
            for (auto& [h, identified] : d->clients)
                if (identified)
                    d->server.send(h,
                                   "{\"op\":5,\"d\":{\"eventType\":\"" + type +
                                       "\",\"eventIntent\":4,\"eventData\":" + data + "}}",
                                   websocketpp::frame::opcode::text, ec);
        });
}

void obs_stand_in::send_raw(const std::string& text, bool binary)
{
    on_server(
        [&]
        {
            std::error_code ec;
            // Goes to every client in the map, identified or not, including those given no Hello;
            // send errors land in ec and are not reported.
            for (auto& [h, identified] : d->clients)
                d->server.send(h, text,
                               binary ? websocketpp::frame::opcode::binary : websocketpp::frame::opcode::text,
                               ec);
        });
}
