#!/usr/bin/python3
"""What a tray does with a StatusNotifierItem, over the session bus, written from the
StatusNotifierItem and com.canonical.dbusmenu interface descriptions:

  sni_client.py items              the items the watcher holds, one a line
  sni_client.py prop NAME          a property of the first item (ToolTip: its title)
  sni_client.py pixmaps [--sums]   the sizes of its icon pixmaps, "WxH" a line (and each one's MD5)
  sni_client.py menu               the menu read with GetLayout, one item a line, indented by
                                   depth: "label", "[x] label" ticked, "[ ] label" unticked,
                                   "(off) label" disabled, "---" a separator
  sni_client.py click A/B          a "clicked" event on the item labelled B in submenu A
  sni_client.py open A             AboutToShow on submenu A, then its items as menu prints them
  sni_client.py activate           a left click (Activate)
  sni_client.py watch SECONDS      the menu's and the item's signals, one a line
Exit status 1 when there is no item or no such entry."""
import hashlib
import sys

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


def items():
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    return [str(i) for i in watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                                        dbus_interface="org.freedesktop.DBus.Properties")]


def item():
    found = items()
    if not found:
        sys.exit("no item")
    # "service" or "service/path": both are allowed forms.
    service, _, path = found[0].partition("/")
    return bus.get_object(service, "/" + path if path else "/StatusNotifierItem")


def prop(obj, iface, name):
    return obj.Get(iface, name, dbus_interface="org.freedesktop.DBus.Properties")


def menu_object():
    obj = item()
    return bus.get_object(obj.bus_name, prop(obj, ITEM, "Menu"))


def layout(parent=0):
    menu = menu_object()
    _, root = menu.GetLayout(parent, -1, [], dbus_interface=MENU)
    return menu, root


def line(props):
    if props.get("type") == "separator":
        return "---"
    label = str(props.get("label", "")).replace("__", "\0").replace("_", "").replace("\0", "_")
    if not props.get("enabled", True):
        label = "(off) " + label
    if props.get("toggle-type") == "checkmark":
        label = ("[x] " if props.get("toggle-state", 0) == 1 else "[ ] ") + label
    return label


def show(node, depth=0):
    for child in node[2]:
        print("  " * depth + line(child[1]))
        show(child, depth + 1)


def find(node, path):
    for child in node[2]:
        if line(child[1]).split("] ")[-1] == path[0]:
            return child if len(path) == 1 else find(child, path[1:])
    sys.exit("no entry " + "/".join(path))


def main():
    what = sys.argv[1]
    if what == "items":
        print("\n".join(items()))
    elif what == "prop":
        value = prop(item(), ITEM, sys.argv[2])
        print(value[2] if sys.argv[2] == "ToolTip" else value)
    elif what == "pixmaps":
        for width, height, data in prop(item(), ITEM, "IconPixmap"):
            assert len(data) == width * height * 4, "a pixmap's bytes do not match its size"
            print(f"{width}x{height}" + (" " + hashlib.md5(bytes(data)).hexdigest() if "--sums" in sys.argv else ""))
    elif what == "menu":
        show(layout()[1])
    elif what == "click":
        menu, root = layout()
        entry = find(root, sys.argv[2].split("/"))
        menu.Event(entry[0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0), dbus_interface=MENU)
    elif what == "open":
        menu, root = layout()
        entry = find(root, sys.argv[2].split("/"))
        menu.AboutToShow(entry[0], dbus_interface=MENU)
        show(menu.GetLayout(entry[0], -1, [], dbus_interface=MENU)[1])
    elif what == "activate":
        item().Activate(0, 0, dbus_interface=ITEM)
    elif what == "watch":
        for iface in (MENU, ITEM):
            bus.add_signal_receiver(lambda *a, **k: print(k["member"], flush=True),
                                    dbus_interface=iface, member_keyword="member")
        print("ready", flush=True)
        loop = GLib.MainLoop()
        GLib.timeout_add(int(float(sys.argv[2]) * 1000), loop.quit)
        loop.run()


if __name__ == "__main__":
    main()
