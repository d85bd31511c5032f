/*
 * Implements global_shortcuts over the GlobalShortcuts desktop portal on the session bus. bind
 * keeps the usable shortcuts, closes any open session and sends CreateSession. The portal's
 * Response arrives on a request path predicted in advance and carries the session handle, which
 * then receives BindShortcuts. That Response, or a later ShortcutsChanged signal, gives the bound
 * ids that are told to the listener. Activated signals reach the listener through the message
 * loop, and a closed session or a returning portal starts a new session.
 */
#include "platform/global_shortcuts.h"
#include "platform/session_bus_linux.h"
#include <algorithm>
#include <cstdlib>
#include <juce_events/juce_events.h>

namespace platform
{
namespace
{
const char* const portal_name = "org.freedesktop.portal.Desktop";
const char* const portal_path = "/org/freedesktop/portal/desktop";
const char* const shortcuts_interface = "org.freedesktop.portal.GlobalShortcuts";
// One session name for the program: KDE names the keys' owner after it, so they stay the same.
const char* const session_token = "rx40panel";

// Either XDG_SESSION_TYPE being "wayland" or a non-empty WAYLAND_DISPLAY is enough to count as a
// Wayland session.
bool wayland_session()
{
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return (type != nullptr && std::string(type) == "wayland") || (display != nullptr && *display != 0);
}

class portal_shortcuts final : public global_shortcuts
{
  public:
    portal_shortcuts(std::shared_ptr<session_bus> b, listener& l) : bus(std::move(b)), owner(l)
    {
        handler = bus->add_handler([this](DBusMessage* m) { return handle(m); });
        // Adds matches for request responses, the portal's shortcut signals, session closing and
        // changes of the portal name's owner; all of these are routed through handle.
        bus->add_match("type='signal',interface='org.freedesktop.portal.Request',member='Response'");
        bus->add_match(std::string("type='signal',interface='") + shortcuts_interface + "'");
        bus->add_match("type='signal',interface='org.freedesktop.portal.Session',member='Closed'");
        bus->add_match(
            std::string("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
            portal_name + "'");
        // Request objects live at a path built from the caller's unique name, with its leading ':'
        // removed and '.' turned to '_': ":1.42" gives .../request/1_42/. This lets a token's
        // Response path be known before the reply arrives.
        std::string sender = dbus_bus_get_unique_name(bus->connection());
        sender = sender.substr(1);
        std::replace(sender.begin(), sender.end(), '.', '_');
        requestPrefix = std::string(portal_path) + "/request/" + sender + "/";
    }

    ~portal_shortcuts() override
    {
        // The listener may be ending too: nothing more is told.
        telling = false;
        // Still sends Close to the portal, so the portal session does not outlive this object.
        close_session();
        handler.reset();
    }

    void bind(const std::vector<shortcut>& list) override
    {
        // Shortcuts without an id or a description are dropped. If none remain, open_session does
        // nothing and the session simply ends.
        wanted.clear();
        for (const auto& s : list)
            if (s.id.isNotEmpty() && s.description.isNotEmpty()) wanted.push_back(s);
        // A new list is a new session: KDE's portal takes the keys only when a session is made.
        close_session();
        open_session();
    }

  private:
    void write_shortcuts(DBusMessageIter* it) const
    {
        using namespace dbus_out;
        // Writes the a(sa{sv}) array: for each shortcut, its id and a dictionary holding the
        // description and, when the key has a portal name, preferred_trigger.
        container(it, DBUS_TYPE_ARRAY, "(sa{sv})",
                  [&](DBusMessageIter* list)
                  {
                      for (const auto& s : wanted)
                          container(list, DBUS_TYPE_STRUCT, nullptr,
                                    [&](DBusMessageIter* st)
                                    {
                                        string(st, s.id.toStdString());
                                        container(st, DBUS_TYPE_ARRAY, "{sv}",
                                                  [&](DBusMessageIter* d)
                                                  {
                                                      entry(d, "description", "s",
                                                            [&](DBusMessageIter* v)
                                                            { string(v, s.description.toStdString()); });
                                                      const auto trigger = portal_trigger(
                                                          s.virtual_key, s.alt, s.ctrl, s.shift);
                                                      if (trigger.isNotEmpty())
                                                          entry(d, "preferred_trigger", "s",
                                                                [&](DBusMessageIter* v)
                                                                { string(v, trigger.toStdString()); });
                                                  });
                                    });
                  });
    }

    // Tokens count up for each object (rx40panel_1, rx40panel_2 and so on), so each request gets
    // its own Response path.
    std::string next_token() { return "rx40panel_" + std::to_string(++requests); }

    void open_session()
    {
        if (wanted.empty()) return;
        auto* call =
            dbus_message_new_method_call(portal_name, portal_path, shortcuts_interface, "CreateSession");
        if (call == nullptr) return;
        // With auto start off, no portal service is launched for this call; the call fails
        // instead, and its error reply clears pendingCreate.
        dbus_message_set_auto_start(call, FALSE);
        const auto token = next_token();
        // The Response will arrive on requestPrefix plus the token. The path is recorded before
        // the call, so handle can match it whenever the Response comes.
        pendingCreate = requestPrefix + token;
        using namespace dbus_out;
        DBusMessageIter it;
        dbus_message_iter_init_append(call, &it);
        container(&it, DBUS_TYPE_ARRAY, "{sv}",
                  [&](DBusMessageIter* d)
                  {
                      entry(d, "handle_token", "s", [&](DBusMessageIter* v) { string(v, token); });
                      entry(d, "session_handle_token", "s",
                            [](DBusMessageIter* v) { string(v, session_token); });
                      // KDE 5.27 binds what comes here and ignores BindShortcuts' list: both carry it.
                      entry(d, "shortcuts", "a(sa{sv})", [&](DBusMessageIter* v) { write_shortcuts(v); });
                  });
        bus->call(call,
                  [this, alive = std::weak_ptr<bool>(life)](DBusMessage* reply)
                  {
                      // alive expires when this object is destroyed, so a late error reply does
                      // not touch a freed member.
                      if (!alive.expired() && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR)
                          pendingCreate.clear(); // no portal, or no shortcuts in it: the X path stays
                  });
    }

    void bind_shortcuts()
    {
        auto* call =
            dbus_message_new_method_call(portal_name, portal_path, shortcuts_interface, "BindShortcuts");
        if (call == nullptr) return;
        const auto token = next_token();
        pendingBind = requestPrefix + token;
        using namespace dbus_out;
        DBusMessageIter it;
        dbus_message_iter_init_append(call, &it);
        // Arguments follow BindShortcuts' order: the session handle, the shortcuts, an empty
        // string for the parent window, and the options.
        object_path(&it, session);
        write_shortcuts(&it);
        string(&it, "");
        container(&it, DBUS_TYPE_ARRAY, "{sv}",
                  [&](DBusMessageIter* d)
                  { entry(d, "handle_token", "s", [&](DBusMessageIter* v) { string(v, token); }); });
        // The call's reply is ignored; the result comes as a Response signal on pendingBind.
        bus->call(call, [](DBusMessage*) {});
    }

    void close_session()
    {
        // Pending requests are forgotten, so their late Responses no longer match any path.
        pendingCreate.clear();
        pendingBind.clear();
        if (session.empty()) return;
        if (auto* call = dbus_message_new_method_call(portal_name, session.c_str(),
                                                      "org.freedesktop.portal.Session", "Close"))
        {
            // No reply is awaited; the session is forgotten at once.
            dbus_message_set_no_reply(call, TRUE);
            bus->send(call);
            dbus_message_unref(call);
        }
        session.clear();
        set_bound({});
    }

    void set_bound(std::set<juce::String> ids)
    {
        // An unchanged set is not told, so repeated clears (a close followed by NameOwnerChanged)
        // reach the listener only once.
        if (ids == bound) return;
        bound = std::move(ids);
        if (telling) owner.shortcuts_bound(bound);
    }

    bool handle(DBusMessage* m)
    {
        // Returns false for every message, leaving each one for other handlers on the shared bus.
        if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_SIGNAL) return false;
        const char* path = dbus_message_get_path(m);
        const std::string at = path != nullptr ? path : "";
        if (dbus_message_is_signal(m, "org.freedesktop.portal.Request", "Response"))
        {
            // Responses are told apart only by their request path; a Response on any other path is
            // ignored.
            if (at == pendingCreate)
                session_created(m);
            else if (at == pendingBind)
                shortcuts_bound_reply(m);
        }
        else if (dbus_message_is_signal(m, shortcuts_interface, "Activated"))
        {
            DBusMessageIter it;
            // Activated carries the session handle first and the shortcut id second. Signals for
            // other sessions, or arriving while there is no session, are skipped.
            if (!dbus_message_iter_init(m, &it) || dbus_string(&it) != session || session.empty())
                return false;
            dbus_message_iter_next(&it);
            const auto id = juce::String::fromUTF8(dbus_string(&it).c_str());
            // Out of the bus's dispatch: what the key starts may run a modal loop.
            juce::MessageManager::callAsync(
                [this, alive = std::weak_ptr<bool>(life), id]
                {
                    if (!alive.expired()) owner.shortcut_activated(id);
                });
        }
        else if (dbus_message_is_signal(m, shortcuts_interface, "ShortcutsChanged"))
        {
            DBusMessageIter it;
            // ShortcutsChanged for this session carries the full new list of shortcuts after the
            // handle.
            if (dbus_message_iter_init(m, &it) && dbus_string(&it) == session && !session.empty())
            {
                dbus_message_iter_next(&it);
                set_bound(ids_of(&it));
            }
        }
        else if (dbus_message_is_signal(m, "org.freedesktop.portal.Session", "Closed") && at == session &&
                 !session.empty())
        {
            // A session closed by the portal is opened again with the same wanted list.
            session.clear();
            set_bound({});
            open_session();
        }
        else if (dbus_message_is_signal(m, "org.freedesktop.DBus", "NameOwnerChanged"))
        {
            const char *who = nullptr, *before = nullptr, *after = nullptr;
            // The three strings are the bus name, its old owner and its new owner; an empty new
            // owner means the name has left.
            if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &before,
                                      DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) &&
                std::string(who) == portal_name)
            {
                // Gone: its sessions went with it. Back: bind again.
                session.clear();
                pendingCreate.clear();
                pendingBind.clear();
                set_bound({});
                if (*after != 0) open_session();
            }
        }
        return false;
    }

    // RESULTS' "shortcuts" entry, a(sa{sv}): the ids in it.
    static std::set<juce::String> ids_of(DBusMessageIter* array)
    {
        std::set<juce::String> ids;
        // Anything other than an array gives an empty set; the first member of each struct is
        // taken as the id.
        if (dbus_message_iter_get_arg_type(array) != DBUS_TYPE_ARRAY) return ids;
        DBusMessageIter list;
        dbus_message_iter_recurse(array, &list);
        for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&list))
        {
            DBusMessageIter st;
            dbus_message_iter_recurse(&list, &st);
            ids.insert(juce::String::fromUTF8(dbus_string(&st).c_str()));
        }
        return ids;
    }

    // A Response's code, and the iterator at the variant of RESULTS' entry KEY; false without it.
    static bool response_entry(DBusMessage* m, const char* key, dbus_uint32_t& code, DBusMessageIter* value)
    {
        DBusMessageIter it, dict;
        // A Response is (u code, a{sv} results); a malformed one gives false.
        if (!dbus_message_iter_init(m, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_UINT32)
            return false;
        dbus_message_iter_get_basic(&it, &code);
        dbus_message_iter_next(&it);
        if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY) return false;
        dbus_message_iter_recurse(&it, &dict);
        for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict))
        {
            DBusMessageIter e;
            dbus_message_iter_recurse(&dict, &e);
            // Entries are scanned in order and the first one with KEY wins; a non-variant value
            // there gives false rather than continuing the search.
            if (dbus_string(&e) != key) continue;
            dbus_message_iter_next(&e);
            if (dbus_message_iter_get_arg_type(&e) != DBUS_TYPE_VARIANT) return false;
            dbus_message_iter_recurse(&e, value);
            return true;
        }
        return false;
    }

    void session_created(DBusMessage* m)
    {
        pendingCreate.clear();
        dbus_uint32_t code = 2;
        DBusMessageIter value;
        // Any code other than 0, or a missing session_handle, leaves no session and nothing bound.
        if (!response_entry(m, "session_handle", code, &value) || code != 0) return;
        session = dbus_string(&value);
        if (!session.empty()) bind_shortcuts();
    }

    void shortcuts_bound_reply(DBusMessage* m)
    {
        pendingBind.clear();
        dbus_uint32_t code = 2;
        DBusMessageIter value;
        // Only a successful Response with a shortcuts entry changes bound; otherwise the previous
        // set stays.
        if (response_entry(m, "shortcuts", code, &value) && code == 0) set_bound(ids_of(&value));
    }

    std::shared_ptr<session_bus> bus;
    listener& owner;
    std::shared_ptr<session_bus::handler> handler;
    std::vector<shortcut> wanted;
    // The request paths awaited for CreateSession and BindShortcuts, and the session handle; each
    // is empty when there is none.
    std::string requestPrefix, pendingCreate, pendingBind, session;
    std::set<juce::String> bound;
    unsigned requests = 0;
    bool telling = true;
    // Only weak pointers to this value leave the object. They expire when the object is destroyed,
    // and queued callbacks check them first.
    std::shared_ptr<bool> life = std::make_shared<bool>(true);
};
} // namespace

std::unique_ptr<global_shortcuts> global_shortcuts::create(listener& l, bool preferred)
{
    // Outside Wayland the portal is used only when preferred; with no shared session bus there is
    // nothing to use.
    if (!preferred && !wayland_session()) return nullptr;
    auto bus = session_bus::shared();
    if (bus == nullptr) return nullptr;
    return std::make_unique<portal_shortcuts>(std::move(bus), l);
}

bool global_shortcuts::only_way()
{
    return wayland_session();
}

} // namespace platform
