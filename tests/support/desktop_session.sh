# A desktop session for the end-to-end tests, sourced after e2e_lib.sh: a private session bus
# that starts nothing by itself, and on it the desktop's own programs from Debian: the Xfce
# panel with its tray (a StatusNotifierItem watcher and host), Xfce's notification server, and
# the GlobalShortcuts portal with KDE's backend. Call the starts from e2e_start_hook (the X
# server runs then); desktop_end from the test's exit trap.
desktop_pids=""

start_session_bus() {
    mkdir -p "$work/bus/services"
    cat >"$work/bus/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/bus/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    local out
    out=$(dbus-daemon --config-file="$work/bus/session.conf" --fork --print-address=1 --print-pid=1) ||
        fail "no session bus"
    DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
    export DBUS_SESSION_BUS_ADDRESS
    desktop_pids="$desktop_pids $(echo "$out" | sed -n 2p)"
}

bus_has() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q "boolean true"; }

# The Xfce panel holding only its tray, at the top left; its pid in xfce_panel.
xfce_panel=""
start_xfce_tray() {
    command -v xfce4-panel >/dev/null || fail "xfce4-panel is not installed"
    export XDG_CONFIG_HOME=$HOME/.config
    local channel=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$channel"
    cat >"$channel/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="10"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
EOF
    if ! bus_has org.xfce.Xfconf; then
        /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd >"$work/xfconfd.out" 2>&1 &
        desktop_pids="$desktop_pids $!"
        wait_for 'bus_has org.xfce.Xfconf' || fail "xfconfd did not start"
    fi
    xfce4-panel --disable-wm-check >"$work/xfce4-panel.out" 2>&1 &
    xfce_panel=$!
    wait_for 'bus_has org.kde.StatusNotifierWatcher' || fail "the Xfce tray did not start its watcher"
}

stop_xfce_tray() {
    xfce4-panel --quit >/dev/null 2>&1 || kill "$xfce_panel" 2>/dev/null
    wait_for '! bus_has org.kde.StatusNotifierWatcher' || fail "the Xfce tray did not end"
    wait "$xfce_panel" 2>/dev/null
    xfce_panel=""
}

# Xfce's notification server: notices drawn as windows with their actions as buttons.
start_notifyd() {
    /usr/lib/x86_64-linux-gnu/xfce4/notifyd/xfce4-notifyd >"$work/notifyd.out" 2>&1 &
    desktop_pids="$desktop_pids $!"
    wait_for 'bus_has org.freedesktop.Notifications' || fail "the notification server did not start"
}

desktop_end() {
    local pids="$xfce_panel $portal_pids $desktop_pids" n
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null
    # Gone before the test's folder is: they write into it while they end.
    for n in $(seq 50); do
        # shellcheck disable=SC2086
        kill -0 $pids 2>/dev/null || break
        sleep 0.1
    done
}

# The GlobalShortcuts portal with KDE's backend and KDE's key daemon, as a KDE session runs them.
portal_pids=""
start_portal() {
    export XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORM=xcb
    if ! bus_has org.kde.kglobalaccel; then
        kglobalaccel5 >"$work/kglobalaccel.out" 2>&1 &
        desktop_pids="$desktop_pids $!"
        wait_for 'bus_has org.kde.kglobalaccel' || fail "kglobalaccel did not start"
    fi
    if ! bus_has org.freedesktop.impl.portal.PermissionStore; then
        /usr/libexec/xdg-permission-store >"$work/permission-store.out" 2>&1 &
        desktop_pids="$desktop_pids $!"
        wait_for 'bus_has org.freedesktop.impl.portal.PermissionStore' || fail "the permission store did not start"
    fi
    /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde >"$work/portal-kde.out" 2>&1 &
    portal_pids="$!"
    wait_for 'bus_has org.freedesktop.impl.portal.desktop.kde' || fail "KDE's portal backend did not start"
    /usr/libexec/xdg-desktop-portal >"$work/portal.out" 2>&1 &
    portal_pids="$portal_pids $!"
    wait_for 'bus_has org.freedesktop.portal.Desktop' || fail "the desktop portal did not start"
}

stop_portal() {
    # shellcheck disable=SC2086
    kill $portal_pids 2>/dev/null
    wait_for '! bus_has org.freedesktop.portal.Desktop' || fail "the portal did not end"
    # shellcheck disable=SC2086
    wait $portal_pids 2>/dev/null
    portal_pids=""
}
