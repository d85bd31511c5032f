"""From OBS's scene change to the record at the virtual device: SWITCHES times a client of its
own asks OBS (obs-websocket 5) to switch its program scene between two scenes mapped to two
profiles, and notes when OBS's CurrentProgramSceneChanged reaches it and when the device's call
log gains the record. Prints the median and worst of each part.
  obs_switch_latency.py PORT PASSWORD CALL_LOG [SWITCHES]"""
import base64
import hashlib
import json
import os
import statistics
import sys
import time

import websocket  # Debian's python3-websocket

port, password, call_log = sys.argv[1], sys.argv[2], sys.argv[3]
switches = int(sys.argv[4]) if len(sys.argv) > 4 else 50


def auth(salt, challenge):
    secret = base64.b64encode(hashlib.sha256((password + salt).encode()).digest()).decode()
    return base64.b64encode(hashlib.sha256((secret + challenge).encode()).digest()).decode()


ws = websocket.create_connection("ws://127.0.0.1:%s/" % port, timeout=5)
hello = json.loads(ws.recv())["d"]["authentication"]
ws.send(json.dumps({"op": 1, "d": {"rpcVersion": 1, "eventSubscriptions": 1 << 2,
                                   "authentication": auth(hello["salt"], hello["challenge"])}}))
assert json.loads(ws.recv())["op"] == 2, "not identified"


def records():
    with open(call_log, "rb") as f:
        return f.read().count(b"SendUIPara ")


def switch(scene, request_id):
    ws.send(json.dumps({"op": 6, "d": {"requestType": "SetCurrentProgramScene", "requestId": request_id,
                                       "requestData": {"sceneName": scene}}}))
    while True:
        m = json.loads(ws.recv())
        if m["op"] == 5 and m["d"]["eventType"] == "CurrentProgramSceneChanged":
            return time.monotonic()


# OBS starts on "Game" and the device on the last profile saved ("Talk"): "Chat" first, which
# changes the scene and nothing at the device.
switch("Chat", "first")
time.sleep(0.5)
total, obs_part, panel_part = [], [], []
scene = "Chat"
for i in range(switches):
    scene = "Game" if scene == "Chat" else "Chat"
    before = records()
    start = time.monotonic()
    event = switch(scene, str(i))
    deadline = time.monotonic() + 5
    while records() == before:
        if time.monotonic() > deadline:
            sys.exit("switch %d to %s: no record at the device" % (i, scene))
        time.sleep(0.0005)
    done = time.monotonic()
    total.append((done - start) * 1000)
    obs_part.append((event - start) * 1000)
    panel_part.append((done - event) * 1000)
    time.sleep(0.1)

print("%d scene switches" % switches)
for label, values in (("scene change -> record at the device", total),
                      ("  OBS: request -> its event", obs_part),
                      ("  panel: event -> record", panel_part)):
    print("%-40s median %6.1f ms  worst %6.1f ms" % (label, statistics.median(values), max(values)))
