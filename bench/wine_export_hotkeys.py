#!/usr/bin/env python3
"""Presses keypad 1 every 200 ms and times each press to its "Play" line in the player's log.
   wine_export_hotkeys.py PLAYER_LOG DONE_FILE
Runs until DONE_FILE exists; prints one latency in milliseconds a line ("lost" for a press that
played nothing within a second)."""
import os, subprocess, sys, time

log, done = sys.argv[1], sys.argv[2]

def plays():
    try:
        with open(log, "rb") as f:
            return f.read().count(b"Play")
    except OSError:
        return 0

while not os.path.exists(done):
    before = plays()
    start = time.monotonic()
    subprocess.run(["xdotool", "key", "KP_1"], check=False)
    latency = None
    while time.monotonic() - start < 1.0:
        if plays() > before:
            latency = (time.monotonic() - start) * 1000
            break
        time.sleep(0.001)
    print("lost" if latency is None else "%.1f" % latency, flush=True)
    time.sleep(max(0.0, 0.2 - (time.monotonic() - start)))
