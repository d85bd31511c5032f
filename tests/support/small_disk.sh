#!/bin/bash
# Runs a command with RX40_SMALL_DISK naming an empty folder on a small file system of its own
# (a tmpfs of SIZE), unmounted afterwards. Exits 77 (skipped) where nothing can be mounted.
# Usage: small_disk.sh SIZE COMMAND...
set -uo pipefail
size=$1
shift
dir=$(mktemp -d /tmp/rx40-small-disk.XXXXXX)
if ! mount -t tmpfs -o "size=$size,mode=1777" rx40-small-disk "$dir" 2>/dev/null; then
    rmdir "$dir"
    echo "cannot mount a small file system here (needs root)"
    exit 77
fi
trap 'umount -l "$dir"; rmdir "$dir"' EXIT
RX40_SMALL_DISK=${RX40_SMALL_DISK_PREFIX:-}$dir "$@"
