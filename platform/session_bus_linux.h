#pragma once
#include <dbus/dbus.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The desktop's session bus, shared by the tray item, the notices and the shortcuts: one private
// connection driven by the message thread (its socket watched by the event loop), so every
// handler runs there and no call ever waits for the desktop.
namespace platform
{
class session_bus : public std::enable_shared_from_this<session_bus>
{
  public:
    // The connection, opened on first use; null when this session has no bus. Message thread.
    static std::shared_ptr<session_bus> shared();
    // The bus this user's desktop runs, without ever starting one; empty when there is none.
    static std::string address();
    ~session_bus();

    DBusConnection* connection() const { return bus; }
    // Sends and flushes; false when the bus is gone.
    bool send(DBusMessage* message);
    // Sends CALL and runs ON_REPLY with the reply or error on the message thread (not when this
    // connection ends first). Takes CALL.
    void call(DBusMessage* call, std::function<void(DBusMessage* reply)> onReply, int timeoutMs = 5000);
    // Runs HANDLER for each incoming message until the handle goes; it returns true when the
    // message was its own.
    using handler = std::function<bool(DBusMessage*)>;
    std::shared_ptr<handler> add_handler(handler h);
    // Asks the bus to deliver signals matching RULE ("type='signal',interface=...").
    void add_match(const std::string& rule);
    // True while the bus is there.
    bool connected() const;

    session_bus(DBusConnection* connection, int fd);
    session_bus(const session_bus&) = delete;
    session_bus& operator=(const session_bus&) = delete;

  private:
    static DBusHandlerResult filter(DBusConnection*, DBusMessage*, void* self);
    void dispatch();
    void post_dispatch();
    struct timeout_timer;
    dbus_bool_t timeout_added(DBusTimeout* t);
    std::map<DBusTimeout*, std::unique_ptr<timeout_timer>> timers;

    DBusConnection* bus;
    int fd;
    std::vector<std::weak_ptr<handler>> handlers;
};

// Appending the few shapes the desktop's interfaces use.
namespace dbus_out
{
void string(DBusMessageIter* it, const std::string& s);
void object_path(DBusMessageIter* it, const std::string& path);
void int32(DBusMessageIter* it, int v);
void uint32(DBusMessageIter* it, unsigned v);
void boolean(DBusMessageIter* it, bool v);
// A container of TYPE (DBUS_TYPE_ARRAY, _STRUCT, _VARIANT, _DICT_ENTRY) around what BODY appends.
void container(DBusMessageIter* it, int type, const char* signature,
               const std::function<void(DBusMessageIter*)>& body);
// One "{sv}" entry of a dictionary.
void entry(DBusMessageIter* it, const std::string& key, const char* signature,
           const std::function<void(DBusMessageIter*)>& value);
} // namespace dbus_out

// Reading: the string (or object path) at the iterator, empty for anything else.
std::string dbus_string(DBusMessageIter* it);
} // namespace platform
