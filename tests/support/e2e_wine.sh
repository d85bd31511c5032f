# Sourced by the Windows end-to-end tests and benchmarks: the panel's windows under Wine on a
# virtual X server without a window manager.
# (Expects wait_for from e2e_wait.sh.)

# A click as a hand makes it: under Wine a press and release in the same instant can be lost
# on the title bar's buttons and in message boxes.
press() { xdotool mousemove "$1" "$2" sleep 0.2 mousedown "${3:-1}" sleep 0.15 mouseup "${3:-1}"; }

# The panel's open menu, shown and drawn: its geometry in M_X M_Y M_WIDTH M_HEIGHT. Read again on
# each call, as Wine maps a menu before it places and sizes it.
wine_menu() {
    local w
    for w in $(xwininfo -root -tree | grep '"menu": ("rx40panel.exe"' | awk '{print $1}'); do
        xwininfo -id "$w" | grep -q IsViewable || continue
        eval "$(xdotool getwindowgeometry --shell "$w" | sed 's/^/M_/')"
        [ "$M_WIDTH" -gt 50 ] &&
            [ "$(import -window root -crop "${M_WIDTH}x${M_HEIGHT}+$M_X+$M_Y" -format %k info: 2>/dev/null)" -gt 2 ] && return 0
    done
    return 1
}

# Wine's windows that show TITLE: xdotool cannot match their non-ASCII names (Wine's WM_NAME holds
# "?" for them), so compare _NET_WM_NAME as xprop prints it, bytes beyond ASCII in octal.
shown_titled() {
    local want w
    want=$(python3 -c 'import sys; print("".join(chr(b) if b < 128 else "\\%03o" % b for b in sys.argv[1].encode()))' "$1")
    for w in $(xdotool search --onlyvisible --class rx40panel.exe 2>/dev/null); do
        [ "$(LC_ALL=C xprop -id "$w" -notype _NET_WM_NAME 2>/dev/null)" = "_NET_WM_NAME = \"$want\"" ] && echo "$w"
    done
}

# The tray icon's tooltip: Wine's window for the icon (the panel's small one) carries it as its
# name.
tray_tooltip() {
    local w
    for w in $(xdotool search --class rx40panel.exe 2>/dev/null); do
        [ "$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p')" -le 64 ] || continue
        LC_ALL=C xprop -id "$w" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(Tavri.*\)"$/\1/p' |
            python3 -c 'import sys, codecs; print(codecs.escape_decode(sys.stdin.read().strip().encode())[0].decode())' |
            grep . && return
    done
}
# Wine's tray balloons on the screen, one window id a line.
tray_balloons() { xwininfo -root -tree | grep '"explorer.exe"' | grep -v ' 1x1+\|"Wine System Tray"' | awk '{print $1}'; }

# Presses X Y (a button of the window titled TITLE) until that window is gone; without a window
# manager the first click may only activate it. False when it stays.
press_until_gone() { # TITLE X Y
    local _
    gone_title=$1
    for _ in 1 2 3; do
        press "$2" "$3"
        wait_s=2 wait_for '[ -z "$(shown_titled "$gone_title")" ]' && return 0
    done
    return 1
}

# The hotkey capture dialog, open: it takes the keyboard, shows KEY pressed, and Confirm closes it.
wine_capture() { # KEY
    local win prompt
    wait_for '[ -n "$(shown_titled 设置快捷键)" ]' || fail "no capture dialog for $1"
    win=$(shown_titled 设置快捷键 | head -1)
    eval "$(xdotool getwindowgeometry --shell "$win" | sed 's/^/D_/')"
    press $((D_X + D_WIDTH / 2)) $((D_Y + 10)) # the dialog takes the keyboard
    xdotool windowfocus "$win" 2>/dev/null
    prompt=$(import -window "$win" -depth 8 rgb:- | md5sum)
    xdotool key "$1"
    wait_for '[ "$(import -window "$win" -depth 8 rgb:- | md5sum)" != "$prompt" ]' || fail "the dialog did not show $1"
    [ -n "${E2E_SHOTS:-}" ] && import -window root "$E2E_SHOTS/windows_capture_$1.png"
    press $((D_X + D_WIDTH / 2)) $((D_Y + D_HEIGHT - 20)) # Confirm
    wait_for '[ -z "$(shown_titled 设置快捷键)" ]' || fail "the capture dialog stayed open after $1"
}
