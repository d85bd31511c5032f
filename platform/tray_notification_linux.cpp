/*
 * Sends notices to the freedesktop Notifications service on the session bus. impl::notify connects
 * lazily, registers handle for the service's signals and sends a Notify call. The id in the reply
 * is added to shown; an ActionInvoked signal for one of those ids posts openPanel to the message
 * thread, and NotificationClosed removes the id. The life flag is owned only by impl, so weak
 * pointers to it in the callbacks expire once impl is destroyed.
 */
#include "platform/program_folder.h"
#include "platform/session_bus_linux.h"
#include "platform/tray_notification.h"
#include "platform/ui_language.h"
#include <set>

namespace platform
{
namespace
{
const char* const service = "org.freedesktop.Notifications";
const char* const open_action = "open-panel";
} // namespace

struct tray_notifier::impl
{
    std::function<void()> openPanel;
    std::shared_ptr<session_bus> bus;
    std::shared_ptr<session_bus::handler> handler;
    std::set<dbus_uint32_t> shown; // the notices of ours the service still has
    // Its weak_ptrs tell the reply and posted callbacks whether this impl still exists; they do
    // nothing once it does not.
    std::shared_ptr<bool> life = std::make_shared<bool>(true);

    bool handle(DBusMessage* m)
    {
        dbus_uint32_t id = 0;
        const char* action = nullptr;
        if (dbus_message_is_signal(m, service, "ActionInvoked") &&
            dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_STRING, &action,
                                  DBUS_TYPE_INVALID))
        {
            // The service tells every client: only our own notices count.
            const std::string what = action;
            // openPanel is copied into the posted call and runs later on the message thread, not
            // inside the bus's dispatch.
            if (shown.count(id) != 0 && what == open_action && openPanel != nullptr)
                juce::MessageManager::callAsync(
                    [open = openPanel, alive = std::weak_ptr<bool>(life)]
                    {
                        if (!alive.expired()) open();
                    });
        }
        else if (dbus_message_is_signal(m, service, "NotificationClosed") &&
                 dbus_message_get_args(m, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID))
            shown.erase(id);
        return false;
    }

    void notify(const std::string& title, const std::string& text)
    {
        // With no bus yet, or a lost connection, a shared bus is taken again, and the handler and
        // match rule are registered on it anew.
        if (bus == nullptr || !bus->connected())
        {
            bus = session_bus::shared();
            // With no session bus, the notice is dropped without an error.
            if (bus == nullptr) return;
            // Kept in handler, which is replaced whenever a new bus is taken.
            handler = bus->add_handler([this](DBusMessage* m) { return handle(m); });
            // Without this match rule the bus would not deliver the service's ActionInvoked and
            // NotificationClosed signals here.
            bus->add_match(std::string("type='signal',interface='") + service + "'");
        }
        auto* call =
            dbus_message_new_method_call(service, "/org/freedesktop/Notifications", service, "Notify");
        if (call == nullptr) return;
        // No service: the bus answers with an error; none is ever started for us.
        dbus_message_set_auto_start(call, FALSE);
        // The JUCE application's name when one exists, otherwise a fixed name.
        const auto app = juce::JUCEApplicationBase::getInstance() != nullptr
                             ? juce::JUCEApplicationBase::getInstance()->getApplicationName().toStdString()
                             : std::string("rx40panel");
        const auto openText = tr("打开面板", "Open panel").toStdString();
        using namespace dbus_out;
        DBusMessageIter it;
        dbus_message_iter_init_append(call, &it);
        string(&it, app);
        // A replaces_id of 0 asks for a new notice rather than replacing one of ours.
        uint32(&it, 0);
        // app_icon, given as the full path that program_file returns.
        string(&it, program_file("\\icon.png").getFullPathName().toStdString());
        string(&it, title);
        string(&it, text);
        // The actions array alternates an identifier and its label.
        container(&it, DBUS_TYPE_ARRAY, "s",
                  [&](DBusMessageIter* actions)
                  {
                      // A button: some servers show a "default" action as one too, so there is no
                      // second one for a click on the notice.
                      if (openPanel == nullptr) return;
                      string(actions, open_action);
                      string(actions, openText);
                  });
        container(&it, DBUS_TYPE_ARRAY, "{sv}",
                  [&](DBusMessageIter* hints) {
                      // The desktop-entry hint lets the service tie the notice to the program's
                      // desktop file.
                      entry(hints, "desktop-entry", "s", [](DBusMessageIter* v) { string(v, "rx40panel"); });
                  });
        // An expire_timeout of -1 leaves the notice's duration to the server.
        int32(&it, -1);
        // An error reply, such as from an absent service, is not a METHOD_RETURN, so no id is
        // recorded.
        bus->call(call,
                  [this, alive = std::weak_ptr<bool>(life)](DBusMessage* reply)
                  {
                      dbus_uint32_t id = 0;
                      if (!alive.expired() &&
                          dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                          dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID))
                          shown.insert(id);
                  });
    }
};

tray_notifier::tray_notifier(juce::SystemTrayIconComponent&, std::function<void()> openPanel)
    : pimpl(std::make_unique<impl>())
{
    // The tray icon is not used on Linux; only the callback is kept.
    pimpl->openPanel = std::move(openPanel);
}

tray_notifier::~tray_notifier() = default;

void tray_notifier::show(const juce::String& title, const juce::String& text)
{
    pimpl->notify(title.toStdString(), text.toStdString());
}
} // namespace platform
