#!/bin/bash
# Under Wine: a 10-minute take saved as MP3 while keypad 1 is pressed every 200 ms. The export
# runs beside the message thread behind its progress window, so every press should still play
# at once. Prints the export's time, each press's delay to its "Play" in the player's log
# (median, 95th percentile, worst, over 100 ms), whether the progress window showed and ended,
# and that Cancel leaves no file. Wine records from a null ALSA device here.
#   bench/wine_export_hotkeys.sh   (after tools/build-windows.sh)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/support/e2e_wait.sh"
. "$root/tests/support/e2e_wine.sh"
. "$root/tools/wine_prefix.sh"
work=$(mktemp -d)
prog=$work/prog panel="" keys="" xvfb=""
cleanup() {
    kill $keys $panel 2>/dev/null
    wineserver -k 2>/dev/null
    kill $xvfb 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    grep -v '^ALSA' "$work/panel.out" | tail -10
    [ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/bench_failure.png"
    exit 1
}
winpath() { echo "Z:$1" | tr / '\\'; }
click_at() { press $((cx + $1)) $((cy + $2)); }
for n in $(seq 341 380); do [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
wait_for xdpyinfo || fail "no X server"
wineserver -p

cp -r "$root/build-windows/dist" "$prog"
rm -rf "$prog/setting/"* "$prog/wav/"*
printf '[sset]\r\ntexiaofast=1\r\n' >"$prog/setting/set.ini"
printf '<?xml version="1.0" encoding="UTF - 8"?><hotkey><item file="4.jklamA"  key="6356992" /></hotkey>' \
    >"$prog/setting/hotkey.xml"
# An audio input for Wine: ALSA's null device.
mkdir -p "$work/home"
printf 'pcm.!default {\n  type null\n}\n' >"$work/home/.asoundrc"
export RX40_DEVSIM_MODEL=KQ3 RX40_PLAYER_LOG=$(winpath "$work/player.log")
(cd "$work" && exec env HOME="$work/home" LC_ALL=zh_CN.UTF-8 wine "$prog/rx40panel.exe") >"$work/panel.out" 2>&1 &
panel=$!
wait_s=60 wait_for '[ "$(events_seen 3)" -gt 0 ]' || fail "the panel did not connect"
win=$(xdotool search --onlyvisible --name Tavri | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
cx=$((X + 1)) cy=$((Y + 34 + 1))

# A short take, made ten minutes long on disk (the export reads the take's WAV file).
click_at 95 337
record="$((186 + 80 + 41)) $((328 + 180 + 13))" save="$((186 + 440 + 41)) $((328 + 180 + 13))"
click_at $record
wait_for 'ls "$prog"/wav/data*.wav' || fail "no take started (no audio input under Wine?)"
sleep 1
click_at $record
wait_for 'take_finished "$(ls "$prog"/wav/data*.flac)"' || fail "the take did not stop"
python3 - "$(ls "$prog"/wav/data*.wav)" <<'PY' || fail "no ten-minute take"
import array, math, random, sys, wave
rate = 44100
random.seed(1)
second = array.array("h")
for i in range(rate):
    v = int(8000 * math.sin(2 * math.pi * 440 * i / rate) + random.randint(-2000, 2000))
    second.extend((v, -v))
w = wave.open(sys.argv[1], "wb")
w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
for _ in range(600):
    w.writeframesraw(second.tobytes())
w.close()
PY

save_as() { # PATH: through the save dialog
    click_at $save
    # Its title's ASCII part: xdotool sees the rest as "?".
    wait_for 'xdotool search --onlyvisible --name "xx\.mp3" >/dev/null' || fail "no save dialog"
    local d
    d=$(xdotool search --onlyvisible --name "xx\.mp3" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$d" | sed 's/^/D_/')"
    press $((D_X + D_WIDTH - 280)) $((D_Y + D_HEIGHT - 53)) # its file name box
    xdotool type --delay 5 "$(winpath "$1")"
    xdotool key Return
    wait_for '[ -n "$(shown_titled 正在保存...)" ]' || fail "no progress window"
}
outcome_box() { shown_titled 消息; shown_titled 错误; }

summary() { # LABEL FILE: the delays of the presses in FILE
    sort -n "$2" | grep -v lost | awk -v label="$1" '{a[NR]=$1} END {
        if (NR == 0) { print label ": no press played"; exit }
        over = 0; for (i = 1; i <= NR; i++) if (a[i] > 100) over++
        printf "%s: %d presses, median %.1f ms, p95 %.1f ms, worst %.1f ms, over 100 ms: %d\n",
            label, NR, a[int((NR + 1) / 2)], a[int(NR * 0.95 + 0.5)], a[NR], over }'
    echo "  presses that played nothing: $(grep -c lost "$2")"
}

# The same presses with nothing else to do, for comparison (the delay holds xdotool's own start).
: >"$work/player.log"
python3 "$root/bench/wine_export_hotkeys.py" "$work/player.log" "$work/idle_done" >"$work/idle" &
keys=$!
sleep ${idle_s:-10}
touch "$work/idle_done"
wait $keys
keys=""

# The export with the keys.
: >"$work/player.log"
out=$work/take.mp3
start=$(date +%s.%N)
save_as "$out"
python3 "$root/bench/wine_export_hotkeys.py" "$work/player.log" "$work/done" >"$work/latency" &
keys=$!
wait_s=600 wait_for '[ -z "$(shown_titled 正在保存...)" ]' || fail "the progress window did not end"
end=$(date +%s.%N)
touch "$work/done"
wait $keys
keys=""
wait_for '[ -n "$(outcome_box)" ]' || fail "no box after the export"
xdotool key Return
[ -s "$out" ] || fail "no MP3"
echo "export of a 10-minute take: $(echo "$end - $start" | bc) s, $(stat -c %s "$out") bytes; progress window shown and ended"
summary "keypad 1 to Play, idle" "$work/idle"
summary "keypad 1 to Play during the export" "$work/latency"

# Cancel: no file.
out2=$work/cancelled.mp3
save_as "$out2"
sleep 1
p=$(shown_titled 正在保存... | head -1)
eval "$(xdotool getwindowgeometry --shell "$p" | sed 's/^/P_/')"
# Cancel; without a window manager the first click may only activate the window.
press_until_gone 正在保存... $((P_X + P_WIDTH / 2)) $((P_Y + P_HEIGHT - 33)) || fail "Cancel did not end the export"
wait_for '[ -n "$(outcome_box)" ]' && xdotool key Return
[ ! -e "$out2" ] && echo "Cancel: no file left" || fail "Cancel left $out2 ($(stat -c %s "$out2") bytes)"
