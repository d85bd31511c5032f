/*
 * Publishes a tray item and its menu on the shared session bus and tells the listener whether a
 * tray shows it. The constructor takes a bus name, registers it with the watcher and then asks
 * whether a host is registered; set_shown passes the answer on. Method calls reach handle through
 * the bus handler and are routed by object path to item_call or menu_call, which answer
 * introspection, properties and each object's own methods. The menu is a menu_tree rebuilt from
 * the listener's PopupMenu with ids from menu_ids that never change; update_menu compares the
 * trees and sends either LayoutUpdated or only the changed properties. host_available checks for a
 * host over a separate blocking connection.
 */
#include "platform/session_bus_linux.h"
#include "platform/status_notifier.h"
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <unistd.h>

namespace platform
{
namespace
{
// Used both as the watcher's bus name and as its interface name in calls, signal matches and
// property names.
const char* const watcher_name = "org.kde.StatusNotifierWatcher";
const char* const watcher_path = "/StatusNotifierWatcher";
const char* const item_interface = "org.kde.StatusNotifierItem";
// The path trays read the item at; handle answers method calls only here and at menu_path.
const char* const item_path = "/StatusNotifierItem";
const char* const menu_interface = "com.canonical.dbusmenu";
// The path the item's Menu property points to.
const char* const menu_path = "/MenuBar";
const char* const properties_interface = "org.freedesktop.DBus.Properties";

// Introspection body for the item object; every property listed here has a case in item_property
// and a name in item_call's GetAll list.
const char* const item_xml_body =
    R"xml( <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
)xml";

// Introspection body for the menu object, whose methods menu_call answers.
const char* const menu_xml_body =
    R"xml( <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout"><arg type="i" name="parentId" direction="in"/><arg type="i" name="recursionDepth" direction="in"/><arg type="as" name="propertyNames" direction="in"/><arg type="u" name="revision" direction="out"/><arg type="(ia{sv}av)" name="layout" direction="out"/></method>
  <method name="GetGroupProperties"><arg type="ai" name="ids" direction="in"/><arg type="as" name="propertyNames" direction="in"/><arg type="a(ia{sv})" name="properties" direction="out"/></method>
  <method name="GetProperty"><arg type="i" name="id" direction="in"/><arg type="s" name="name" direction="in"/><arg type="v" name="value" direction="out"/></method>
  <method name="Event"><arg type="i" name="id" direction="in"/><arg type="s" name="eventId" direction="in"/><arg type="v" name="data" direction="in"/><arg type="u" name="timestamp" direction="in"/></method>
  <method name="EventGroup"><arg type="a(isvu)" name="events" direction="in"/><arg type="ai" name="idErrors" direction="out"/></method>
  <method name="AboutToShow"><arg type="i" name="id" direction="in"/><arg type="b" name="needUpdate" direction="out"/></method>
  <method name="AboutToShowGroup"><arg type="ai" name="ids" direction="in"/><arg type="ai" name="updatesNeeded" direction="out"/><arg type="ai" name="idErrors" direction="out"/></method>
  <signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})" name="updatedProps"/><arg type="a(ias)" name="removedProps"/></signal>
  <signal name="LayoutUpdated"><arg type="u" name="revision"/><arg type="i" name="parent"/></signal>
  <signal name="ItemActivationRequested"><arg type="i" name="id"/><arg type="u" name="timestamp"/></signal>
 </interface>
)xml";

// An object's introspection: its own interface, then the two every object here has.
std::string introspection(const char* body)
{
    // Doctype and opening node, then BODY, then the Properties and Introspectable interfaces both
    // objects answer, then the closing node.
    return std::string(R"xml(<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
)xml") + body +
           R"xml( <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>
)xml";
}

// One entry of the menu as dbusmenu sees it; 0 is the root.
struct menu_node
{
    // For example "Save_As" is kept as "Save__As".
    std::string label; // with dbusmenu's mnemonic mark escaped
    bool separator = false, enabled = true, ticked = false, checkable = false;
    // 0 for entries that report nothing, such as separators and submenu headers; menu_event
    // ignores those.
    int result = 0; // the PopupMenu item id a click reports
    std::vector<int> children;

    // Structure only; update_menu uses it to choose between LayoutUpdated and
    // ItemsPropertiesUpdated.
    bool same_shape(const menu_node& o) const { return separator == o.separator && children == o.children; }
    bool operator==(const menu_node& o) const
    {
        // Compares everything write_properties sends, so equal nodes never need re-sending.
        return same_shape(o) && label == o.label && enabled == o.enabled && ticked == o.ticked &&
               checkable == o.checkable && result == o.result;
    }
};
using menu_tree = std::map<int, menu_node>; // by dbusmenu id, 0 the root

// Ids a tray may keep: an entry keeps its id for as long as the program runs, so a tray that
// merges a new layout into what it has never mixes two entries' properties.
struct menu_ids
{
    // Keys are never erased, so an entry that disappears and comes back gets its old id.
    std::map<std::string, int> byKey;
    // Starts at 1 because 0 is the root.
    int next = 1;
    int of(const std::string& key)
    {
        // emplace inserts only for a new key: the first key gets 1 and next becomes 2; asking for
        // that key again returns 1 and leaves next at 2.
        auto [at, added] = byKey.emplace(key, next);
        if (added) ++next;
        return at->second;
    }
};

// Walks MENU depth first: each item becomes a node under PARENT, and a submenu recurses with the
// item's own key as its parent key.
void add_items(menu_tree& tree, menu_ids& ids, int parent, const std::string& parentKey,
               const juce::PopupMenu& menu, status_notifier::listener& owner)
{
    // Counted per menu level, so a separator keeps its key as long as the separators before it at
    // that level stay.
    int separators = 0;
    for (juce::PopupMenu::MenuItemIterator i(menu); i.next();)
    {
        const auto& item = i.getItem();
        menu_node node;
        node.separator = item.isSeparator;
        node.label = item.text.replace("_", "__").toStdString();
        node.enabled = item.isEnabled;
        node.ticked = item.isTicked;
        node.result = item.itemID;
        // Checkable when ticked now or when the listener calls it a toggle, so an unticked toggle
        // still shows an empty box; id 0 never asks the listener.
        node.checkable = item.isTicked || (item.itemID != 0 && owner.tray_item_is_toggle(item.itemID));
        // Keys: an item with id 7 is "#7" wherever it sits; the second separator inside a submenu
        // keyed "/Tools" is "/Tools/-1"; a top-level entry without an id labelled "Tools" is
        // "/Tools".
        const auto key = item.isSeparator   ? parentKey + "/-" + std::to_string(separators++)
                         : item.itemID != 0 ? "#" + std::to_string(item.itemID)
                                            : parentKey + "/" + node.label;
        const int id = ids.of(key);
        tree[id] = node;
        // operator[] creates the parent's node if needed; the root exists from tree_of.
        tree[parent].children.push_back(id);
        if (item.subMenu != nullptr) add_items(tree, ids, id, key, *item.subMenu, owner);
    }
}

menu_tree tree_of(menu_ids& ids, status_notifier::listener& owner)
{
    menu_tree tree;
    // The root exists even for an empty menu, so GetLayout of 0 always succeeds.
    tree[0] = {};
    // The listener's current_menu is asked on every rebuild.
    add_items(tree, ids, 0, "", owner.current_menu(), owner);
    return tree;
}

// Writes one entry's a{sv} dictionary; the root gets no label.
void write_properties(DBusMessageIter* it, const menu_node& node, int id)
{
    using namespace dbus_out;
    container(it, DBUS_TYPE_ARRAY, "{sv}",
              [&](DBusMessageIter* dict)
              {
                  if (node.separator)
                  {
                      // A separator gets only its type.
                      entry(dict, "type", "s", [](DBusMessageIter* v) { string(v, "separator"); });
                      return;
                  }
                  // Every property every time: a tray keeps what it was told of an entry before.
                  entry(dict, "type", "s", [](DBusMessageIter* v) { string(v, "standard"); });
                  if (id != 0) entry(dict, "label", "s", [&](DBusMessageIter* v) { string(v, node.label); });
                  entry(dict, "enabled", "b", [&](DBusMessageIter* v) { boolean(v, node.enabled); });
                  entry(dict, "visible", "b", [](DBusMessageIter* v) { boolean(v, true); });
                  // "submenu" exactly when the node has children, otherwise empty.
                  entry(dict, "children-display", "s",
                        [&](DBusMessageIter* v) { string(v, node.children.empty() ? "" : "submenu"); });
                  entry(dict, "toggle-type", "s",
                        [&](DBusMessageIter* v) { string(v, node.checkable ? "checkmark" : ""); });
                  // 1 only for a checkable entry that is ticked; everything else is 0.
                  entry(dict, "toggle-state", "i",
                        [&](DBusMessageIter* v) { int32(v, node.checkable && node.ticked ? 1 : 0); });
              });
}

// Writes (ia{sv}av) for ID with up to DEPTH levels of children, each child in a variant; depth 0
// gives an empty child array, so depth 1 from the root gives the top-level entries without their
// submenus.
void write_layout(DBusMessageIter* it, const menu_tree& tree, int id, int depth)
{
    using namespace dbus_out;
    container(it, DBUS_TYPE_STRUCT, nullptr,
              [&](DBusMessageIter* s)
              {
                  int32(s, id);
                  // tree.at throws for a missing id; callers pass ids already checked against the
                  // tree.
                  write_properties(s, tree.at(id), id);
                  container(s, DBUS_TYPE_ARRAY, "v",
                            [&](DBusMessageIter* children)
                            {
                                if (depth == 0) return;
                                for (int child : tree.at(id).children)
                                    container(children, DBUS_TYPE_VARIANT, "(ia{sv}av)",
                                              [&](DBusMessageIter* v)
                                              { write_layout(v, tree, child, depth - 1); });
                            });
              });
}

// ARGB32 in network byte order, as the item's pixmaps are sent.
void write_pixmaps(DBusMessageIter* it, const juce::Image& icon)
{
    using namespace dbus_out;
    container(
        it, DBUS_TYPE_ARRAY, "(iiay)",
        [&](DBusMessageIter* list)
        {
            // An invalid image gives an empty array; item_property passes an empty image for the
            // pixmaps it leaves blank.
            if (!icon.isValid()) return;
            // Six square sizes, each scaled from the same source on every read.
            for (int size : {16, 22, 24, 32, 48, 64})
            {
                // Drawn in memory: the same icon gives the same bytes every time.
                juce::Image image(juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
                {
                    juce::Graphics g(image);
                    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
                    g.drawImage(juce::SoftwareImageType().convert(icon), image.getBounds().toFloat());
                }
                const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
                std::vector<unsigned char> bytes;
                // Four bytes per pixel: a 22-pixel icon takes 22 × 22 × 4 = 1936 bytes.
                bytes.reserve((size_t)(size * size * 4));
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x)
                    {
                        const auto c = pixels.getPixelColour(x, y);
                        // Rows top to bottom, each pixel as alpha, red, green, blue.
                        bytes.insert(bytes.end(), {c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue()});
                    }
                container(list, DBUS_TYPE_STRUCT, nullptr,
                          [&](DBusMessageIter* s)
                          {
                              int32(s, size);
                              int32(s, size);
                              container(s, DBUS_TYPE_ARRAY, "y",
                                        [&](DBusMessageIter* a)
                                        {
                                            const unsigned char* p = bytes.data();
                                            dbus_message_iter_append_fixed_array(a, DBUS_TYPE_BYTE, &p,
                                                                                 (int)bytes.size());
                                        });
                          });
            }
        });
}

class status_notifier_linux final : public status_notifier
{
  public:
    status_notifier_linux(std::shared_ptr<session_bus> b, listener& l, const juce::String& t)
        : bus(std::move(b)), owner(l), title(t.toStdString())
    {
        // The process id in the name keeps two running copies from asking for the same name.
        name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
        // The bus keeps only a weak reference, so resetting this shared pointer stops messages
        // reaching the object.
        handler = bus->add_handler([this](DBusMessage* m) { return handle(m); });
        // Tells when the watcher appears, changes owner or goes away.
        bus->add_match(
            std::string("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
            watcher_name + "'");
        // Every watcher signal, among them host registered and unregistered.
        bus->add_match(std::string("type='signal',interface='") + watcher_name + "'");
        // Built before registering, so the first GetLayout a tray sends already finds the menu.
        tree = tree_of(ids, owner);
        DBusError error;
        dbus_error_init(&error);
        // Our own name, so the tray finds the item at the path it expects.
        dbus_bus_request_name(bus->connection(), name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
        dbus_error_free(&error);
        register_item();
    }

    ~status_notifier_linux() override
    {
        // Dropped first, so no message reaches this object while it is being taken apart.
        handler.reset();
        DBusError error;
        dbus_error_init(&error);
        // The name is released only while the bus is still there.
        if (bus->connected()) dbus_bus_release_name(bus->connection(), name.c_str(), &error);
        dbus_error_free(&error);
    }

    bool shown() const override { return isShown; }

    void set_icon(const juce::Image& image) override
    {
        // Pixmaps are drawn when a tray reads IconPixmap after the NewIcon signal.
        icon = image;
        signal(item_path, item_interface, "NewIcon");
    }

    void set_tooltip(const juce::String& text) override
    {
        // An unchanged tooltip sends nothing.
        if (text.toStdString() == tooltip) return;
        tooltip = text.toStdString();
        signal(item_path, item_interface, "NewToolTip");
    }

    // update_menu's result is not needed here.
    void menu_changed() override { update_menu(); }

  private:
    void register_item()
    {
        auto* call = dbus_message_new_method_call(watcher_name, watcher_path, watcher_name,
                                                  "RegisterStatusNotifierItem");
        if (call == nullptr) return;
        // With auto start off the call never launches a watcher; with none running it gets an
        // error reply.
        dbus_message_set_auto_start(call, FALSE);
        DBusMessageIter it;
        dbus_message_iter_init_append(call, &it);
        dbus_out::string(&it, name);
        bus->call(call,
                  [this, alive = std::weak_ptr<bool>(life)](DBusMessage* reply)
                  {
                      // life dies with the object, so a reply arriving later does nothing.
                      if (alive.expired()) return;
                      // An error reply, including no watcher running, means not shown; success
                      // goes on to ask whether a host draws items.
                      if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_ERROR)
                          set_shown(false);
                      else
                          ask_host();
                  });
    }

    // A watcher without a tray that draws (a host) shows nothing.
    void ask_host()
    {
        // Properties.Get of the watcher's IsStatusNotifierHostRegistered.
        auto* call = dbus_message_new_method_call(watcher_name, watcher_path, properties_interface, "Get");
        if (call == nullptr) return;
        DBusMessageIter it;
        dbus_message_iter_init_append(call, &it);
        dbus_out::string(&it, watcher_name);
        dbus_out::string(&it, "IsStatusNotifierHostRegistered");
        bus->call(call,
                  [this, alive = std::weak_ptr<bool>(life)](DBusMessage* reply)
                  {
                      if (alive.expired()) return;
                      DBusMessageIter r, v;
                      dbus_bool_t host = FALSE;
                      // The answer is read only from a method return holding a variant; any other
                      // reply, error replies included, takes the else branch and counts as a host.
                      if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
                          dbus_message_iter_init(reply, &r) &&
                          dbus_message_iter_get_arg_type(&r) == DBUS_TYPE_VARIANT)
                      {
                          dbus_message_iter_recurse(&r, &v);
                          if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_BOOLEAN)
                              dbus_message_iter_get_basic(&v, &host);
                      }
                      else
                          host = TRUE; // a watcher without the property: trust the registration
                      set_shown(host);
                  });
    }

    void set_shown(bool now)
    {
        // The first answer is always told: the listener waits for it to choose an icon.
        if (told && now == isShown) return;
        told = true;
        isShown = now;
        owner.tray_shown(now);
    }

    bool handle(DBusMessage* m)
    {
        const int type = dbus_message_get_type(m);
        // Signals return false so other handlers on the bus see them too.
        if (type == DBUS_MESSAGE_TYPE_SIGNAL)
        {
            handle_signal(m);
            return false;
        }
        if (type != DBUS_MESSAGE_TYPE_METHOD_CALL) return false;
        const char* path = dbus_message_get_path(m);
        if (path == nullptr) return false;
        // Method calls on the two paths count as handled; anything elsewhere is left to other
        // handlers.
        if (std::strcmp(path, item_path) == 0) return item_call(m);
        if (std::strcmp(path, menu_path) == 0) return menu_call(m);
        return false;
    }

    void handle_signal(DBusMessage* m)
    {
        if (dbus_message_is_signal(m, "org.freedesktop.DBus", "NameOwnerChanged"))
        {
            const char *who = nullptr, *before = nullptr, *after = nullptr;
            // Arguments are the name, its old owner and its new owner; only the watcher's name
            // matters.
            if (!dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &before,
                                       DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) ||
                std::strcmp(who, watcher_name) != 0)
                return;
            // A non-empty new owner is a watcher that knows nothing of the item yet, so it
            // registers again; empty means the watcher is gone and no tray shows the item.
            if (*after != 0)
                register_item(); // a tray started, or another took over
            else
                set_shown(false);
        }
        else if (dbus_message_is_signal(m, watcher_name, "StatusNotifierHostRegistered"))
            ask_host();
        else if (dbus_message_is_signal(m, watcher_name, "StatusNotifierHostUnregistered"))
            ask_host();
    }

    // Nothing is built when the caller asked for no reply; BODY appends the reply's arguments.
    void reply_with(DBusMessage* call, const std::function<void(DBusMessageIter*)>& body)
    {
        if (dbus_message_get_no_reply(call)) return;
        if (DBusMessage* reply = dbus_message_new_method_return(call))
        {
            DBusMessageIter it;
            dbus_message_iter_init_append(reply, &it);
            body(&it);
            bus->send(reply);
            dbus_message_unref(reply);
        }
    }

    void reply_error(DBusMessage* call, const char* error, const char* text)
    {
        if (dbus_message_get_no_reply(call)) return;
        if (DBusMessage* reply = dbus_message_new_error(call, error, text))
        {
            bus->send(reply);
            dbus_message_unref(reply);
        }
    }

    // The item's property NAME as a variant; false when it has none of that name.
    bool item_property(DBusMessageIter* it, const std::string& key)
    {
        using namespace dbus_out;
        // Wraps a string in a variant of signature "s".
        auto text = [&](const std::string& value)
        { container(it, DBUS_TYPE_VARIANT, "s", [&](DBusMessageIter* v) { string(v, value); }); };
        if (key == "Category")
            text("Hardware");
        else if (key == "Id")
            text("rx40panel");
        else if (key == "Title")
            text(title);
        else if (key == "Status")
            text("Active");
        else if (key == "IconName" || key == "OverlayIconName" || key == "AttentionIconName" ||
                 key == "AttentionMovieName")
            text("");
        else if (key == "WindowId")
            container(it, DBUS_TYPE_VARIANT, "i", [](DBusMessageIter* v) { int32(v, 0); });
        else if (key == "ItemIsMenu")
            container(it, DBUS_TYPE_VARIANT, "b", [](DBusMessageIter* v) { boolean(v, false); });
        else if (key == "Menu")
            container(it, DBUS_TYPE_VARIANT, "o", [](DBusMessageIter* v) { object_path(v, menu_path); });
        else if (key == "IconPixmap")
            container(it, DBUS_TYPE_VARIANT, "a(iiay)", [&](DBusMessageIter* v) { write_pixmaps(v, icon); });
        else if (key == "OverlayIconPixmap" || key == "AttentionIconPixmap")
            container(it, DBUS_TYPE_VARIANT, "a(iiay)", [](DBusMessageIter* v) { write_pixmaps(v, {}); });
        else if (key == "ToolTip")
            container(it, DBUS_TYPE_VARIANT, "(sa(iiay)ss)",
                      [&](DBusMessageIter* v)
                      {
                          container(v, DBUS_TYPE_STRUCT, nullptr,
                                    [&](DBusMessageIter* s)
                                    {
                                        string(s, "");
                                        write_pixmaps(s, {});
                                        string(s, tooltip);
                                        string(s, "");
                                    });
                      });
        else
            return false;
        return true;
    }

    bool menu_property(DBusMessageIter* it, const std::string& key)
    {
        using namespace dbus_out;
        if (key == "Version")
            container(it, DBUS_TYPE_VARIANT, "u", [](DBusMessageIter* v) { uint32(v, 3); });
        else if (key == "TextDirection")
            container(it, DBUS_TYPE_VARIANT, "s", [](DBusMessageIter* v) { string(v, "ltr"); });
        else if (key == "Status")
            container(it, DBUS_TYPE_VARIANT, "s", [](DBusMessageIter* v) { string(v, "normal"); });
        else if (key == "IconThemePath")
            container(it, DBUS_TYPE_VARIANT, "as",
                      [](DBusMessageIter* v)
                      { container(v, DBUS_TYPE_ARRAY, "s", [](DBusMessageIter*) {}); });
        else
            return false;
        return true;
    }

    using property_reader = bool (status_notifier_linux::*)(DBusMessageIter*, const std::string&);

    // Introspection and the properties, alike for both objects; false for any other call.
    bool object_call(DBusMessage* m, const char* xmlBody, property_reader property,
                     std::initializer_list<const char*> names)
    {
        if (dbus_message_is_method_call(m, "org.freedesktop.DBus.Introspectable", "Introspect"))
        {
            reply_with(m, [xmlBody](DBusMessageIter* it) { dbus_out::string(it, introspection(xmlBody)); });
            return true;
        }
        return properties_call(m, property, names);
    }

    bool properties_call(DBusMessage* m, property_reader property, std::initializer_list<const char*> names)
    {
        const char *askedInterface = nullptr, *key = nullptr;
        // The asked interface is read but not compared.
        if (dbus_message_is_method_call(m, properties_interface, "Get") &&
            dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &askedInterface, DBUS_TYPE_STRING, &key,
                                  DBUS_TYPE_INVALID))
        {
            // A property is found by its name alone: some trays ask with an empty interface.
            DBusMessage* reply = dbus_message_new_method_return(m);
            DBusMessageIter it;
            dbus_message_iter_init_append(reply, &it);
            // The prepared reply is sent only if the property was written; otherwise it is
            // discarded and an error goes back.
            if ((this->*property)(&it, key))
                bus->send(reply);
            else
                reply_error(m, "org.freedesktop.DBus.Error.UnknownProperty", "no such property");
            dbus_message_unref(reply);
            return true;
        }
        if (dbus_message_is_method_call(m, properties_interface, "GetAll"))
        {
            reply_with(m,
                       [&](DBusMessageIter* it)
                       {
                           dbus_out::container(it, DBUS_TYPE_ARRAY, "{sv}",
                                               [&](DBusMessageIter* dict)
                                               {
                                                   // Each name becomes a dict entry of string and
                                                   // variant; a name the reader does not know would
                                                   // leave an entry without a value, so the names lists
                                                   // must match the readers.
                                                   for (const char* n : names)
                                                       dbus_out::container(dict, DBUS_TYPE_DICT_ENTRY,
                                                                           nullptr,
                                                                           [&](DBusMessageIter* e)
                                                                           {
                                                                               dbus_out::string(e, n);
                                                                               (this->*property)(e, n);
                                                                           });
                                               });
                       });
            return true;
        }
        // Every property is read-only, so Set is always refused.
        if (dbus_message_is_method_call(m, properties_interface, "Set"))
        {
            reply_error(m, "org.freedesktop.DBus.Error.PropertyReadOnly", "read only");
            return true;
        }
        // false lets item_call or menu_call try the object's own methods.
        return false;
    }

    bool item_call(DBusMessage* m)
    {
        if (object_call(m, item_xml_body, &status_notifier_linux::item_property,
                        {"Category", "Id", "Title", "Status", "WindowId", "IconName", "IconPixmap",
                         "OverlayIconName", "OverlayIconPixmap", "AttentionIconName", "AttentionIconPixmap",
                         "AttentionMovieName", "ToolTip", "ItemIsMenu", "Menu"}))
            return true;
        const char* member = dbus_message_get_member(m);
        if (member == nullptr) return false;
        const std::string what = member;
        // Any other member gets an error but still counts as handled, being addressed to this
        // object.
        if (what != "Activate" && what != "SecondaryActivate" && what != "ContextMenu" && what != "Scroll")
        {
            reply_error(m, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
            return true;
        }
        // Answered at once, before the listener acts.
        reply_with(m, [](DBusMessageIter*) {});
        // Out of the bus's dispatch: what it starts may run a modal loop.
        juce::MessageManager::callAsync(
            [this, alive = std::weak_ptr<bool>(life), what]
            {
                if (alive.expired()) return;
                // Only Activate and ContextMenu reach the listener; SecondaryActivate and Scroll
                // are acknowledged and dropped.
                if (what == "Activate")
                    owner.tray_activated();
                else if (what == "ContextMenu")
                    owner.tray_context_menu();
            });
        return true;
    }

    bool menu_call(DBusMessage* m)
    {
        if (object_call(m, menu_xml_body, &status_notifier_linux::menu_property,
                        {"Version", "TextDirection", "Status", "IconThemePath"}))
            return true;
        DBusMessageIter it;
        // false for calls without arguments; the methods needing them then fall through to the
        // unknown-method error.
        const bool hasArgs = dbus_message_iter_init(m, &it);
        auto read_int = [&](DBusMessageIter* i)
        {
            // A missing or non-int32 argument reads as -1, which no tree id matches.
            dbus_int32_t v = -1;
            if (dbus_message_iter_get_arg_type(i) == DBUS_TYPE_INT32) dbus_message_iter_get_basic(i, &v);
            return (int)v;
        };
        auto valid = [this](int id) { return tree.count(id) != 0; };
        if (dbus_message_is_method_call(m, menu_interface, "GetLayout") && hasArgs)
        {
            const int parent = read_int(&it);
            dbus_message_iter_next(&it);
            const int depth = read_int(&it);
            if (!valid(parent))
            {
                reply_error(m, DBUS_ERROR_INVALID_ARGS, "no such item");
                return true;
            }
            reply_with(m,
                       [&](DBusMessageIter* out)
                       {
                           dbus_out::uint32(out, revision);
                           // A negative depth asks for the whole tree and becomes 1 << 20 levels;
                           // the revision lets the tray match the layout to LayoutUpdated signals.
                           write_layout(out, tree, parent, depth < 0 ? 1 << 20 : depth);
                       });
            return true;
        }
        if (dbus_message_is_method_call(m, menu_interface, "GetGroupProperties") && hasArgs)
        {
            std::vector<int> ids;
            if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY)
            {
                DBusMessageIter a;
                dbus_message_iter_recurse(&it, &a);
                // Reading stops at the first element that is not an int32.
                for (; dbus_message_iter_get_arg_type(&a) == DBUS_TYPE_INT32; dbus_message_iter_next(&a))
                    ids.push_back(read_int(&a));
            }
            reply_with(m,
                       [&](DBusMessageIter* out)
                       {
                           dbus_out::container(out, DBUS_TYPE_ARRAY, "(ia{sv})",
                                               [&](DBusMessageIter* list)
                                               {
                                                   // Ids not in the tree are left out of the reply.
                                                   for (int id : ids)
                                                       if (valid(id))
                                                           dbus_out::container(
                                                               list, DBUS_TYPE_STRUCT, nullptr,
                                                               [&](DBusMessageIter* s)
                                                               {
                                                                   dbus_out::int32(s, id);
                                                                   write_properties(s, tree.at(id), id);
                                                               });
                                               });
                       });
            return true;
        }
        if (dbus_message_is_method_call(m, menu_interface, "GetProperty") && hasArgs)
        {
            const int id = read_int(&it);
            dbus_message_iter_next(&it);
            // A non-string argument reads as empty, which matches no property name.
            const auto key = dbus_string(&it);
            if (!valid(id))
            {
                reply_error(m, DBUS_ERROR_INVALID_ARGS, "no such item");
                return true;
            }
            // One property out of the item's dictionary.
            DBusMessage* all = dbus_message_new_method_return(m);
            DBusMessageIter w;
            dbus_message_iter_init_append(all, &w);
            write_properties(&w, tree.at(id), id);
            DBusMessageIter r, dict;
            bool found = false;
            dbus_message_iter_init(all, &r);
            dbus_message_iter_recurse(&r, &dict);
            for (; !found && dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY;
                 dbus_message_iter_next(&dict))
            {
                DBusMessageIter e, v;
                dbus_message_iter_recurse(&dict, &e);
                if (dbus_string(&e) != key) continue;
                dbus_message_iter_next(&e);
                dbus_message_iter_recurse(&e, &v);
                found = true;
                DBusMessage* reply = dbus_message_new_method_return(m);
                DBusMessageIter out;
                dbus_message_iter_init_append(reply, &out);
                // The signature of the variant's content, freed once the reply is built.
                char* signature = dbus_message_iter_get_signature(&v);
                dbus_out::container(&out, DBUS_TYPE_VARIANT, signature,
                                    [&](DBusMessageIter* o)
                                    {
                                        // Values are copied as string, int32 or, otherwise,
                                        // boolean, the three kinds write_properties writes.
                                        if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_STRING)
                                            dbus_out::string(o, dbus_string(&v));
                                        else if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_INT32)
                                            dbus_out::int32(o, read_int(&v));
                                        else
                                        {
                                            dbus_bool_t b = FALSE;
                                            dbus_message_iter_get_basic(&v, &b);
                                            dbus_out::boolean(o, b);
                                        }
                                    });
                dbus_free(signature);
                bus->send(reply);
                dbus_message_unref(reply);
            }
            dbus_message_unref(all);
            // A key the dictionary lacks gets an error rather than an empty variant.
            if (!found) reply_error(m, DBUS_ERROR_INVALID_ARGS, "no such property");
            return true;
        }
        if (dbus_message_is_method_call(m, menu_interface, "Event") && hasArgs)
        {
            const int id = read_int(&it);
            dbus_message_iter_next(&it);
            const auto eventId = dbus_string(&it);
            // Answered before acting; menu_event checks the id and event itself.
            reply_with(m, [](DBusMessageIter*) {});
            menu_event(id, eventId);
            return true;
        }
        if (dbus_message_is_method_call(m, menu_interface, "EventGroup") && hasArgs)
        {
            std::vector<int> errors;
            if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY)
            {
                DBusMessageIter a;
                dbus_message_iter_recurse(&it, &a);
                for (; dbus_message_iter_get_arg_type(&a) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&a))
                {
                    DBusMessageIter s;
                    dbus_message_iter_recurse(&a, &s);
                    const int id = read_int(&s);
                    dbus_message_iter_next(&s);
                    // Unknown ids are listed in the reply's errors and still passed on, where
                    // menu_event ignores them.
                    if (!valid(id)) errors.push_back(id);
                    menu_event(id, dbus_string(&s));
                }
            }
            reply_with(m,
                       [&](DBusMessageIter* out)
                       {
                           dbus_out::container(out, DBUS_TYPE_ARRAY, "i",
                                               [&](DBusMessageIter* a)
                                               {
                                                   for (int e : errors)
                                                       dbus_out::int32(a, e);
                                               });
                       });
            return true;
        }
        if (dbus_message_is_method_call(m, menu_interface, "AboutToShow"))
        {
            // The menu is read again as it opens: check marks others changed are right.
            const bool changed = update_menu();
            // true tells the tray to fetch the layout again.
            reply_with(m, [&](DBusMessageIter* out) { dbus_out::boolean(out, changed); });
            return true;
        }
        if (dbus_message_is_method_call(m, menu_interface, "AboutToShowGroup"))
        {
            const bool changed = update_menu();
            reply_with(m,
                       [&](DBusMessageIter* out)
                       {
                           dbus_out::container(out, DBUS_TYPE_ARRAY, "i",
                                               [&](DBusMessageIter* a)
                                               {
                                                   // Only the root, id 0, is named when anything
                                                   // changed; the error list is always empty.
                                                   if (changed) dbus_out::int32(a, 0);
                                               });
                           dbus_out::container(out, DBUS_TYPE_ARRAY, "i", [](DBusMessageIter*) {});
                       });
            return true;
        }
        // Any other method addressed to the menu object is refused but handled.
        reply_error(m, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
        return true;
    }

    void menu_event(int id, const std::string& eventId)
    {
        // Only "clicked" on an existing non-root entry can choose anything.
        if (eventId != "clicked" || id <= 0 || tree.count(id) == 0) return;
        const auto& node = tree.at(id);
        // Separators, disabled entries, submenu parents and entries with item id 0 choose nothing.
        if (node.separator || !node.enabled || !node.children.empty() || node.result == 0) return;
        // The listener runs after the bus dispatch returns; the item id is copied, since the tree
        // may be replaced by then.
        juce::MessageManager::callAsync(
            [this, alive = std::weak_ptr<bool>(life), result = node.result]
            {
                if (alive.expired()) return;
                owner.tray_menu_chosen(result);
                update_menu(); // the choice may have ticked or unticked something
            });
    }

    // Reads the menu again; tells the tray what changed. True when anything did.
    bool update_menu()
    {
        auto now = tree_of(ids, owner);
        // Identical trees send nothing and keep the revision.
        if (now == tree) return false;
        // Same shape needs the same ids in the same order, both maps being sorted, with the same
        // separator flag and children for each id.
        bool sameShape = now.size() == tree.size();
        for (auto a = now.begin(), b = tree.begin(); sameShape && a != now.end(); ++a, ++b)
            sameShape = a->first == b->first && a->second.same_shape(b->second);
        // Kept to find, id by id, which entries changed.
        const auto before = std::move(tree);
        tree = std::move(now);
        // Bumped on any change, say from 1 to 2, before either signal goes out.
        ++revision;
        if (!sameShape)
        {
            if (DBusMessage* s = dbus_message_new_signal(menu_path, menu_interface, "LayoutUpdated"))
            {
                DBusMessageIter it;
                dbus_message_iter_init_append(s, &it);
                dbus_out::uint32(&it, revision);
                // Parent 0: the tray fetches again from the root.
                dbus_out::int32(&it, 0);
                bus->send(s);
                dbus_message_unref(s);
            }
            return true;
        }
        if (DBusMessage* s = dbus_message_new_signal(menu_path, menu_interface, "ItemsPropertiesUpdated"))
        {
            DBusMessageIter it;
            dbus_message_iter_init_append(s, &it);
            dbus_out::container(&it, DBUS_TYPE_ARRAY, "(ia{sv})",
                                [&](DBusMessageIter* list)
                                {
                                    for (const auto& [id, node] : tree)
                                        if (!(node == before.at(id)))
                                            dbus_out::container(list, DBUS_TYPE_STRUCT, nullptr,
                                                                [&](DBusMessageIter* st)
                                                                {
                                                                    dbus_out::int32(st, id);
                                                                    write_properties(st, node, id);
                                                                });
                                });
            // The list of removed properties is always empty: every property is re-sent.
            dbus_out::container(&it, DBUS_TYPE_ARRAY, "(ias)", [](DBusMessageIter*) {});
            bus->send(s);
            dbus_message_unref(s);
        }
        return true;
    }

    void signal(const char* path, const char* iface, const char* member)
    {
        // An argument-less signal on PATH; failure to build it sends nothing.
        if (DBusMessage* s = dbus_message_new_signal(path, iface, member))
        {
            bus->send(s);
            dbus_message_unref(s);
        }
    }

    std::shared_ptr<session_bus> bus;
    listener& owner;
    std::string title, name, tooltip;
    juce::Image icon;
    menu_ids ids;
    menu_tree tree;
    // Starts at 1 and only grows; GetLayout and the menu signals report it.
    unsigned revision = 1;
    // isShown is the last answer told to the listener; told says whether any has been told yet.
    bool isShown = false, told = false;
    std::shared_ptr<session_bus::handler> handler;
    std::shared_ptr<bool> life = std::make_shared<bool>(true); // replies and posts after the end see it gone
};

// On a connection of its own: asked before the message loop runs.
bool watcher_with_host(DBusConnection* bus)
{
    // A blocking Get of IsStatusNotifierHostRegistered with a 1000 ms timeout; false on any error,
    // a reply without a variant, or a non-boolean value.
    bool host = false;
    auto* call = dbus_message_new_method_call(watcher_name, watcher_path, properties_interface, "Get");
    if (call == nullptr) return false;
    // Asking never starts a watcher.
    dbus_message_set_auto_start(call, FALSE);
    DBusMessageIter it;
    dbus_message_iter_init_append(call, &it);
    dbus_out::string(&it, watcher_name);
    dbus_out::string(&it, "IsStatusNotifierHostRegistered");
    DBusError error;
    dbus_error_init(&error);
    if (DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 1000, &error))
    {
        DBusMessageIter r, v;
        if (dbus_message_iter_init(reply, &r) && dbus_message_iter_get_arg_type(&r) == DBUS_TYPE_VARIANT)
        {
            dbus_message_iter_recurse(&r, &v);
            dbus_bool_t b = FALSE;
            if (dbus_message_iter_get_arg_type(&v) == DBUS_TYPE_BOOLEAN) dbus_message_iter_get_basic(&v, &b);
            host = b;
        }
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    dbus_message_unref(call);
    return host;
}
} // namespace

std::unique_ptr<status_notifier> status_notifier::create(listener& l, const juce::String& title)
{
    // The shared connection; null when this session has no bus.
    auto bus = session_bus::shared();
    if (bus == nullptr) return nullptr;
    return std::make_unique<status_notifier_linux>(std::move(bus), l, title);
}

bool status_notifier::host_available(int waitMs)
{
    // Empty when no session bus runs, as address never starts one.
    const auto where = session_bus::address();
    if (where.empty()) return false;
    DBusError error;
    dbus_error_init(&error);
    // A private connection of its own, so these blocking calls never touch the shared connection's
    // dispatch.
    DBusConnection* bus = dbus_connection_open_private(where.c_str(), &error);
    bool found = false;
    if (bus != nullptr)
    {
        // Keeps the process alive if this connection drops.
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
        // Registration with the bus must come before calls to named services.
        if (dbus_bus_register(bus, &error))
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
            // Checks every 200 ms until a host answers or the deadline passes; the first check is
            // made even when WAIT_MS is 0 or less, and each check may block up to 1000 ms, so the
            // total can exceed WAIT_MS.
            while (!(found = watcher_with_host(bus)) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
    dbus_error_free(&error);
    return found;
}
} // namespace platform
