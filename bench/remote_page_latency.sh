#!/bin/bash
# The remote page's push: how long a change at the virtual device takes to show on the page open
# in Debian's chromium (bench/remote_page_latency.py), with the panel as a user runs it.
#   bench/remote_page_latency.sh [build/dist] [CHANGES]
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/support/e2e_lib.sh"
e2e_prepare "${1:-$root/build/dist}"
printf '[sset]\nremotePage=1\n' >"$work/prog/setting/set.ini"
e2e_start
/usr/bin/python3 "$root/bench/remote_page_latency.py" "$work/prog" "${2:-100}"
