#!/bin/bash
# The bridged device library beside the virtual one: bench_bridge with a copy of devbridge.so
# alone and one beside the Windows build's devbridge.dll (the virtual device, standing for the
# maker's), in the shared Wine prefix.
#   bench/bridge_latency.sh [CALLS]   (after tools/build.sh and tools/build-windows.sh)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/wine_prefix.sh"
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/virtual" "$work/bridged"
cp "$root/build/dist/devbridge.so" "$work/virtual/"
cp "$root/build/dist/devbridge.so" "$root/build/dist/rx40-bridge.exe" "$root/build-windows/dist/devbridge.dll" "$work/bridged/"
export RX40_DEVSIM_DELAY_MS=0 RX40_DEVSIM_SOCKET=$work/dev.sock
wineserver -p
"$root/build/bench/bench_bridge" "$work/virtual" "$work/bridged" "${1:-2000}"
