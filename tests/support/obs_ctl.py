"""Drives a running OBS over obs-websocket 5 as any client would: identifies with the password,
sends one request and prints its response data as JSON.
  obs_ctl.py PORT PASSWORD REQUEST [JSON_DATA]
  e.g. obs_ctl.py 4455 secret SetCurrentProgramScene '{"sceneName": "Game"}'"""
import base64
import hashlib
import json
import sys

import websocket  # Debian's python3-websocket


def auth(password, salt, challenge):
    secret = base64.b64encode(hashlib.sha256((password + salt).encode()).digest()).decode()
    return base64.b64encode(hashlib.sha256((secret + challenge).encode()).digest()).decode()


def main():
    port, password, request = sys.argv[1], sys.argv[2], sys.argv[3]
    data = json.loads(sys.argv[4]) if len(sys.argv) > 4 else {}
    ws = websocket.create_connection("ws://127.0.0.1:%s/" % port, timeout=5)
    hello = json.loads(ws.recv())["d"]
    identify = {"rpcVersion": 1, "eventSubscriptions": 0}
    if "authentication" in hello:
        a = hello["authentication"]
        identify["authentication"] = auth(password, a["salt"], a["challenge"])
    ws.send(json.dumps({"op": 1, "d": identify}))
    if json.loads(ws.recv())["op"] != 2:
        sys.exit("not identified")
    ws.send(json.dumps({"op": 6, "d": {"requestType": request, "requestId": "1", "requestData": data}}))
    while True:
        m = json.loads(ws.recv())
        if m["op"] == 7 and m["d"]["requestId"] == "1":
            status = m["d"]["requestStatus"]
            if not status["result"]:
                sys.exit("%s failed: %s" % (request, status))
            print(json.dumps(m["d"].get("responseData", {})))
            return


main()
