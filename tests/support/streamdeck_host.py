"""The Stream Deck application's side of a plugin's connection, for tests, written from Elgato's
description of the protocol: a WebSocket server on 127.0.0.1, the plugin started as the
application starts it (its folder as the working folder, "-port P -pluginUUID U -registerEvent E
-info JSON"), its registration awaited, then events sent to it and every message it sends kept.

  host = Host(plugin_folder, env)     # started; host.close() ends it and the plugin
  host.send(event, action, context, payload)
  host.wait_for(lambda m: ..., timeout) -> the first message kept (from now on) that matches
"""
import asyncio
import json
import os
import subprocess
import threading
import time

import websockets  # Debian's python3-websockets

UUID = "io.github.rx40panel"
DEVICE = "DECK1"


class Host:
    def __init__(self, folder, env=None, language="en"):
        self.messages = []  # (monotonic time, message) in arrival order
        self.seen = 0  # wait_for looks from here on
        self.lock = threading.Condition()
        self.socket = None
        self.loop = asyncio.new_event_loop()
        ready = threading.Event()
        self.thread = threading.Thread(target=self._serve, args=(ready,), daemon=True)
        self.thread.start()
        ready.wait(10)
        info = {
            "application": {"font": "sans-serif", "language": language, "platform": "linux",
                            "platformVersion": "6.1", "version": "6.9.0.21000"},
            "plugin": {"uuid": UUID, "version": "1.0.0.0"},
            "devicePixelRatio": 2,
            "colors": {"buttonPressedBackgroundColor": "#303030FF", "buttonPressedBorderColor": "#646464FF",
                       "buttonPressedTextColor": "#969696FF", "disabledColor": "#F7821B59",
                       "highlightColor": "#F7821BFF", "mouseDownColor": "#CF6304FF"},
            "devices": [{"id": DEVICE, "name": "Stream Deck +", "size": {"columns": 4, "rows": 2}, "type": 7}],
        }
        self.process = subprocess.Popen(
            ["node", "bin/plugin.js", "-port", str(self.port), "-pluginUUID", UUID,
             "-registerEvent", "registerPlugin", "-info", json.dumps(info)],
            cwd=folder, env=env or os.environ.copy(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        registration = self.wait_for(lambda m: m.get("event") == "registerPlugin", 20)
        if registration is None or registration.get("uuid") != UUID:
            raise RuntimeError("the plugin did not register: %s" % self.output())

    def _serve(self, ready):
        asyncio.set_event_loop(self.loop)

        async def handler(socket):
            self.socket = socket
            try:
                async for text in socket:
                    with self.lock:
                        self.messages.append((time.monotonic(), json.loads(text)))
                        self.lock.notify_all()
            except websockets.ConnectionClosed:
                pass  # the plugin ended

        async def start():
            server = await websockets.serve(handler, "127.0.0.1", 0)
            self.port = server.sockets[0].getsockname()[1]
            ready.set()

        self.loop.run_until_complete(start())
        self.loop.run_forever()

    def send(self, event, action=None, context=None, payload=None):
        message = {"event": event}
        if action is not None:
            message.update(action=action, context=context, device=DEVICE, payload=payload or {})
        future = asyncio.run_coroutine_threadsafe(self.socket.send(json.dumps(message)), self.loop)
        future.result(5)

    def mark(self):
        """From now on: wait_for looks only at messages that come after this."""
        with self.lock:
            self.seen = len(self.messages)
            return time.monotonic()

    def wait_for(self, match, timeout=5):
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                for at, message in self.messages[self.seen:]:
                    if match(message):
                        self.last_time = at
                        return message
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.lock.wait(left)

    def since_mark(self, match=lambda m: True):
        with self.lock:
            return [m for _, m in self.messages[self.seen:] if match(m)]

    def output(self):
        if self.process.poll() is None:
            return "(running)"
        return self.process.stdout.read().decode(errors="replace")[-2000:]

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.loop.call_soon_threadsafe(self.loop.stop)
