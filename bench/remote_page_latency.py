"""From a change at the device to the open remote page: CHANGES times `rx40-devsim set volume3=N`
(a new N each time), the page in chromium noting when each state arrives (Date.now()). Prints the
median, 90th percentile and worst over the changes, the same for the devsim command alone (a
process start, whose outliers are this machine's), and from the command's return to the page.
  remote_page_latency.py PROGRAM_FOLDER [CHANGES]"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
from browser import Browser  # noqa: E402

folder = sys.argv[1]
changes = int(sys.argv[2]) if len(sys.argv) > 2 else 100
devsim = os.path.join(folder, "rx40-devsim")
with Browser() as b:
    b.open("http://127.0.0.1:40440/")
    if not b.wait_for("document.getElementById('model').textContent === 'KQ3'", 20):
        sys.exit("the page never showed the device")
    latencies, commands = [], []
    value = int(b.eval("window.rx40.arrivals.slice(-1)[0][1].volume3"))
    for i in range(changes):
        value = value % 8 + 1
        start = time.time() * 1000
        subprocess.run([devsim, "set", "volume3=%d" % value], capture_output=True, check=True)
        commands.append(time.time() * 1000 - start)
        expression = ("(window.rx40.arrivals.find(a => a[0] >= %f && a[1].volume3 === %d) || [0])[0]" % (start, value))
        arrived = 0
        deadline = time.time() + 5
        while not arrived and time.time() < deadline:
            arrived = b.eval(expression)
            if not arrived:
                time.sleep(0.005)
        if not arrived:
            sys.exit("change %d never reached the page" % i)
        latencies.append(arrived - start)
        time.sleep(0.05)

    def line(label, values):
        values = sorted(values)
        p90 = values[int(len(values) * 0.9) - 1]
        print("%-34s median %6.1f ms  p90 %6.1f ms  worst %6.1f ms" % (label, statistics.median(values), p90, values[-1]))

    print("%d changes" % changes)
    line("device change -> open page", latencies)
    line("  of which the devsim command", commands)
    line("from the command's return", [max(0.0, l - c) for l, c in zip(latencies, commands)])
    slowest = sorted(range(changes), key=lambda i: -latencies[i])[:5]
    print("slowest: " + ", ".join("#%d %.0f ms (devsim %.0f ms)" % (i, latencies[i], commands[i]) for i in slowest))
