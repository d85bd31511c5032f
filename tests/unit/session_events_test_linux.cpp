// The session's events from logind, over a private bus standing for the system bus, with a
// stand-in for logind written from its documented D-Bus interface (org.freedesktop.login1(5)):
// GetSessionByPID, the manager's PrepareForSleep, the session's Lock, Unlock and LockedHint.
#include "platform/session_events.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <mutex>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
const char* const our_session = "/org/freedesktop/login1/session/_32";

struct private_bus
{
    std::string address;
    int pid = 0;
    private_bus()
    {
        // --session picks the daemon's configuration, and --fork returns once it runs; the
        // address, then the pid, are printed one per line on stdout.
        FILE* p = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (p == nullptr) return;
        char line[512];
        if (std::fgets(line, sizeof line, p) != nullptr)
            address = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, p) != nullptr) pid = std::atoi(line);
        pclose(p);
    }
    ~private_bus()
    {
        // The daemon was forked away from this process, so it is stopped by its pid.
        if (pid > 0) kill(pid, SIGTERM);
    }
};

// logind as far as the panel asks it: the session of any process is ours.
struct logind_stand_in
{
    DBusConnection* bus = nullptr;
    std::atomic<bool> asked{false}, stop{false};
    std::thread worker;

    explicit logind_stand_in(const std::string& address)
    {
        DBusError error;
        dbus_error_init(&error);
        // A private connection, owned here, is closed explicitly later. If registering or taking
        // the logind name as primary owner fails, bus is left null, and the test asserts on that.
        bus = dbus_connection_open_private(address.c_str(), &error);
        if (bus == nullptr || !dbus_bus_register(bus, &error) ||
            dbus_bus_request_name(bus, "org.freedesktop.login1", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            bus = nullptr;
        dbus_error_free(&error);
        // The worker starts only once the name is owned, so the watcher's GetSessionByPID finds a
        // server.
        if (bus != nullptr) worker = std::thread([this] { serve(); });
    }
    ~logind_stand_in()
    {
        // serve checks stop at least every 50 ms, which bounds the join.
        stop = true;
        if (worker.joinable()) worker.join();
        if (bus != nullptr)
        {
            // A private connection must be closed before its last reference is dropped.
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        }
    }
    void serve()
    {
        // read_write also sends the queued replies. It returns false when the connection is lost,
        // which ends the loop too.
        while (!stop && dbus_connection_read_write(bus, 50))
            while (DBusMessage* m = dbus_connection_pop_message(bus))
            {
                if (dbus_message_is_method_call(m, "org.freedesktop.login1.Manager", "GetSessionByPID"))
                {
                    DBusMessage* reply = dbus_message_new_method_return(m);
                    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &our_session, DBUS_TYPE_INVALID);
                    dbus_connection_send(bus, reply, nullptr);
                    dbus_message_unref(reply);
                    // Set after the reply is queued, so a test that sees asked knows the answer is
                    // on its way.
                    asked = true;
                }
                // Any other call is dropped unanswered.
                dbus_message_unref(m);
            }
    }
    void signal(const char* path, const char* iface, const char* member, int boolean = -1)
    {
        DBusMessage* s = dbus_message_new_signal(path, iface, member);
        // -1 means no argument; PrepareForSleep carries a boolean.
        if (boolean >= 0)
        {
            dbus_bool_t b = boolean != 0;
            dbus_message_append_args(s, DBUS_TYPE_BOOLEAN, &b, DBUS_TYPE_INVALID);
        }
        dbus_connection_send(bus, s, nullptr);
        // Flushed so the signal has left before the caller goes on.
        dbus_connection_flush(bus);
        dbus_message_unref(s);
    }
    void locked_hint(const char* path, bool on)
    {
        DBusMessage* s =
            dbus_message_new_signal(path, "org.freedesktop.DBus.Properties", "PropertiesChanged");
        DBusMessageIter args, dict, entry, variant, none;
        const char* iface = "org.freedesktop.login1.Session";
        const char* name = "LockedHint";
        dbus_bool_t b = on;
        dbus_message_iter_init_append(s, &args);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &iface);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
        dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &b);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&dict, &entry);
        dbus_message_iter_close_container(&args, &dict);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &none);
        dbus_message_iter_close_container(&args, &none);
        dbus_connection_send(bus, s, nullptr);
        dbus_connection_flush(bus);
        dbus_message_unref(s);
    }
};

template <typename Fn> bool eventually(Fn condition)
{
    // Checks up to 500 times, 10 ms apart, about 5 seconds.
    for (int i = 0; i < 500; ++i)
    {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

TEST(session_events, logind_s_sleep_lock_and_unlock_for_this_session_only)
{
    dbus_threads_init_default();
    private_bus system;
    if (system.address.empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    // The watcher's system-bus connection then goes to the private daemon.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", system.address.c_str(), 1);
    logind_stand_in logind(system.address);
    ASSERT_NE(logind.bus, nullptr);

    std::mutex lock;
    std::vector<platform::session_events::kind> told;
    auto seen = [&]
    {
        std::lock_guard<std::mutex> g(lock);
        return told;
    };
    using k = platform::session_events;
    {
        auto events = platform::session_events::start(
            [&](k::kind what)
            {
                std::lock_guard<std::mutex> g(lock);
                told.push_back(what);
            });
        ASSERT_NE(events, nullptr);
        ASSERT_TRUE(eventually([&] { return logind.asked.load(); }));
        // Its rules reach the bus after the answer: lock until it is heard.
        ASSERT_TRUE(eventually(
            [&]
            {
                // Sent again every 20 ms until the watcher reports one; each round checks once.
                logind.signal(our_session, "org.freedesktop.login1.Session", "Lock");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return !seen().empty();
            }));
        { // from here on, each once
            std::lock_guard<std::mutex> g(lock);
            // Locks heard while waiting are thrown away.
            told.clear();
        }
        logind.signal("/org/freedesktop/login1/session/c7", "org.freedesktop.login1.Session",
                      "Unlock"); // not ours
        logind.signal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", 1);
        logind.signal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", 0);
        logind.locked_hint("/org/freedesktop/login1/session/c7", false); // not ours
        logind.locked_hint(our_session, false);
        logind.signal(our_session, "org.freedesktop.login1.Session", "Unlock");
        ASSERT_TRUE(eventually([&] { return seen().size() >= 4; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // nothing more comes
        // Signals for session c7 are ignored. PrepareForSleep true and false give sleeping and
        // woken. Our LockedHint false and our Unlock each give unlocked, so the two are not merged
        // into one.
        EXPECT_EQ(seen(), (std::vector<k::kind>{k::sleeping, k::woken, k::unlocked, k::unlocked}));
    } // and the watcher ends without waiting for the bus
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}
