#include "platform/session_bus_linux.h"
#include <algorithm>
#include <cstdlib>
#include <juce_events/juce_events.h>
#include <unistd.h>

namespace platform
{
std::string session_bus::address()
{
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a != nullptr && *a != 0) return a;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
    {
        const std::string path = std::string(runtime) + "/bus";
        if (access(path.c_str(), R_OK | W_OK) == 0) return "unix:path=" + path;
    }
    return {};
}

std::shared_ptr<session_bus> session_bus::shared()
{
    static std::weak_ptr<session_bus> open;
    if (auto bus = open.lock(); bus != nullptr && bus->connected()) return bus;
    const auto where = address();
    if (where.empty()) return nullptr;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(where.c_str(), &error);
    int fd = -1;
    if (connection != nullptr &&
        (!dbus_bus_register(connection, &error) || !dbus_connection_get_unix_fd(connection, &fd)))
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
    dbus_error_free(&error);
    if (connection == nullptr) return nullptr;
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    auto bus = std::make_shared<session_bus>(connection, fd);
    open = bus;
    bus->post_dispatch(); // what came with the registration's reply
    return bus;
}

session_bus::session_bus(DBusConnection* connection, int socket) : bus(connection), fd(socket)
{
    dbus_connection_add_filter(bus, filter, this, nullptr);
    juce::LinuxEventLoop::registerFdCallback(fd, [this](int) { dispatch(); });
    // Messages a flush or the registration read ahead wait in the queue, not on the socket.
    dbus_connection_set_dispatch_status_function(
        bus,
        [](DBusConnection*, DBusDispatchStatus status, void* self)
        {
            if (status == DBUS_DISPATCH_DATA_REMAINS) static_cast<session_bus*>(self)->post_dispatch();
        },
        this, nullptr);
    // A call's reply that never comes ends at its time-out: libdbus leaves the clock to us.
    dbus_connection_set_timeout_functions(
        bus, [](DBusTimeout* t, void* self) { return static_cast<session_bus*>(self)->timeout_added(t); },
        [](DBusTimeout* t, void* self) { static_cast<session_bus*>(self)->timers.erase(t); },
        [](DBusTimeout* t, void* self) { static_cast<session_bus*>(self)->timeout_added(t); }, this, nullptr);
}

struct session_bus::timeout_timer : juce::Timer
{
    timeout_timer(session_bus& b, DBusTimeout* t) : bus(b), timeout(t) {}
    void timerCallback() override
    {
        stopTimer();
        auto* self = &bus;
        dbus_timeout_handle(timeout); // may remove this very timer
        self->post_dispatch();
    }
    session_bus& bus;
    DBusTimeout* timeout;
};

dbus_bool_t session_bus::timeout_added(DBusTimeout* t)
{
    timers.erase(t);
    if (!dbus_timeout_get_enabled(t)) return TRUE;
    auto timer = std::make_unique<timeout_timer>(*this, t);
    timer->startTimer(juce::jmax(1, dbus_timeout_get_interval(t)));
    timers[t] = std::move(timer);
    return TRUE;
}

void session_bus::post_dispatch()
{
    // Called under the connection's lock: only a post.
    juce::MessageManager::callAsync(
        [weak = weak_from_this()]
        {
            if (auto self = weak.lock()) self->dispatch();
        });
}

session_bus::~session_bus()
{
    juce::LinuxEventLoop::unregisterFdCallback(fd);
    dbus_connection_set_dispatch_status_function(bus, nullptr, nullptr, nullptr);
    dbus_connection_set_timeout_functions(bus, nullptr, nullptr, nullptr, nullptr, nullptr);
    timers.clear();
    dbus_connection_remove_filter(bus, filter, this);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
}

bool session_bus::connected() const
{
    return dbus_connection_get_is_connected(bus);
}

void session_bus::dispatch()
{
    // Reads what the socket holds without waiting, then hands every whole message out.
    if (!dbus_connection_read_write(bus, 0)) return;
    while (dbus_connection_dispatch(bus) == DBUS_DISPATCH_DATA_REMAINS)
    {
    }
    if (!connected()) juce::LinuxEventLoop::unregisterFdCallback(fd);
}

bool session_bus::send(DBusMessage* message)
{
    if (!connected()) return false;
    const bool sent = dbus_connection_send(bus, message, nullptr);
    dbus_connection_flush(bus);
    return sent;
}

void session_bus::call(DBusMessage* message, std::function<void(DBusMessage*)> onReply, int timeoutMs)
{
    DBusPendingCall* pending = nullptr;
    if (connected() && dbus_connection_send_with_reply(bus, message, &pending, timeoutMs) &&
        pending != nullptr)
    {
        // Owned by the pending call, which frees it when it ends, answered or not.
        auto* callback = new std::function<void(DBusMessage*)>(std::move(onReply));
        dbus_pending_call_set_notify(
            pending,
            [](DBusPendingCall* p, void* data)
            {
                if (DBusMessage* reply = dbus_pending_call_steal_reply(p))
                {
                    (*static_cast<std::function<void(DBusMessage*)>*>(data))(reply);
                    dbus_message_unref(reply);
                }
            },
            callback, [](void* data) { delete static_cast<std::function<void(DBusMessage*)>*>(data); });
        dbus_pending_call_unref(pending);
        dbus_connection_flush(bus);
    }
    dbus_message_unref(message);
}

std::shared_ptr<session_bus::handler> session_bus::add_handler(handler h)
{
    auto owned = std::make_shared<handler>(std::move(h));
    handlers.push_back(owned);
    return owned;
}

void session_bus::add_match(const std::string& rule)
{
    dbus_bus_add_match(bus, rule.c_str(), nullptr); // no reply wanted: errors are not ours to show
}

DBusHandlerResult session_bus::filter(DBusConnection*, DBusMessage* message, void* data)
{
    auto* self = static_cast<session_bus*>(data);
    // A handler may add or drop handlers: walk a copy.
    const auto now = self->handlers;
    bool taken = false;
    for (const auto& weak : now)
        if (auto h = weak.lock(); h != nullptr && !taken) taken = (*h)(message);
    auto& all = self->handlers;
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& weak) { return weak.expired(); }),
              all.end());
    // Signals go to every handler; a method call taken is answered by its handler.
    return taken && dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL
               ? DBUS_HANDLER_RESULT_HANDLED
               : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

namespace dbus_out
{
void string(DBusMessageIter* it, const std::string& s)
{
    // libdbus aborts on invalid UTF-8: whatever came in is made valid first.
    const auto valid = dbus_validate_utf8(s.c_str(), nullptr)
                           ? s
                           : juce::String::fromUTF8(s.c_str(), (int)s.size()).toStdString();
    const char* p = valid.c_str();
    dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &p);
}

void object_path(DBusMessageIter* it, const std::string& path)
{
    const char* p = path.c_str();
    dbus_message_iter_append_basic(it, DBUS_TYPE_OBJECT_PATH, &p);
}

void int32(DBusMessageIter* it, int v)
{
    dbus_int32_t x = v;
    dbus_message_iter_append_basic(it, DBUS_TYPE_INT32, &x);
}

void uint32(DBusMessageIter* it, unsigned v)
{
    dbus_uint32_t x = v;
    dbus_message_iter_append_basic(it, DBUS_TYPE_UINT32, &x);
}

void boolean(DBusMessageIter* it, bool v)
{
    dbus_bool_t x = v ? TRUE : FALSE;
    dbus_message_iter_append_basic(it, DBUS_TYPE_BOOLEAN, &x);
}

void container(DBusMessageIter* it, int type, const char* signature,
               const std::function<void(DBusMessageIter*)>& body)
{
    DBusMessageIter inner;
    dbus_message_iter_open_container(it, type, signature, &inner);
    body(&inner);
    dbus_message_iter_close_container(it, &inner);
}

void entry(DBusMessageIter* it, const std::string& key, const char* signature,
           const std::function<void(DBusMessageIter*)>& value)
{
    container(it, DBUS_TYPE_DICT_ENTRY, nullptr,
              [&](DBusMessageIter* e)
              {
                  string(e, key);
                  container(e, DBUS_TYPE_VARIANT, signature, value);
              });
}
} // namespace dbus_out

std::string dbus_string(DBusMessageIter* it)
{
    const int type = dbus_message_iter_get_arg_type(it);
    if (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH) return {};
    const char* s = nullptr;
    dbus_message_iter_get_basic(it, &s);
    return s != nullptr ? s : "";
}
} // namespace platform
