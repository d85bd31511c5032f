#!/usr/bin/python3
"""What KDE's key daemon (kglobalaccel) holds, over the session bus, from its
org.kde.KGlobalAccel and org.kde.kglobalaccel.Component interfaces:

  kglobalaccel_client.py list WORD      the shortcuts of the components whose name holds WORD,
                                        "NAME|DESCRIPTION|KEYS" a line, KEYS as Qt key codes
  kglobalaccel_client.py invoke WORD ID activates shortcut ID of that component, as its key does
Exit status 1 when no component holds WORD."""
import sys

import dbus

bus = dbus.SessionBus()
accel = bus.get_object("org.kde.kglobalaccel", "/kglobalaccel")


def components(word):
    found = []
    for path in accel.allComponents(dbus_interface="org.kde.KGlobalAccel"):
        component = bus.get_object("org.kde.kglobalaccel", path)
        name = str(component.Get("org.kde.kglobalaccel.Component", "uniqueName",
                                 dbus_interface="org.freedesktop.DBus.Properties"))
        if word in name:
            found.append(component)
    if not found:
        sys.exit("no component with " + word)
    return found


def main():
    what, word = sys.argv[1], sys.argv[2]
    if what == "list":
        for component in components(word):
            for info in component.allShortcutInfos(dbus_interface="org.kde.kglobalaccel.Component"):
                # (action, friendly action, component, friendly component, context, friendly
                # context, keys, default keys)
                keys = ",".join(str(int(k)) for k in info[6])
                print(f"{info[0]}|{info[1]}|{keys}")
    elif what == "invoke":
        components(word)[0].invokeShortcut(sys.argv[3],
                                           dbus_interface="org.kde.kglobalaccel.Component")


if __name__ == "__main__":
    main()
