/*
 * Reports the computer's sleep and wake and this session's lock and unlock, as told by logind on
 * the system bus. start opens a private system-bus connection and gives it to dbus_session_events,
 * whose constructor starts the worker thread. That thread adds the match rules, finds this
 * process's session path, then reads and dispatches messages until the destructor writes to the
 * wake pipe or the bus hangs up. Every callback runs on the worker thread, so the receiver must
 * hand results on itself. The kinds may repeat, since a lock can arrive both as a Lock signal and
 * as a LockedHint change.
 */
#include "platform/session_events.h"
#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <juce_core/juce_core.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

// logind on the system bus: the manager's PrepareForSleep, and the session's Lock and Unlock
// signals and its LockedHint (what desktops' own lock screens set).
namespace platform
{
namespace
{
const char* const logind = "org.freedesktop.login1";

// This process's session's object path, empty when logind cannot tell.
std::string session_path(DBusConnection* bus)
{
    // Sends CALL and blocks for up to 2000 ms, then returns the object path in the reply, or empty
    // on any error or a reply of another shape. It unrefs CALL on every path, so callers give up
    // their reference.
    auto ask = [bus](DBusMessage* call) -> std::string
    {
        std::string path;
        DBusError error;
        dbus_error_init(&error);
        // Blocking is acceptable here because session_path runs only inside listen on the worker
        // thread.
        if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 2000, &error))
        {
            const char* p = nullptr;
            if (dbus_message_get_args(reply, &error, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID) &&
                p != nullptr)
                path = p;
            dbus_message_unref(reply);
        }
        dbus_error_free(&error);
        dbus_message_unref(call);
        return path;
    };
    if (auto* call = dbus_message_new_method_call(logind, "/org/freedesktop/login1",
                                                  "org.freedesktop.login1.Manager", "GetSessionByPID"))
    {
        dbus_uint32_t pid = (dbus_uint32_t)getpid();
        dbus_message_append_args(call, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID);
        // An empty answer falls through to the XDG_SESSION_ID route below.
        if (auto path = ask(call); !path.empty()) return path;
    }
    // A process started outside the session (a terminal of another kind): the session it names.
    if (const char* id = std::getenv("XDG_SESSION_ID"); id != nullptr && *id != 0)
        if (auto* call = dbus_message_new_method_call(logind, "/org/freedesktop/login1",
                                                      "org.freedesktop.login1.Manager", "GetSession"))
        {
            // dbus_message_append_args takes the address of the char pointer, hence &id rather
            // than id.
            dbus_message_append_args(call, DBUS_TYPE_STRING, &id, DBUS_TYPE_INVALID);
            return ask(call);
        }
    return {};
}

// Owns the connection and the worker thread; tell, bus and wake are set before the thread starts,
// because run reads all three.
class dbus_session_events : public session_events
{
  public:
    dbus_session_events(DBusConnection* connection, callback told) : bus(connection), tell(std::move(told))
    {
        // Without this the library would end the process when the system bus drops; here the
        // worker sees POLLHUP instead and stops.
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
        // If the pipe cannot be made, both ends stay -1; run then returns after listen and nothing
        // is reported.
        if (pipe(wake) != 0) wake[0] = wake[1] = -1;
        worker = std::thread([this] { run(); });
    }

    ~dbus_session_events() override
    {
        // One byte makes poll see the wake pipe readable, which ends run; the join below waits for
        // that before the pipe and connection are closed under the worker. The (void)! discards
        // write's result.
        if (wake[1] >= 0) (void)!write(wake[1], "x", 1);
        if (worker.joinable()) worker.join();
        for (int fd : wake)
            if (fd >= 0) close(fd);
        // A private connection must be closed by its owner before the last reference goes.
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }

  private:
    // What to hear of: asked of logind here, off the message thread.
    void listen()
    {
        DBusError error;
        dbus_error_init(&error);
        // Added before the session lookup, so sleep and wake are still reported when no session
        // path is found.
        dbus_bus_add_match(
            bus, "type='signal',interface='org.freedesktop.login1.Manager',member='PrepareForSleep'", &error);
        // Errors are only cleared: a rule the bus refuses just means those signals never arrive.
        dbus_error_free(&error);
        path = session_path(bus);
        // Without a session path, only sleeping and woken can ever be told.
        if (path.empty()) return;
        for (const char* member : {"Lock", "Unlock"})
        {
            // Naming the session path in the rule keeps other sessions' Lock and Unlock signals
            // from being delivered at all.
            const auto rule = "type='signal',interface='org.freedesktop.login1.Session',member='" +
                              std::string(member) + "',path='" + path + "'";
            dbus_bus_add_match(bus, rule.c_str(), &error);
            dbus_error_free(&error);
        }
        // LockedHint changes arrive as PropertiesChanged on the session object; locked_hint picks
        // them out.
        const auto rule =
            "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='" +
            path + "'";
        dbus_bus_add_match(bus, rule.c_str(), &error);
        dbus_error_free(&error);
    }

    void run()
    {
        juce::Thread::setCurrentThreadName("session-events");
        listen();
        int fd = -1;
        // No socket or no wake pipe: the thread ends here and reports nothing.
        if (!dbus_connection_get_unix_fd(bus, &fd) || wake[0] < 0) return;
        for (;;)
        {
            // Whatever the library read already first, then a sleep until the bus or the end.
            while (dbus_connection_read_write(bus, 0) && dispatch())
            {
            }
            // The bus socket first, the wake pipe second; both indexes are relied on below.
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            // A failed poll, such as one interrupted by a signal, is simply retried.
            if (poll(fds, 2, -1) < 0) continue;
            // Any activity on the wake pipe is the destructor's request to stop.
            if (fds[1].revents != 0) return;
            if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) return;
        }
    }

    // Handles the next message; false when there is none.
    bool dispatch()
    {
        // pop_message hands over a reference, released at the end of this method whatever the
        // message was.
        DBusMessage* m = dbus_connection_pop_message(bus);
        if (m == nullptr) return false;
        if (dbus_message_is_signal(m, "org.freedesktop.login1.Manager", "PrepareForSleep"))
        {
            dbus_bool_t going = FALSE;
            // With a null error, malformed arguments are ignored; true means going to sleep, false
            // means woken.
            if (dbus_message_get_args(m, nullptr, DBUS_TYPE_BOOLEAN, &going, DBUS_TYPE_INVALID))
                tell(going ? sleeping : woken);
        }
        else if (ours(m) && dbus_message_is_signal(m, "org.freedesktop.login1.Session", "Lock"))
            tell(locked);
        else if (ours(m) && dbus_message_is_signal(m, "org.freedesktop.login1.Session", "Unlock"))
            tell(unlocked);
        else if (ours(m) && dbus_message_is_signal(m, "org.freedesktop.DBus.Properties", "PropertiesChanged"))
            locked_hint(m);
        dbus_message_unref(m);
        return true;
    }

    // Session signals count only when their object path equals this session's path exactly.
    bool ours(DBusMessage* m) const
    {
        const char* p = dbus_message_get_path(m);
        return p != nullptr && path == p;
    }

    // PropertiesChanged(s interface, a{sv} changed, as invalidated): LockedHint among the changes.
    void locked_hint(DBusMessage* m)
    {
        DBusMessageIter args, dict;
        // Expected arguments: interface name string, then the dictionary of changed properties.
        if (!dbus_message_iter_init(m, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
            return;
        const char* iface = nullptr;
        dbus_message_iter_get_basic(&args, &iface);
        // Changes to other interfaces on the same object are ignored.
        if (iface == nullptr || std::strcmp(iface, "org.freedesktop.login1.Session") != 0) return;
        if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
            return;
        for (dbus_message_iter_recurse(&args, &dict);
             dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict))
        {
            DBusMessageIter entry, variant;
            dbus_message_iter_recurse(&dict, &entry);
            if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
            const char* name = nullptr;
            dbus_message_iter_get_basic(&entry, &name);
            // Entries other than LockedHint, or without a variant value, are skipped.
            if (name == nullptr || std::strcmp(name, "LockedHint") != 0 || !dbus_message_iter_next(&entry) ||
                dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
                continue;
            dbus_message_iter_recurse(&entry, &variant);
            if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_BOOLEAN) continue;
            dbus_bool_t on = FALSE;
            dbus_message_iter_get_basic(&variant, &on);
            // Told on every change message that carries the hint, so it can repeat what Lock or
            // Unlock already told.
            tell(on ? locked : unlocked);
        }
    }

    DBusConnection* bus;
    callback tell;
    std::string path;
    // Read end polled by run, write end written by the destructor; -1 while absent.
    int wake[2] = {-1, -1};
    std::thread worker;
};
} // namespace

std::unique_ptr<session_events> session_events::start(callback told)
{
    DBusError error;
    dbus_error_init(&error);
    // A private connection of its own, which the watcher closes when it ends, separate from any
    // shared system-bus connection.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    dbus_error_free(&error);
    // Null when there is no system bus; the caller then gets no watcher.
    if (bus == nullptr) return nullptr;
    return std::make_unique<dbus_session_events>(bus, std::move(told));
}
} // namespace platform
