// A desktop notification service for the tests: owns org.freedesktop.Notifications on the
// session bus and writes one line per Notify call, "APP|SUMMARY|BODY", to the file given.
#include <cstdio>
#include <dbus/dbus.h>
#include <string>

int main(int argc, char** argv)
{
    // Exactly one argument, the log file path, is needed; anything else exits with 2 before the
    // bus is touched.
    if (argc != 2) return 2;
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) return 1;
    // DO_NOT_QUEUE makes the request fail at once when another process owns the name, instead of
    // waiting in line; any reply but primary owner exits with 1.
    if (dbus_bus_request_name(bus, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        return 1;
    // Printed only after the name is owned, so a test that waits for this line knows Notify calls
    // will reach this process.
    std::printf("ready\n");
    std::fflush(stdout);
    dbus_uint32_t next = 1;
    // Blocks (timeout -1) until there is bus traffic, then drains every queued message; the outer
    // loop ends only when the connection is lost.
    while (dbus_connection_read_write(bus, -1))
        while (DBusMessage* m = dbus_connection_pop_message(bus))
        {
            if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify"))
            {
                const char *app = "", *icon = "", *summary = "", *body = "";
                dbus_uint32_t replaces = 0;
                // Only the first five Notify arguments are read, in their protocol order. A call
                // whose arguments don't match is still answered below, but nothing is logged for
                // it.
                if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &app, DBUS_TYPE_UINT32, &replaces,
                                          DBUS_TYPE_STRING, &icon, DBUS_TYPE_STRING, &summary,
                                          DBUS_TYPE_STRING, &body, DBUS_TYPE_INVALID))
                    if (FILE* f = std::fopen(argv[1], "a"))
                    {
                        std::fprintf(f, "%s|%s|%s\n", app, summary, body);
                        std::fclose(f);
                    }
                if (!dbus_message_get_no_reply(m))
                    if (DBusMessage* reply = dbus_message_new_method_return(m))
                    {
                        // Ids count up from 1 across all replies; the replaces value is read but
                        // never changes the id.
                        const dbus_uint32_t id = next++;
                        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                        dbus_connection_send(bus, reply, nullptr);
                        dbus_message_unref(reply);
                    }
            }
            // Every popped message is released here, whether or not it was a Notify call.
            dbus_message_unref(m);
        }
    return 0;
}
