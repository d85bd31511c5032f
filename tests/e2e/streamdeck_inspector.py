"""The plugin's property inspector in headless chromium, as the Stream Deck application opens it:
the page loaded from the plugin's folder, connectElgatoStreamDeckSocket called with a socket of
the application's side (here). Each action's setting is saved as it is chosen, its lists asked
of the plugin, and the page is in the application's language.
  streamdeck_inspector.py PLUGIN_FOLDER"""
import asyncio
import json
import os
import sys
import threading
import time

import websockets  # Debian's python3-websockets

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from browser import Browser  # noqa: E402

folder = os.path.abspath(sys.argv[1])
received = []
loop = asyncio.new_event_loop()
sockets = []
ready = threading.Event()


def serve():
    asyncio.set_event_loop(loop)

    async def handler(socket):
        sockets.append(socket)
        try:
            async for text in socket:
                received.append(json.loads(text))
        except websockets.ConnectionClosed:
            pass

    async def start():
        global port
        server = await websockets.serve(handler, "127.0.0.1", 0)
        port = server.sockets[0].getsockname()[1]
        ready.set()

    loop.run_until_complete(start())
    loop.run_forever()


threading.Thread(target=serve, daemon=True).start()
ready.wait(10)


def fail(what):
    print("FAIL:", what)
    sys.exit(1)


def wait(match, seconds=5):
    deadline = time.time() + seconds
    while time.time() < deadline:
        for m in received:
            if match(m):
                return m
        time.sleep(0.02)
    return None


def reply(message):
    asyncio.run_coroutine_threadsafe(sockets[-1].send(json.dumps(message)), loop).result(5)


cases = [("mute", "en", {"channel": 2}), ("mode", "zh_CN", {}), ("profile", "en", {"profile": "Game"}),
         ("pad", "zh_CN", {}), ("level", "en", {}), ("preset", "en", {})]
shots = os.environ.get("E2E_SHOTS")
with Browser(width=360, height=220) as b:
    for action, language, settings in cases:
        received.clear()
        sockets.clear()
        b.open("file://" + os.path.join(folder, "ui", "inspector.html"))
        b.wait_for("typeof window.connectElgatoStreamDeckSocket === 'function'")
        info = json.dumps({"application": {"language": language, "platform": "linux", "version": "6.9"}})
        action_info = json.dumps({"action": "io.github.rx40panel." + action, "context": "ctx", "device": "DECK1",
                                  "payload": {"settings": settings, "coordinates": {"column": 0, "row": 0}}})
        b.eval("connectElgatoStreamDeckSocket(%d, 'pi-%s', 'registerPropertyInspector', %s, %s)" %
               (port, action, json.dumps(info), json.dumps(action_info)))
        if not wait(lambda m: m.get("event") == "registerPropertyInspector" and m.get("uuid") == "pi-" + action):
            fail("%s: the inspector did not register" % action)
        asked = wait(lambda m: m.get("event") == "sendToPlugin" and m["payload"].get("request") == "lists")
        if not asked:
            fail("%s: the inspector did not ask for the lists" % action)
        reply({"event": "sendToPropertyInspector", "action": asked["action"], "context": "pi-" + action,
               "payload": {"lists": {"profiles": ["Game", "Chat"], "pads": ["airhorn", "ding"], "presets": ["Hall"],
                                     "lang": "zh"}}})
        zh = language.startswith("zh")
        if action in ("mute", "level", "mode"):
            key = "mode" if action == "mode" else "channel"
            if b.eval("document.getElementById('%s').value" % key) != str(settings.get(key, 0 if key == "mode" else 1)):
                fail("%s: the setting is not shown" % action)
            b.eval("const s = document.getElementById('%s'); s.value = '3'; s.dispatchEvent(new Event('change'))" % key)
            if not wait(lambda m: m.get("event") == "setSettings" and m["payload"].get(key) == 3):
                fail("%s: choosing 3 saved nothing: %s" % (action, received))
            label = b.eval("document.querySelector('label').textContent")
            if zh != any("\u4e00" <= ch <= "\u9fff" for ch in label):
                fail("%s: not in the application's language: %s" % (action, label))
        else:
            key = {"profile": "profile", "pad": "sound", "preset": "preset"}[action]
            expected = {"profile": 2, "pad": 2, "preset": 3}[action]
            if not b.wait_for("document.getElementById('choices').options.length === %d" % expected):
                fail("%s: the panel's list is not offered" % action)
            b.eval("const i = document.getElementById('%s'); i.value = 'Chat'; i.dispatchEvent(new Event('change'))" % key)
            if not wait(lambda m: m.get("event") == "setSettings" and m["payload"].get(key) == "Chat"):
                fail("%s: a name saved nothing" % action)
        if shots:
            b.screenshot(os.path.join(shots, "streamdeck_inspector_%s_%s.png" % (action, language[:2])))
print("PASS")
