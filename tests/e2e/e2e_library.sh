#!/bin/bash
# The real panel under Xvfb against local HTTPS list servers: the list server answers 404 with
# an XML error page, as object stores do, so the refresh takes the list from the fallback host
# and keeps it; a chosen entry reaches the virtual device; a second click while downloading
# shows the tip; a refresh that both hosts fail leaves the list file and the selector as they were.
#   e2e_library.sh DIST SERVER_EXE CERT_DIR
. "$(dirname "$0")/../support/e2e_lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
server_exe=$2 certs=$3
e2e_prepare "$1"

printf '<?xml version="1.0" encoding="UTF-8"?><Error><Code>NoSuchKey</Code></Error>' >"$work/error.xml"
"$server_exe" "$certs/server.pem" "$certs/server.key" "$work/error.xml" "$work/port404" "$work/delay" \
    "HTTP/1.1 404 Not Found" >"$work/server404.out" 2>&1 &
server404=$!
"$server_exe" "$certs/server.pem" "$certs/server.key" "$here/../data/online_list.xml" "$work/port" \
    >"$work/server.out" 2>&1 &
server=$!
trap 'kill $server $server404 $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT
wait_for '[ -s "$work/port" ] && [ -s "$work/port404" ]' || fail "the list servers did not start"
export RX40_LIST_HOSTS="127.0.0.1:$(cat "$work/port404"),127.0.0.1:$(cat "$work/port")" SSL_CERT_FILE=$certs/ca.pem
e2e_start
devsim log --clear >/dev/null
requests() { grep -c request "$1"; }

list=$work/prog/setting/list_new.xml
combo_x=$((186 + 306 + 115)) combo_y=$((328 + 76 + 15))
selector() { import -window root -crop "230x30+$((cx + combo_x - 115))+$((cy + combo_y - 15))" -depth 8 rgb:- | md5sum; }
main_selector=$(selector)
click_at 95 481 # navigation: the library page
xdotool mousemove 5 5
wait_for '[ "$(selector)" != "$main_selector" ]' || fail "the library page did not show"
import -window root "$work/before.png"
before=$(selector)
click_at $((186 + 99 + 51)) $((328 + 76 + 15)) # refresh
wait_s=20 wait_for '[ -s "$list" ]' || fail "no list file after refresh: $(cat "$work/server404.out" "$work/server.out")"
[ "$(requests "$work/server404.out")" = 1 ] || fail "the list server was not asked first"
[ "$(requests "$work/server.out")" = 1 ] || fail "the fallback host was not asked after the 404"
grep -q '演唱厅 &amp; &quot;Hall&quot;_在线' "$list" || fail "list file lacks the downloaded preset: $(head -c 600 "$list")"
[ "$(grep -c '<category ' "$list")" = 3 ] || fail "list file does not hold three presets"
# Byte for byte what both builds write (the Windows test compares with the same file).
cmp -s "$list" "$here/../data/online_list.list_new.xml" || fail "the list file differs from tests/data/online_list.list_new.xml"

# The selector shows the first downloaded entry; open it and choose the second.
xdotool mousemove 5 5
wait_for '[ "$(selector)" != "$before" ]' || fail "the selector did not change"
import -window root "$work/after.png"
filled=$(selector)
visible_windows() { xdotool search --onlyvisible --class . 2>/dev/null | wc -l; }
panel_settled # the download's end handled: the selector takes clicks again
windows=$(visible_windows)
click_at $combo_x $combo_y
wait_for '[ "$(visible_windows)" -gt "$windows" ]' || fail "the selector's list did not open"
xdotool key Down Return # the menu opens on the chosen entry: the next one
wait_for '[ "$(sent_count SendUIParaP12Setting)" -ge 1 ]' || fail "no preset block sent: $(devsim log)"
panel_settled
expected=02320106001901001C270006021900001B270105011902001A2701017F33343233343233343233347FE968321B271C271A27010002191A27010002191A270100021900017F7F337F7F3334321B271C271A27010002191A27010002191A2701000219
got=$(devsim log | grep '^SendUIParaP12' || true)
[ "$(echo "$got" | wc -l)" = 1 ] || fail "expected one preset block: $got"
[ "${got^^}" = "SENDUIPARAP12SETTING $expected" ] || fail "wrong preset block: $got"

# A slow list server. The button is disabled while downloading; a reconnection of the device
# enables the device controls again, and a click then shows the tip once and starts nothing.
echo 4000 >"$work/delay"
rm "$list" # written again by this download
refresh=$(at $((186 + 99 + 51)) $((328 + 76 + 15)))
xdotool mousemove $refresh click 1
wait_for '[ "$(requests "$work/server404.out")" = 2 ]' || fail "the second download did not reach the server"
xdotool click 1 # disabled: nothing
devsim event 2 >/dev/null
panel_settled
xdotool click 1
wait_for 'xdotool search --onlyvisible --name "^提示$"' || fail "no tip for a click while downloading"
tips=$(xdotool search --onlyvisible --name '^提示$' | wc -l)
[ "$tips" = 1 ] || fail "expected one tip, found $tips"
import -window root "$work/tip.png"
[ -n "${E2E_SHOTS:-}" ] && cp "$work/tip.png" "$E2E_SHOTS/library_tip.png"
xdotool key Return
wait_for '[ "$(xdotool search --onlyvisible --name "^提示$" | wc -l)" = 0 ]' || fail "the tip did not close"
[ "$(requests "$work/server404.out")" = 2 ] || fail "a click while downloading started another download"
# That download ends at the fallback again, with the same list.
wait_s=20 wait_for '[ "$(requests "$work/server.out")" = 2 ] && [ -s "$list" ]' ||
    fail "the slow download never reached the fallback"
echo 0 >"$work/delay"
xdotool mousemove 5 5
wait_for '[ "$(selector)" = "$filled" ]' || fail "the selector does not show the list again"

# Both hosts fail: the user is told, and the list file and the selector stay as they were.
kept=$(md5sum <"$list")
kill $server
wait $server 2>/dev/null
shown=$(selector)
xdotool mousemove $refresh click 1
wait_s=20 wait_for 'xdotool search --onlyvisible --name "^提示$"' || fail "no message for a refresh that failed"
[ "$(requests "$work/server404.out")" = 3 ] || fail "the failed refresh did not ask the list server"
[ "$(md5sum <"$list")" = "$kept" ] || fail "a failed refresh changed the list file"
xdotool key Return
wait_for '[ "$(xdotool search --onlyvisible --name "^提示$" | wc -l)" = 0 ]' || fail "the message did not close"
xdotool mousemove 5 5
wait_for '[ "$(selector)" = "$shown" ]' || fail "a failed refresh changed the selector"
echo "PASS"
