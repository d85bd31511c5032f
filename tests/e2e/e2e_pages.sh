#!/bin/bash
# The real panel under Xvfb: clicks at the controls' places reach the virtual device, and a
# device-side change redraws the page.
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_prepare "$1"
e2e_start
devsim log --clear >/dev/null

click_and_expect 257 184 1 3 8 "volume 1 (top of slider 1) not sent as 8"
click_and_expect 953 151 2 7 1 "ducking (off at start) did not start at level 1"
click_and_expect 313 34 3 13 0 "left switch (on at start) not turned off"

preset() { echo $((186 + 50 + ($1 % 4) * 84 + 41)) $((328 + 70 + ($1 / 4) * 43 + 13)); }
xdotool mousemove 5 5
main=$(pixel $(at $(preset 5)))
click_at 95 433 # navigation: EQ page
xdotool mousemove 5 5
wait_for '[ "$(pixel $(at $(preset 5)))" != "$main" ]' || fail "the EQ page did not show"
off=$(pixel $(at $(preset 5)))
click_and_expect $(preset 5) 4 21 5 "EQ preset 5 not sent"

xdotool mousemove 5 5
wait_for '[ "$(pixel $(at $(preset 5)))" != "$off" ]' || fail "selected and unselected presets look alike"
on=$(pixel $(at $(preset 5)))
devsim set eqPreset=2 >/dev/null || fail "devsim set"
wait_for '[ "$(pixel $(at $(preset 2)))" = "$on" ]' || fail "the device's preset 2 is not shown selected"
wait_for '[ "$(pixel $(at $(preset 5)))" = "$off" ]' || fail "preset 5 still shown selected"
echo "PASS"
