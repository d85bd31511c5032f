#!/bin/bash
# A change at the virtual device to the line of `rx40panel --status --watch` (bench/watch_latency.py),
# with the panel as a user runs it.
#   bench/watch_latency.sh [build/dist] [CHANGES]
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/support/e2e_lib.sh"
e2e_prepare "${1:-$root/build/dist}"
e2e_start
/usr/bin/python3 "$root/bench/watch_latency.py" "$work/prog" "${2:-100}"
