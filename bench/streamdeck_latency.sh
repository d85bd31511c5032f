#!/bin/bash
# The Stream Deck plugin: key press -> record, device change -> key state (bench/streamdeck_latency.py).
#   bench/streamdeck_latency.sh [build/dist] [PRESSES]
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/support/e2e_lib.sh"
e2e_prepare "${1:-$root/build/dist}"
e2e_start
/usr/bin/python3 "$root/bench/streamdeck_latency.py" "$root/build/integrations/streamdeck/io.github.rx40panel.sdPlugin" \
    "$work/prog" "$RX40_DEVSIM_LOG" "${2:-100}"
