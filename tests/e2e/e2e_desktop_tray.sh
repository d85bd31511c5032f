#!/bin/bash
# The panel on a desktop whose tray takes StatusNotifierItems: Xfce's panel and notification
# server on a private session bus. The item registers with its icons and an LN7's battery in its
# tooltip, and no second icon beside it; the tray reads its menu in both languages; a real right
# click opens the menu and its exit item quits with the two shutdown records; Activate shows a
# hidden window; a notice's "Open panel" button shows it too; the tray stopped, the older icon
# takes over; the tray started again, the item is back, alone.
. "$(dirname "$0")/../support/e2e_lib.sh"
. "$(dirname "$0")/../support/desktop_session.sh"
e2e_prepare "$1"
prog=$work/prog
support=$(cd "$(dirname "$0")/../support" && pwd)
sni() { /usr/bin/python3 "$support/sni_client.py" "$@"; }
e2e_start_hook() {
    start_session_bus
    start_xfce_tray
    start_notifyd
}
export RX40_DEVSIM_MODEL=LN7
e2e_start
trap 'desktop_end; kill $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT

item_shown() { sni items 2>/dev/null | grep -q "^org.kde.StatusNotifierItem-$panel-"; }
wait_for item_shown || fail "the item did not register: $(sni items 2>&1)"
wait_for '[ "$(sni prop ToolTip)" = "Tavri控制面板 - 电量 5/6" ]' || fail "tooltip: $(sni prop ToolTip 2>&1)"
[ "$(sni prop Title)" = "Tavri控制面板" ] || fail "title: $(sni prop Title 2>&1)"
[ "$(sni pixmaps | tr '\n' ' ')" = "16x16 22x22 24x24 32x32 48x48 64x64 " ] || fail "icons: $(sni pixmaps 2>&1)"
[ -z "$(tray_tooltip)" ] || fail "the older tray icon shows beside the item"
[ -n "${E2E_SHOTS:-}" ] && import -window root -crop 200x40+0+0 "$E2E_SHOTS/desktop-tray.png"

expected_menu() { # ENGLISH
    if [ "$1" = 1 ]; then
        printf '%s\n' "Profiles" "  [?] Mic 1" "  ---" "  Save current settings as..." "  Manage..." "  OBS..." \
            "Export Version Info" "About Panel" "[ ] Start with the system" "[ ] Sound on mute" "Remote page" "  [ ] On" \
            "  [ ] Allow network access (with the token)" "  (off) Copy the page's address" \
            "  (off) Open in the browser" "Exit Panel"
    else
        printf '%s\n' "配置方案" "  保存当前设置为..." "  管理..." "  OBS..." "导出版本信息" "关于面板" \
            "[ ] 开机自动启动" "[ ] 静音提示音" "远程控制页面" "  [ ] 开启" "  [ ] 允许局域网访问（凭令牌）" "  (off) 复制页面地址" \
            "  (off) 在浏览器中打开" "退出面板"
    fi
}
menu=$(sni menu) || fail "no menu"
[ "$menu" = "$(expected_menu 0)" ] || fail "the menu as the tray reads it: $(diff <(echo "$menu") <(expected_menu 0))"

# A choice over the bus takes effect and the tray hears of its new check mark.
sni watch 5 >"$work/signals" &
wait_for 'grep -q ready "$work/signals"'
sni click "远程控制页面/开启" || fail "no click"
wait_for 'curl -s -o /dev/null --max-time 2 http://127.0.0.1:40440/api/state' || fail "the item did not start the remote page"
wait_for 'grep -qE "ItemsPropertiesUpdated|LayoutUpdated" "$work/signals"' || fail "the tray was not told the menu changed"
sni menu | grep -qx "  \[x\] 开启" || fail "the check mark did not follow: $(sni menu)"
sni click "远程控制页面/开启"
wait_for '! curl -s -o /dev/null --max-time 2 http://127.0.0.1:40440/api/state' || fail "the page stayed on"

# A muted channel crosses the icon out, at every size; released, it is as before.
icons=$(sni pixmaps --sums)
"$work/prog/rx40panel" --mute 1 on >/dev/null || fail "no mute"
wait_for '[ "$(sni pixmaps --sums | cut -d" " -f2 | sort -u | wc -l)" = 6 ] && ! sni pixmaps --sums | grep -qxF -f <(echo "$icons")' ||
    fail "the icons did not change with a muted channel"
[ -n "${E2E_SHOTS:-}" ] && import -window root -crop 40x40+0+0 "$E2E_SHOTS/desktop-tray-muted.png"
[ "$(sni prop ToolTip)" = "Tavri控制面板 - 电量 5/6 - 已静音" ] || fail "the tooltip does not say muted: $(sni prop ToolTip)"
"$work/prog/rx40panel" --mute 1 off >/dev/null
wait_for '[ "$(sni pixmaps --sums)" = "$icons" ]' || fail "the icons did not come back after the mute: $icons / $(sni pixmaps --sums) $(panel_field muted)"

# Calls a careless or hostile client makes: answered with errors, and the item still serves.
name=$(sni items | head -1 | cut -d/ -f1)
for call in "/MenuBar com.canonical.dbusmenu.GetLayout string:x int32:-1" \
    "/MenuBar com.canonical.dbusmenu.GetLayout int32:99999 int32:-1 array:string:" \
    "/MenuBar com.canonical.dbusmenu.GetProperty int32:-5 string:label" \
    "/MenuBar com.canonical.dbusmenu.Event int32:99999 string:clicked variant:int32:0 uint32:0" \
    "/MenuBar com.canonical.dbusmenu.AboutToShowGroup" \
    "/StatusNotifierItem org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem string:Nothing" \
    "/StatusNotifierItem org.freedesktop.DBus.Properties.Set string:org.kde.StatusNotifierItem string:Title variant:string:x" \
    "/StatusNotifierItem org.kde.StatusNotifierItem.Unknown"; do
    # shellcheck disable=SC2086
    dbus-send --session --print-reply --dest="$name" $call >/dev/null 2>&1
done
[ "$(sni menu)" = "$(expected_menu 0)" ] || fail "the menu after the bad calls: $(sni menu 2>&1)"

# Profiles saved elsewhere show in the tray's menu.
"$work/prog/rx40panel" --profile save "Mic 1" >/dev/null || fail "no profile saved"
wait_for 'sni menu | grep -qx "  \[x\] Mic 1"' || fail "the new profile is not in the menu: $(sni menu)"

# A real right click on the icon in Xfce's tray: its own menu from ours; the exit item quits.
xdotool mousemove 12 15 click 3
sleep 1
[ -n "${E2E_SHOTS:-}" ] && import -window root -crop 400x240+0+0 "$E2E_SHOTS/desktop-tray-menu.png"
: >"$RX40_DEVSIM_LOG"
xdotool key Up Return # the last item, from the bottom
wait_for '! kill -0 $panel' || fail "the exit item of the tray's menu did not quit the panel"
[ "$(grep -c "^SendUIPara " "$RX40_DEVSIM_LOG")" = 2 ] || fail "expected two shutdown records: $(cat "$RX40_DEVSIM_LOG")"
wait_for '! sni items | grep -q StatusNotifierItem' || fail "the item stayed after the panel quit"

# In English, started hidden: the tray counts as a place to hide in.
export RX40_LANG=en
"$work/prog/rx40panel" --hidden >"$work/panel.out" 2>&1 &
panel=$!
wait_s=30 wait_for item_shown || fail "the hidden panel's item did not register"
wait_s=30 wait_for '[ "$(panel_field connected)" = true ]' || fail "the hidden panel did not connect"
window_shown && fail "a hidden start showed the window"
# Whether the profile is ticked depends on the device's state: not checked here.
menu=$(sni menu | sed 's/^  \[.\] Mic 1$/  [?] Mic 1/')
[ "$menu" = "$(expected_menu 1)" ] || fail "the English menu: $(diff <(echo "$menu") <(expected_menu 1))"
sni activate
wait_for window_shown || fail "Activate did not show the hidden window"

# Hidden again: a low battery notice, whose button shows the window.
window_origin
click_at 985 -17 # the close button hides the window
wait_for '! window_shown' || fail "the close button did not hide the window"
notice() { xdotool search --onlyvisible --name "^xfce4-notifyd$" 2>/dev/null | head -1; }
device_event 4 devsim battery 150
wait_for '[ -n "$(notice)" ]' || fail "no notice on a low battery"
sleep 0.5 # drawn
eval "$(xdotool getwindowgeometry --shell "$(notice)")"
[ -n "${E2E_SHOTS:-}" ] && import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$E2E_SHOTS/desktop-notice.png"
xdotool mousemove $((X + WIDTH - 60)) $((Y + HEIGHT - 32)) click 1 # the button, at the bottom right
wait_for window_shown || fail "the notice's button did not show the window"

# The device lost: a notice only while the window is not seen.
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" >"$work/notify.log" 2>&1 &
monitor=$!
sleep 0.5
device_event 1 devsim disconnect
device_event 2 devsim connect
window_origin
click_at 985 -17
wait_for '! window_shown' || fail "the close button did not hide the window"
device_event 1 devsim disconnect
wait_for 'grep -q "The device is disconnected." "$work/notify.log"' || fail "no notice of the lost device"
[ "$(grep -c "The device is disconnected." "$work/notify.log")" = 1 ] || fail "a notice while the window showed: $(cat "$work/notify.log")"
grep -q '"open-panel"' "$work/notify.log" || fail "the notice had no action: $(cat "$work/notify.log")"
device_event 2 devsim connect
# A file that cannot be saved (a folder in the profiles file's place): a notice beside the box.
rm -f "$prog/setting/profiles.xml"
mkdir "$prog/setting/profiles.xml"
"$prog/rx40panel" --profile save "Mic 2" >/dev/null
wait_for 'grep -q "Could not save a file" "$work/notify.log"' || fail "no notice of a failed save: $(cat "$work/notify.log")"
rmdir "$prog/setting/profiles.xml"
kill $monitor
"$work/prog/rx40panel" >/dev/null # a second start shows the window
wait_for window_shown || fail "the window did not come back"

# The tray gone: the older icon takes over (its window carries the tooltip); back: the item
# again, alone.
device_event 4 devsim battery 170
tip=$(sni prop ToolTip)
[[ "$tip" == "Tavri Control Panel - battery "[1-6]/6 ]] || fail "the English tooltip: $tip"
stop_xfce_tray
wait_for '[ "$(tray_tooltip)" = "$tip" ]' || fail "the older icon did not take over: $(tray_tooltip)"
start_xfce_tray
wait_for item_shown || fail "the item did not come back with the tray"
wait_for '[ -z "$(tray_tooltip)" ]' || fail "the older icon stayed beside the item"
[ "$(sni prop ToolTip)" = "$tip" ] || fail "tooltip after the tray came back: $(sni prop ToolTip)"
echo PASS
