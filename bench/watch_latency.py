#!/usr/bin/python3
"""How long a change at the virtual device takes to reach `rx40panel --status --watch`: the time
from the devsim command's start to the watcher's new line, over CHANGES changes, beside the time
the devsim command itself takes (the line may come before it has returned).
   watch_latency.py PROGRAM_FOLDER CHANGES"""
import subprocess
import sys
import threading
import time

folder, changes = sys.argv[1], int(sys.argv[2])
watch = subprocess.Popen([folder + "/rx40panel", "--status", "--watch"], stdout=subprocess.PIPE, text=True)
lines = []
arrived = threading.Condition()


def read():
    for line in watch.stdout:
        with arrived:
            lines.append((time.monotonic(), line))
            arrived.notify_all()


threading.Thread(target=read, daemon=True).start()
with arrived:
    arrived.wait_for(lambda: lines, timeout=10)
times, commands = [], []
for i in range(changes):
    level = 1 + i % 8
    with arrived:
        seen = len(lines)
    started = time.monotonic()
    subprocess.run([folder + "/rx40-devsim", "set", "volume1=%d" % level], check=True, stdout=subprocess.DEVNULL)
    commands.append((time.monotonic() - started) * 1000)
    with arrived:
        if not arrived.wait_for(lambda: any('"volume1": %d,' % level in l for _, l in lines[seen:]), timeout=5):
            sys.exit("no line for change %d" % i)
        at = next(t for t, l in lines[seen:] if '"volume1": %d,' % level in l)
    times.append((at - started) * 1000)
watch.terminate()
for label, values in (("device change -> --status --watch line", times), ("  the devsim command alone", commands)):
    values.sort()
    print("%-40s median %5.1f ms  p90 %5.1f ms  worst %5.1f ms"
          % (label, values[len(values) // 2], values[len(values) * 9 // 10], values[-1]))
