#!/bin/bash
# The remote page: off after a fresh install; on (as the tray's item leaves set.ini), the page in
# Debian's chromium shows the device, a click on its mute button puts one record at the device,
# changes at the device reach it, other sites and names are refused and 550 clients leave the
# panel answering (tests/e2e_remote_page.py); with network access the token is needed; and the
# page in English.
#   e2e_remote_page.sh DIST
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_prepare "$1"
cp "$(dirname "$0")/../data/online_list.list_new.xml" "$work/prog/setting/list_new.xml"
# A sound whose name is markup: the page shows it as text.
cp "$work/prog/sound/ding.mp3" "$work/prog/sound/<img src=x onerror=document.title='owned'>.mp3"
export RX40_PLAYER_LOG=$work/player.log
e2e_start
py() { /usr/bin/python3 "$(dirname "$0")/e2e_remote_page.py" "$1" "$work/prog" ${E2E_SHOTS:-} || fail "the $1 step"; }
restart() { # SETTING=VALUE...: set.ini's lines, then the panel again
    kill -TERM $panel
    wait $panel 2>/dev/null
    local line
    grep -qs '^\[sset\]' "$work/prog/setting/set.ini" || echo '[sset]' >>"$work/prog/setting/set.ini"
    for line in "$@"; do
        sed -i "/^${line%%=*}=/d" "$work/prog/setting/set.ini"
        sed -i "/^\[sset\]/a $line" "$work/prog/setting/set.ini"
    done
    e2e_launch
}

# A fresh install: nothing listens.
curl -s -o /dev/null http://127.0.0.1:40440/ && fail "the page is on after a fresh install"
grep -q "^remotePage=1" "$work/prog/setting/set.ini" && fail "set.ini has the page on"

restart remotePage=1
wait_for 'curl -s -o /dev/null http://127.0.0.1:40440/' || fail "the page did not come on"
py page
restart remoteNetwork=1
wait_for 'curl -s -o /dev/null http://127.0.0.1:40440/' || fail "the page did not come on with network access"
py network
export RX40_LANG=en
restart remoteNetwork=0
wait_for 'curl -s -o /dev/null http://127.0.0.1:40440/' || fail "the page did not come on in English"
py english
echo "PASS"
