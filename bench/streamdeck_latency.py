"""The Stream Deck plugin with the panel as users run it, through a stand-in of the Stream Deck
application: a key press (the mute key) to the record at the virtual device, and a change made at
the device (its mode) to the mode key's new state; median and worst over PRESSES each.
  streamdeck_latency.py PLUGIN_FOLDER PROGRAM_FOLDER CALL_LOG [PRESSES]"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from streamdeck_host import Host  # noqa: E402

plugin, folder, call_log = sys.argv[1], sys.argv[2], sys.argv[3]
presses = int(sys.argv[4]) if len(sys.argv) > 4 else 100
env = dict(os.environ, RX40PANEL_PROGRAM=os.path.join(folder, "rx40panel"))


def records():
    try:
        with open(call_log, "rb") as f:
            return f.read().count(b"SendUIPara ")
    except FileNotFoundError:  # nothing sent yet
        return 0


def payload(settings):
    return {"settings": settings, "coordinates": {"column": 0, "row": 0}, "controller": "Keypad", "state": 0,
            "isInMultiAction": False}


host = Host(plugin, env)
try:
    host.mark()
    host.send("willAppear", "io.github.rx40panel.mute", "mute", payload({"channel": 1}))
    for m in range(6):
        host.send("willAppear", "io.github.rx40panel.mode", "mode%d" % m, payload({"mode": m}))
    if not host.wait_for(lambda m: m.get("event") == "setState" and m["context"] == "mute", 10):
        sys.exit("the keys never showed the panel's state")
    time.sleep(0.5)

    press = []
    for i in range(presses):
        before = records()
        start = time.monotonic()
        host.send("keyDown", "io.github.rx40panel.mute", "mute", payload({"channel": 1}))
        deadline = start + 5
        while records() == before:
            if time.monotonic() > deadline:
                sys.exit("press %d: no record" % i)
            time.sleep(0.0005)
        press.append((time.monotonic() - start) * 1000)
        host.send("keyUp", "io.github.rx40panel.mute", "mute", payload({"channel": 1}))
        time.sleep(0.05)

    change, command = [], []
    devsim = os.path.join(folder, "rx40-devsim")
    for i in range(presses):
        mode = i % 6
        host.mark()
        start = time.monotonic()
        subprocess.run([devsim, "set", "mode=%d" % mode], capture_output=True, check=True)
        command.append((time.monotonic() - start) * 1000)
        lit = host.wait_for(lambda m: m.get("event") == "setState" and m["context"] == "mode%d" % mode and
                            m["payload"]["state"] == 1, 5)
        if lit is None:
            # The mode it already had: nothing to show. Counted only when it changes.
            continue
        change.append((host.last_time - start) * 1000)
        time.sleep(0.05)

    def line(label, values):
        print("%-44s median %6.1f ms  worst %6.1f ms  (%d)" % (label, statistics.median(values), max(values), len(values)))

    line("key press -> record at the device", press)
    line("device change -> the key's new state", change)
    line("  of which the devsim command", command)
finally:
    host.close()
