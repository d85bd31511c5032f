# Shared by the end-to-end tests: a private copy of the program folder, a virtual X server,
# the real panel with the virtual device, and screen helpers. Source it, then call
# e2e_prepare DIST, adjust "$work/prog" if needed, then e2e_start. An installed program instead:
# e2e_folder (its folder) and e2e_program (the command that starts it) set before e2e_start.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/e2e_wait.sh"
work=$(mktemp -d)
panel="" xvfb="" other=""
trap 'kill $other $panel $xvfb 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$work/panel.out" ] && tail -20 "$work/panel.out"; exit 1; }
devsim() { ${run_as[@]+"${run_as[@]}"} "${e2e_folder:-$work/prog}/rx40-devsim" "$@"; }
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
# Screen position of a point given in main-page coordinates.
at() { echo $((cx + $1)) $((cy + $2)); }
click_at() { xdotool mousemove $(at "$1" "$2") click 1; }
window_shown() { [ -n "$(xdotool search --onlyvisible --name "${1:-Tavri}" 2>/dev/null)" ]; }
# The records the device got (or lines of another kind, e.g. SendUIParaP12Setting).
sent_count() { devsim log | grep -c "^${1:-SendUIPara} "; }
# A round trip through the running panel's message thread: whatever an event seen to have
# arrived started there has finished.
# (As the panel's user: ${run_as[@]} when a test runs it as another.)
panel_settled() { ${run_as[@]+"${run_as[@]}"} "${e2e_program:-$work/prog/rx40panel}" --status >/dev/null 2>&1 || true; }
# The running panel's state as a script reads it: --status --json's field NAME (jq's text of it).
panel_field() { ${run_as[@]+"${run_as[@]}"} "${e2e_program:-$work/prog/rx40panel}" --status --json 2>/dev/null | jq -r ".$1"; }
# The tray icon's tooltip, as its window's icon name carries it.
tray_tooltip() {
    local w
    for w in $(xdotool search --classname . 2>/dev/null); do
        xprop -id "$w" -notype _NET_WM_ICON_NAME 2>/dev/null | sed -n 's/^_NET_WM_ICON_NAME = "\(Tavri.*\)"$/\1/p' | grep . && return
    done
}
# Visible message boxes titled TITLE ("提示" unless given), one window id a line.
tip_boxes() { xdotool search --onlyvisible --name "^${1:-提示}\$" 2>/dev/null; }

e2e_prepare() {
    cp -r "$1" "$work/prog"
    rm -f "$work/prog/setting/"* "$work/prog/devsim.sock" # a first start: no settings from earlier runs
}

e2e_start() {
    export HOME=$work/home XDG_RUNTIME_DIR=$work/run RX40_DEVSIM_LOG=$work/calls.log
    # The device's socket where its own rule puts it when a test says so, else beside the test.
    if [ -n "${e2e_default_socket:-}" ]; then unset RX40_DEVSIM_SOCKET; else export RX40_DEVSIM_SOCKET=$work/dev.sock; fi
    # A Chinese (PRC) system: no locale prompt over the page under test.
    export LANG=zh_CN.UTF-8
    unset LC_ALL LC_MESSAGES
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    local n display=""
    for n in $(seq 90 140); do [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
    Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=$display
    wait_for 'xdpyinfo' || fail "the X server did not start"
    # What a test needs on the display before the panel starts (a notification area).
    if declare -F e2e_start_hook >/dev/null; then e2e_start_hook; fi
    e2e_launch
}

# The panel started (again) on the running X server: its window shown and the device's record
# read; the content origin in cx, cy.
e2e_launch() {
    ${run_as[@]+"${run_as[@]}"} "${e2e_program:-$work/prog/rx40panel}" >"$work/panel.out" 2>&1 &
    panel=$!
    # The window mapped, and the device's record taken and handled.
    wait_s=30 wait_for 'window_shown' || fail "no window"
    wait_s=30 wait_for '[ "$(events_seen 3)" -gt 0 ]' || fail "the panel never got the device's record"
    panel_settled
    window_origin
}

# The shown window's content origin in cx, cy: inside the border, below the title bar.
window_origin() {
    local win
    win=$(xdotool search --onlyvisible --name "Tavri" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    cx=$((X + 1)) cy=$((Y + 34 + 1))
}

# A notification area (trayer) at the top right, for the tests that use the tray; call it from
# e2e_start_hook, so that it is there before the panel.
tray=""
start_trayer() {
    command -v trayer >/dev/null || fail "trayer is not installed"
    trayer --edge top --align right --widthtype pixel --width 100 --height 32 >/dev/null 2>&1 &
    tray=$!
    wait_for 'xwininfo -root -tree | grep -q " 100x32+"' || fail "the tray did not show"
}
# The panel's icon docked in it (its line in the window tree), and its place in ix, iy.
docked_icon() { xwininfo -root -tree | grep -v 100x32 | grep -E ' \+15[0-9]{2}\+[0-9]+$' | tail -1; }
find_icon() {
    wait_for '[ -n "$(docked_icon)" ]' || fail "no icon in the tray: $(xwininfo -root -tree | tail -20)"
    read -r ix iy <<<"$(docked_icon | grep -oE '\+[0-9]+\+[0-9]+$' | tr + ' ')"
}
# The tray's menu opened by a right click on the icon (a window of its own, waited for), then
# KEYS pressed in it.
tray_menu() {
    # Away from the icon first, so that its tooltip is not counted as the menu.
    xdotool mousemove 0 0
    wait_for '[ -z "$(xdotool search --onlyvisible --name "^tooltip$" 2>/dev/null)" ]'
    local windows
    windows=$(xdotool search --onlyvisible --class . 2>/dev/null | wc -l)
    xdotool mousemove "$ix" $((iy + 10)) click 3
    wait_for '[ "$(xdotool search --onlyvisible --class . 2>/dev/null | wc -l)" -gt "$windows" ]' ||
        fail "the tray menu did not open"
    [ $# -eq 0 ] || xdotool key "$@"
}

# The wide window with the sound board: the content origin again, and the board's and its first
# pad's places in content coordinates.
show_sound_board() {
    click_at 851 -17
    window_width() { xdotool getwindowgeometry --shell "$(xdotool search --name Tavri | head -1)" | sed -n 's/^WIDTH=//p'; }
    wait_for '[ "$(window_width)" = 1390 ]' || fail "the window did not widen: $(window_width)"
    eval "$(xdotool getwindowgeometry --shell "$(xdotool search --name Tavri | head -1)")"
    cx=$((X + 1)) cy=$((Y + 34 + 1))
    board_x=1008 pad_x=$((1008 + 12 + 15)) pad_y=$((148 + 20))
}
# The menu of the pad at PAD_X (after show_sound_board), a window of its own: waited for, and
# drawn (so handling events) before keys go to it.
open_pad_menu() { # PAD_X
    local before menu
    before=$(xdotool search --onlyvisible --class . 2>/dev/null | sort)
    click_at $(($1 + 71 + 10)) $((pad_y + 17 + 8))
    new_window() { comm -13 <(echo "$before") <(xdotool search --onlyvisible --class . 2>/dev/null | sort) | head -1; }
    wait_for '[ -n "$(new_window)" ]' || fail "the pad's menu did not open"
    menu=$(new_window)
    wait_for '[ "$(import -window "$menu" -format %k info: 2>/dev/null)" -gt 2 ]' || fail "the pad's menu was not drawn"
    panel_settled
}

# The byte at INDEX (0-26) of the last SendUIPara in the device's log, as decimal.
last_sent_byte() {
    local hex
    hex=$(devsim log | sed -n 's/^SendUIPara //p' | tail -1)
    [ -n "$hex" ] || { echo none; return; }
    echo $((16#${hex:$(($1 * 2)):2}))
}

# Each click: wait for its record, then check it was the only one and holds VALUE at BYTE.
# A switch (a profile, a scene): exactly one record,, holding BYTE=VALUE for each pair given.
expect_one_record() { # BEFORE WHAT BYTE=VALUE...
    local before=$1 what=$2 pair
    shift 2
    wait_for '[ "$(sent_count)" -gt "$before" ]' || fail "$what: nothing sent"
    panel_settled
    [ "$(sent_count)" = $((before + 1)) ] || fail "$what: not one record: $(devsim log | tail -3)"
    for pair in "$@"; do
        [ "$(last_sent_byte "${pair%%=*}")" = "${pair#*=}" ] || fail "$what: byte ${pair%%=*} is $(last_sent_byte "${pair%%=*}"), not ${pair#*=}"
    done
}
click_and_expect() { # X Y COUNT BYTE VALUE WHAT
    click_at "$1" "$2"
    wait_for "[ \"\$(sent_count)\" -ge $3 ]" || fail "$6: nothing sent: $(devsim log)"
    panel_settled
    [ "$(sent_count)" = "$3" ] || fail "$6: expected one record per click: $(devsim log)"
    [ "$(last_sent_byte "$4")" = "$5" ] || fail "$6: $(devsim log)"
}

# Another program's window with the keyboard focus, as a game has it when a hotkey is pressed;
# its process in $other, for the test's trap.
show_other_program() {
    xmessage -name focuswin "another program" &
    other=$!
    wait_for 'window_shown focuswin' || fail "the other program's window did not show"
    focus_other
}
focus_other() {
    xdotool search --name focuswin windowfocus
    wait_for '[ "$(xdotool getwindowfocus getwindowname)" = focuswin ]' || fail "the other window did not get the focus"
}

# The recorder page's take saved to PATH through the save dialog; the box that tells how it went
# is closed again, its window id in $tip.
chooser_open() { [ -n "$(xdotool search --onlyvisible --name '^请输入要保存' 2>/dev/null)" ]; }
outcome_box() { xdotool search --onlyvisible --name '^(消息|错误)$' 2>/dev/null | head -1 | grep .; }
save_take_as() { # PATH
    click_at $((186 + 440 + 41)) $((328 + 180 + 13)) # Save
    wait_for chooser_open || fail "Save opened no file chooser"
    panel_settled
    [ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/save_dialog.png"
    click_at 528 453 # the dialog's file name box
    xdotool key ctrl+a
    xdotool type --delay 5 "$1"
    panel_settled
    click_at 752 491 # the dialog's Save button
    wait_s=30 wait_for 'outcome_box' || fail "no box after saving $1"
    tip=$(outcome_box)
    xdotool key Return
    wait_for '! outcome_box' || fail "the outcome box did not close"
}

# The hotkey capture dialog, as a hand uses it: focused, KEYs pressed and shown, then Confirm
# hovered (it lights up) and clicked, and the dialog gone.
capture_dialog() { xdotool search --onlyvisible --name '^设置快捷键$' 2>/dev/null | head -1; }
capture_keys() { # KEY...
    local win prompt
    wait_for '[ -n "$(capture_dialog)" ]' || fail "no capture dialog for $*"
    win=$(capture_dialog)
    xdotool windowfocus "$win"
    wait_for '[ "$(xdotool getwindowfocus)" = "$win" ]' || fail "the capture dialog has no focus"
    prompt=$(import -window "$win" -depth 8 rgb:- | md5sum)
    xdotool key "$@"
    wait_for '[ "$(import -window "$win" -depth 8 rgb:- | md5sum)" != "$prompt" ]' || fail "the dialog did not show $*"
    [ -n "${E2E_SHOTS:-}" ] && [ "$1" = ctrl+alt+q ] && import -window root "$E2E_SHOTS/capture_dialog.png"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    # The pointer leaves the dialog first: the last dialog's Confirm was where this one's is.
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 5))
    panel_settled
    # The pointer's leaving handled and drawn: the same picture twice in a row.
    local again=""
    prompt=$(import -window "$win" -depth 8 rgb:- | md5sum)
    wait_s=3 wait_for 'again=$prompt; sleep 0.1; prompt=$(import -window "$win" -depth 8 rgb:- | md5sum); [ "$prompt" = "$again" ]'
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 20))
    wait_for '[ "$(import -window "$win" -depth 8 rgb:- | md5sum)" != "$prompt" ]' || fail "Confirm did not light up under the mouse"
    xdotool click 1
    wait_for '[ -z "$(capture_dialog)" ]' || fail "the capture dialog stayed open for $*"
}
