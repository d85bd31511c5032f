#!/bin/bash
# The Debian package as users get it: installed with dpkg, its files valid for the desktop, and
# the panel started from PATH by a user who is not root. A page switch, a hotkey set through
# the capture dialog, the online list from a local HTTPS server and a saved take all survive a
# restart in ~/.local/share/rx40panel, and nothing is written below /opt/rx40panel.
#   e2e_installed.sh DEB SERVER_EXE CERT_DIR   (as root: it installs the package, and removes it
#   again unless it was installed before)
. "$(dirname "$0")/../support/e2e_lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
deb=$1 server_exe=$2 certs=$3
[ "$(id -u)" = 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
[ -f "$deb" ] || fail "no package $deb (cpack -G DEB in the build folder)"
command -v jackd >/dev/null || fail "jackd is not installed"
was_installed=$(dpkg-query -W -f '${Status}' rx40panel 2>/dev/null | grep -c 'install ok installed')
server="" jack=""
cleanup() {
    kill $other $panel $server $jack $xvfb 2>/dev/null
    [ "$was_installed" = 1 ] || dpkg -r rx40panel >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
dpkg -i "$deb" >"$work/dpkg.out" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.out")"
opt=/opt/rx40panel
# The description as apt show and software centres read it: the synopsis once, no stray ";".
description=$(dpkg-query -W -f '${Description}' rx40panel)
[ "$(echo "$description" | grep -c 'Control panel for the RX40')" = 1 ] || fail "the synopsis is repeated: $description"
echo "$description" | grep -q '^ *;' && fail "stray characters in the description: $description"
[ "$(readlink -f /usr/bin/rx40panel)" = "$opt/rx40panel" ] || fail "/usr/bin/rx40panel is not the program's link"
desktop-file-validate /usr/share/applications/rx40panel.desktop || fail "the desktop entry is not valid"
appstreamcli validate --no-net /usr/share/metainfo/io.github.rx40panel.metainfo.xml >"$work/as.out" 2>&1 ||
    fail "the AppStream file is not valid: $(cat "$work/as.out")"
# The icon at every size the desktops ask for, each PNG of its size, and scalable.
for size in 16 24 32 48 64 128 256; do
    [ "$(identify -format '%wx%h' "/usr/share/icons/hicolor/${size}x${size}/apps/rx40panel.png" 2>/dev/null)" = "${size}x${size}" ] ||
        fail "no ${size}-pixel icon"
done
/usr/bin/python3 -c "import sys, xml.etree.ElementTree as e; r = e.parse(sys.argv[1]).getroot()
assert r.tag.endswith('svg') and r.get('viewBox') == '0 0 32 32'" /usr/share/icons/hicolor/scalable/apps/rx40panel.svg ||
    fail "no scalable icon"
[ "$(man -w rx40panel 2>/dev/null)" = /usr/share/man/man1/rx40panel.1.gz ] || fail "no manual page"
MANWIDTH=80 man rx40panel 2>/dev/null | grep -q -- '--profile save' || fail "the manual page does not read"
[ ! -e "$opt/setting" ] && [ ! -e "$opt/wav" ] || fail "folders for user files in the package"
# The integrations, where the build had Node.js to make them.
if [ "${E2E_INTEGRATIONS:-ON}" = ON ]; then
    # The Stream Deck plugin for OpenDeck: a sound package, whose code finds the installed program.
    plugin=/usr/share/rx40panel/io.github.rx40panel.streamDeckPlugin
    unzip -tq "$plugin" >/dev/null || fail "no sound Stream Deck plugin at $plugin"
    found=$(env -u RX40PANEL_PROGRAM node --input-type=module -e \
        "import('$here/../../integrations/streamdeck/src/find_program.js').then((m) => console.log(m.find_program()))")
    [ "$found" = /usr/bin/rx40panel ] || fail "the plugin looks for the program at $found"
    # The Companion module's package: the module and its manifest.
    tar -tzf /usr/share/rx40panel/tavri-rx40panel.tgz | grep -qx pkg/companion/manifest.json ||
        fail "no Companion module package"
fi

# "nobody", with a home of its own; everything it starts runs as it.
run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
mkdir -p "$work/home" "$work/run"
chown 65534 "$work/home" "$work/run"
chmod 700 "$work/run"
chmod 1777 "$work" # the device's and the player's logs
unset XDG_DATA_HOME XDG_CONFIG_HOME
data=$work/home/.local/share/rx40panel
touch "$work/before"
sleep 1 # file times below have a second's grain on some file systems

"$server_exe" "$certs/server.pem" "$certs/server.key" "$here/../data/online_list.xml" "$work/port" >"$work/server.out" 2>&1 &
server=$!
wait_for '[ -s "$work/port" ]' || fail "the list server did not start"
export RX40_LIST_HOSTS="127.0.0.1:$(cat "$work/port"),127.0.0.1:1" SSL_CERT_FILE=$certs/ca.pem
export RX40_PLAYER_LOG=$work/player.log JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
"${run_as[@]}" jackd --no-realtime -d dummy -r 48000 -p 512 -C 2 -P 2 >"$work/jack.out" 2>&1 &
jack=$!
wait_for '"${run_as[@]}" jack_lsp' || fail "the JACK server did not start: $(cat "$work/jack.out")"

# For the whole test, not the start alone: the device and the panel are reached there later too.
e2e_folder=$opt e2e_program=rx40panel e2e_default_socket=1
e2e_start
status_field() { "${run_as[@]}" rx40panel --status --json | jq -r ".$1"; }
[ "$(status_field dataFolder)" = "$data" ] || fail "data folder: $(status_field dataFolder)"
sset() { sed -n "s/^$1=//p" "$data/setting/set.ini" 2>/dev/null | tr -d '\r'; }

# The library page: the online list.
click_at 95 481
click_at $((186 + 99 + 51)) $((328 + 76 + 15)) # refresh
wait_s=20 wait_for '[ -s "$data/setting/list_new.xml" ]' || fail "no list file: $(cat "$work/server.out")"
cmp -s "$data/setting/list_new.xml" "$here/../data/online_list.list_new.xml" || fail "the list file differs"

# The recorder: a take of two seconds, saved as MP3 into the data folder through the dialog.
click_at 95 337
mode=$(sset mode)
[ -n "$mode" ] || fail "the page switch was not saved: $(ls -lR "$data")"
record=$(echo $((186 + 80 + 41)) $((328 + 180 + 13)))
click_at $record
wait_for 'ls "$data"/wav/data*.wav' || fail "no take started: $(tail -5 "$work/panel.out")"
sleep 2
click_at $record
wait_for 'take_finished "$(ls "$data"/wav/data*.flac)"' || fail "no take was stopped"
saved="$data/saved take.mp3"
save_take_as "$saved"
[ -s "$saved" ] || fail "the take was not saved: $(ls -l "$data")"
[ -s "$data/log.log" ] || fail "no export log in the data folder"

# The sound board on, and keypad 1 for the first pad through "Custom...".
show_sound_board
click_at $((board_x + 90 + 22)) $((22 + 14))
wait_for '[ "$(sset texiaofast)" = 1 ]' || fail "texiaofast not saved"
visible_windows() { xdotool search --onlyvisible --class . 2>/dev/null | wc -l; }
before=$(visible_windows)
click_at $((pad_x + 71 + 10)) $((pad_y + 17 + 8))
wait_for '[ "$(visible_windows)" -gt "$before" ]' || fail "the pad's menu did not open"
xdotool key Up Return # the last item: "Custom..."
capture_keys KP_1
wait_for 'grep -q "key=\"6356992\"" "$data/setting/hotkey.xml"' || fail "keypad 1 not in the hotkey file"

# A profile saved by the user lands in the data folder, beside the other settings.
"${run_as[@]}" rx40panel --profile save "Mic 1" || fail "--profile save failed"
grep -q '<profile name="Mic 1">' "$data/setting/profiles.xml" || fail "no profiles.xml in the data folder: $(ls -l "$data/setting")"

# A restart from the desktop entry's command: everything as it was.
kill -TERM $panel
wait $panel 2>/dev/null
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/rx40panel.desktop)
"${run_as[@]}" $exec_line >"$work/panel.out" 2>&1 &
panel=$!
wait_s=30 wait_for '[ "$(events_seen 3)" -gt 0 ]' || fail "the panel did not start again"
panel_settled
[ "$(sset mode)" = "$mode" ] && [ "$(sset texiaofast)" = 1 ] || fail "set.ini after the restart: $(cat "$data/setting/set.ini")"
[ "$("${run_as[@]}" rx40panel --profiles)" = "Mic 1" ] || fail "the profile after the restart: $("${run_as[@]}" rx40panel --profiles)"
# Shell completion as bash loads it for the user: commands, and the running panel's profiles (a
# name with a blank stays one word).
completion=/usr/share/bash-completion/completions/rx40panel
complete_line() { # WORDS...: what completing the last word offers, a line each
    "${run_as[@]}" bash -c '. "$0"; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _rx40panel; printf "%s\n" "${COMPREPLY[@]}"' \
        "$completion" rx40panel "$@"
}
[ "$(complete_line --mu)" = --mute ] || fail "completion of --mu: $(complete_line --mu)"
[ "$(complete_line --profile M)" = 'Mic\ 1' ] || fail "completion of a profile: $(complete_line --profile M)"
# zsh's: its completion function, with zsh's own offering calls standing in (zsh filters by what
# is typed itself), every candidate a line.
zsh_offers() { # WORDS...
    "${run_as[@]}" zsh -f -c '
        compadd() { local take=0 x; for x in "$@"; do if [[ $x == -a ]]; then take=1; elif (( take )); then print -rl -- "${(@P)x}"; take=0; else print -r -- "$x"; fi; done; }
        _values() { shift; print -rl -- "$@"; }
        _describe() { local -a described; described=("${(@P)${@[-1]}}"); print -rl -- "${described[@]%%:*}"; }
        source "$0"
        words=(rx40panel "$@"); CURRENT=$#words; _rx40panel' /usr/share/zsh/vendor-completions/_rx40panel "$@"
}
zsh_offers "" | grep -qx -- --mute || fail "zsh's completion of a command: $(zsh_offers "")"
zsh_offers --profile M | grep -qx "Mic 1" || fail "zsh's completion of a profile: $(zsh_offers --profile M)"
zsh_offers --mute 1 "" | grep -qx toggle || fail "zsh's completion of a mute: $(zsh_offers --mute 1 "")"
cmp -s "$data/setting/list_new.xml" "$here/../data/online_list.list_new.xml" || fail "the list file changed"
[ -s "$saved" ] || fail "the saved take is gone"
show_other_program
: >"$RX40_PLAYER_LOG"
xdotool key KP_1
wait_for 'grep -q "^Play$" "$RX40_PLAYER_LOG"' || fail "keypad 1 played nothing after the restart"
kill $other
[ -z "$(tip_boxes)" ] || fail "a save failed"
[ -z "$(find "$opt" -newer "$work/before")" ] || fail "written below $opt: $(find "$opt" -newer "$work/before")"
kill -TERM $panel
wait $panel 2>/dev/null
echo "PASS"
