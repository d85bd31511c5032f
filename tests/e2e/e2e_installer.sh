#!/bin/bash
# The installer under Wine, in a fresh prefix of its own: silent install with and without the
# virtual device, an upgrade while the installed panel runs, the maker's devbridge.dll kept,
# the 32-bit folder for a 32-bit devbridge.dll, a silent uninstall that keeps the settings and
# one that removes them, each taking the user's login entry with it.
# The Stream Deck plugin as a component, and where it looks for the program.
#   e2e_installer.sh SETUP_EXE DIST64 DIST32 STREAMDECK_PLUGIN   (DISPLAY set: run by tools/test-windows.sh)
set -u
setup=$1 dist64=$2 dist32=$3 streamdeck=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tests/support/e2e_wait.sh"
work=$(mktemp -d)
panel=""
cleanup() {
    kill $panel 2>/dev/null
    wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/panel.out" ] && grep -v '^ALSA' "$work/panel.out" | tail -10; exit 1; }

export RX40_WINEPREFIX=$work/prefix
. "$root/tools/wine_prefix.sh"
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
c=$WINEPREFIX/drive_c
pf="$c/Program Files/rx40panel"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\rx40panel'
shortcut="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/rx40panel.lnk"
install() { timeout 120 wine "$setup" /S "$@" </dev/null >/dev/null 2>&1; }

# The installed folder holds DIST's program files with their bytes (the virtual device and
# the user's folders aside).
same_program() { # FOLDER DIST
    local f
    (cd "$2" && find . -type f ! -name devbridge.dll ! -name rx40-devsim.exe ! -path './setting/*' ! -path './wav/*') |
        while read -r f; do
            cmp -s "$1/$f" "$2/$f" || echo "$f"
        done >"$work/diff"
    [ ! -s "$work/diff" ] || fail "$1 is not $2's program: $(head -3 "$work/diff")"
}
start_panel() { # FOLDER
    (cd "$work" && exec env LC_ALL=zh_CN.UTF-8 RX40_DEVSIM_MODEL=KQ3 wine "$1/rx40panel.exe") >"$work/panel.out" 2>&1 &
    panel=$! panel_folder=$1
}
# The running panel's --status line.
panel_status() { (cd "$work" && timeout 30 wine "$panel_folder/rx40panel.exe" --status) 2>/dev/null | tr -d '\r'; }
connected_within() { wait_s=$1 wait_for 'panel_status | grep -q "^KQ3 connected"'; } # SECONDS
stop_panel() { kill $panel 2>/dev/null; { wait $panel; } 2>/dev/null; panel=""; }

# 1. A fresh silent install with the virtual device.
install /DEVSIM /STREAMDECK || fail "the silent install failed"
same_program "$pf" "$dist64"
cmp -s "$pf/devbridge.dll" "$dist64/devbridge.dll" || fail "the virtual device was not installed"
cmp -s "$pf/io.github.rx40panel.streamDeckPlugin" "$streamdeck" || fail "the Stream Deck plugin was not installed"
# Where the plugin looks for the program on Windows: the folder this entry names, read as the
# plugin reads reg's answer (Node for Windows does not run here; Wine's reg does).
found=$(wine reg query "$key" /v InstallLocation /reg:64 2>/dev/null | tr -d '\r' |
    node --input-type=module -e "import { install_location_of } from '$root/integrations/streamdeck/src/find_program.js';
        let t = ''; process.stdin.on('data', (d) => (t += d)).on('end', () => console.log(install_location_of(t)));")
[ "$found" = 'C:\Program Files\rx40panel' ] || fail "the plugin would not find the program: $found"
for f in LICENSE.txt THIRD_PARTY_NOTICES.txt uninstall.exe; do [ -f "$pf/$f" ] || fail "no $f"; done
# The libraries' own licence texts, not only their names (a phrase of each kind of licence).
for text in "TERMS AND CONDITIONS FOR USE, REPRODUCTION" "Version 2.1, February 1999" "Permission is hereby granted" \
    "Redistributions of source code" "COPYRIGHT NOTICE, DISCLAIMER, and LICENSE" "The IJG (Independent JPEG Group) License" \
    "jloup@gzip.org" "mingw-w64-libraries/winpthreads"; do
    grep -q "$text" "$pf/THIRD_PARTY_NOTICES.txt" || fail "no licence text with \"$text\" in the notices"
done
[ ! -e "$pf/setting" ] && [ ! -e "$pf/wav" ] || fail "folders for the user's files in the program folder"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
wine reg query "$key" /v DisplayVersion 2>/dev/null | grep -q "$(head -1 "$dist64/current_version.txt")" ||
    fail "no entry in the installed programs"
start_panel "$pf"
connected_within 20 || fail "the installed panel did not connect to the virtual device"

# 2. An upgrade while it runs: stopped first, files replaced, the user's files kept (also those
# an earlier version kept in the program folder).
mkdir -p "$pf/setting"
printf '[pset]\r\nlanguage=0\r\n[sset]\r\ntexiaoVol=42\r\n' >"$pf/setting/set.ini"
cp "$pf/setting/set.ini" "$work/set.ini"
cp "$dist64/sound/ding.mp3" "$pf/sound/my own sound.mp3"
echo damaged >>"$pf/icon.png"
cp "$pf/devbridge.dll" "$work/ours.dll"
install /DEVSIM || fail "the upgrade failed"
wait_for '! kill -0 $panel' || fail "the running panel was not stopped by the upgrade"
{ wait $panel; } 2>/dev/null
panel=""
same_program "$pf" "$dist64"
cmp -s "$pf/setting/set.ini" "$work/set.ini" || fail "set.ini changed: $(cat "$pf/setting/set.ini")"
[ -f "$pf/sound/my own sound.mp3" ] || fail "the imported sound is gone"
cmp -s "$pf/devbridge.dll" "$work/ours.dll" || fail "the installed devbridge.dll was replaced"

# 3. The maker's library stays byte for byte, with the virtual device chosen or not.
for option in /DEVSIM ""; do
    mkdir -p "$c/maker"
    printf 'MZ the maker'"'"'s library' >"$c/maker/devbridge.dll"
    cp "$c/maker/devbridge.dll" "$work/marker.dll"
    install $option '/D=C:\maker' || fail "install $option over the maker's library failed"
    cmp -s "$c/maker/devbridge.dll" "$work/marker.dll" || fail "the maker's devbridge.dll changed ($option)"
    [ ! -f "$c/maker/rx40-devsim.exe" ] || fail "the virtual device came with the maker's library ($option)"
    same_program "$c/maker" "$dist64"
done
# Without the virtual device and without a library: "not connected".
install '/D=C:\plain' || fail "install without the virtual device failed"
[ ! -f "$c/plain/devbridge.dll" ] || fail "a devbridge.dll came without the component"
start_panel "$c/plain"
wait_s=20 wait_for '[ "$(panel_status)" = "not connected" ]' || fail "the panel without a device library did not start, or connected: $(panel_status)"
stop_panel

# 4. A 32-bit devbridge.dll in the folder: the 32-bit program folder.
mkdir -p "$c/maker32"
cp "$dist32/devbridge.dll" "$c/maker32/devbridge.dll"
install '/D=C:\maker32' || fail "install beside a 32-bit library failed"
same_program "$c/maker32" "$dist32"
cmp -s "$c/maker32/devbridge.dll" "$dist32/devbridge.dll" || fail "the 32-bit library changed"
wait_for 'wine reg query "$key" /v Width | grep -q 32' ||
    fail "the entry does not say 32-bit: $(wine reg query "$key" 2>&1 | tr -d '\r')"

# 5. A silent uninstall of the first folder: program, shortcut and entry gone; settings kept,
# the login entry gone.
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
appdata="$c/users/$(id -un)/AppData/Roaming/rx40panel"
login_entry() { wine reg add "$run_key" /v rx40panel /d 'rx40panel.exe --hidden' /f >/dev/null 2>&1; }
login_entry_left() { wine reg query "$run_key" /v rx40panel >/dev/null 2>&1; }
mkdir -p "$appdata/setting"
cp "$work/set.ini" "$appdata/setting/set.ini"
login_entry
install >/dev/null # the entry names the Program Files folder again
# It copies itself to the temporary folder and goes on from there: wait for its last step.
wine "$pf/uninstall.exe" /S </dev/null >/dev/null 2>&1
wait_s=30 wait_for '! wine reg query "$key" && [ ! -e "$pf/rx40panel.exe" ] && [ ! -e "$pf/uninstall.exe" ] && [ ! -e "$pf/ui" ] && [ ! -f "$shortcut" ]'
[ ! -e "$pf/rx40panel.exe" ] && [ ! -e "$pf/uninstall.exe" ] && [ ! -e "$pf/ui" ] || fail "program files left: $(ls "$pf")"
[ ! -e "$pf/sound/ding.mp3" ] || fail "the installed sounds were left"
[ ! -e "$pf/devbridge.dll" ] || fail "the virtual device was left"
[ ! -f "$shortcut" ] || fail "the shortcut was left"
wine reg query "$key" >/dev/null 2>&1 && fail "the entry was left"
cmp -s "$pf/setting/set.ini" "$work/set.ini" || fail "the uninstall did not keep set.ini"
[ -f "$pf/sound/my own sound.mp3" ] || fail "the uninstall did not keep the imported sound"
cmp -s "$appdata/setting/set.ini" "$work/set.ini" || fail "the uninstall did not keep the user's data folder"
login_entry_left && fail "the uninstall left the login entry"

# 6. The same with the user's files removed: the program folder's and the user's data folder.
login_entry
install >/dev/null
wine "$pf/uninstall.exe" /S /REMOVEUSERFILES </dev/null >/dev/null 2>&1
wait_s=30 wait_for '! wine reg query "$key" && [ ! -e "$appdata" ] && [ ! -e "$pf/setting" ]'
[ ! -e "$appdata" ] || fail "the user's data folder was left: $(ls -R "$appdata")"
[ ! -e "$pf/setting" ] && [ ! -e "$pf/sound" ] || fail "the user's files in the program folder were left: $(ls -R "$pf")"
login_entry_left && fail "the uninstall left the login entry"
echo "PASS"
