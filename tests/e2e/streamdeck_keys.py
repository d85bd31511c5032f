"""The Stream Deck plugin against the real panel, through a stand-in of the Stream Deck
application (tests/support/streamdeck_host.py): keys and a dial appear, are pressed and turned,
and follow the device; the panel quits and starts again.
  streamdeck_keys.py PLUGIN_FOLDER PROGRAM_FOLDER PANEL_PID"""
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from streamdeck_host import Host  # noqa: E402

plugin, program_folder, panel_pid = sys.argv[1], sys.argv[2], int(sys.argv[3])
program = os.path.join(program_folder, "rx40panel")
env = dict(os.environ, RX40PANEL_PROGRAM=program)


def fail(what):
    print("FAIL:", what[:1500])
    sys.exit(1)


def devsim(*args):
    return subprocess.run([os.path.join(program_folder, "rx40-devsim"), *args], capture_output=True, text=True).stdout


def records():
    return [bytes.fromhex(line.split()[1]) for line in devsim("log").splitlines() if line.startswith("SendUIPara ")]


def panel(*args):
    return subprocess.run([program, *args], capture_output=True, text=True)


def key(action, context, settings, column, controller="Keypad"):
    return (f"io.github.rx40panel.{action}", context, {"settings": settings, "coordinates": {"column": column, "row": 0},
                                                        "controller": controller, "state": 0, "isInMultiAction": False})


def draw_deck(path):
    """Each key as its last state's image, the dial as its last display: one picture."""
    last = {}
    for _, m in host.messages:
        if m.get("event") in ("setState", "setFeedback"):
            last.setdefault(m["context"], {}).update(m["payload"] if m["event"] == "setFeedback" else {"state": m["payload"]["state"]})
    tiles = []
    for action, context, _ in keys:
        name = action.rsplit(".", 1)[1]
        tile = os.path.join(os.path.dirname(path), "deck_%s.png" % context)
        if name == "level":
            f = last.get(context, {})
            subprocess.run(["convert", "-size", "144x144", "xc:#1b1d24", "-font", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "-fill", "#dce0ea", "-pointsize", "20",
                            "-gravity", "north", "-annotate", "+0+22", str(f.get("title", "")),
                            "-pointsize", "34", "-gravity", "center", "-annotate", "+0+10", str(f.get("value", "")),
                            "-fill", "#3e9fd6", "-draw", "rectangle 20,112 %d,122" % (20 + int(1.04 * f.get("indicator", {}).get("value", 0))),
                            tile], check=True)
        else:
            image = os.path.join(plugin, "imgs", "actions", name, "key%d@2x.png" % last.get(context, {}).get("state", 0))
            subprocess.run(["cp", image, tile], check=True)
        tiles.append(tile)
    subprocess.run(["montage", *tiles, "-tile", "%dx1" % len(tiles), "-geometry", "96x96+5+5", "-background", "#101114", path],
                   check=True)
    for tile in tiles:
        os.remove(tile)


keys = [key("mute", "mute1", {"channel": 1}, 0)] + [key("mode", f"mode{m}", {"mode": m}, 1 + m) for m in range(6)]
keys.append(key("level", "level1", {"channel": 1}, 0, "Encoder"))
keys.append(key("board", "board", {}, 7))
keys.append(key("pad", "pad", {"sound": "ding"}, 8))
host = Host(plugin, env)
try:
    host.mark()
    for action, context, payload in keys:
        host.send("willAppear", action, context, payload)

    def state_of(context, state, timeout=5):
        return host.wait_for(lambda m: m.get("event") == "setState" and m.get("context") == context and
                             m["payload"]["state"] == state, timeout)

    mode = json.loads(panel("--status", "--json").stdout)["mode"]
    if not state_of(f"mode{mode}", 1):
        fail("the current mode's key is not lit")
    if not host.wait_for(lambda m: m.get("event") == "setFeedback" and m.get("context") == "level1"):
        fail("the dial shows no level")

    # The mute key: one record with channel 1 at 0, and the key muted.
    before = len(records())
    host.mark()
    host.send("keyDown", *key("mute", "mute1", {"channel": 1}, 0)[:2], key("mute", "mute1", {"channel": 1}, 0)[2])
    host.send("keyUp", *key("mute", "mute1", {"channel": 1}, 0)[:2], key("mute", "mute1", {"channel": 1}, 0)[2])
    if not state_of("mute1", 1):
        fail("the mute key did not turn muted: %s" % host.since_mark())
    time.sleep(0.3)
    sent = records()
    if len(sent) != before + 1 or sent[-1][3] != 0:
        fail("the mute key: %d records, the last %s" % (len(sent) - before, sent[-1].hex() if sent else None))

    # Released from the command line: the key follows.
    start = host.mark()
    panel("--mute", "1", "off")
    if not state_of("mute1", 0):
        fail("the key did not follow a release from the command line")
    print("command line release -> key: %.0f ms" % ((host.last_time - start) * 1000))

    # A mode key lights, the others go dark.
    host.mark()
    target = 3 if mode != 3 else 2
    host.send("keyDown", *keys[1 + target])
    if not state_of(f"mode{target}", 1) or not state_of(f"mode{mode}", 0):
        fail("mode %d did not light alone: %s" % (target, host.since_mark()))
    if records()[-1][0] != target:
        fail("the mode key sent mode %d" % records()[-1][0])

    # A dial turn: one step up, and the display says so.
    level = json.loads(panel("--status", "--json").stdout)["volume1"]
    step = 1 if level < 8 else -1
    before = len(records())
    host.mark()
    host.send("dialRotate", "io.github.rx40panel.level", "level1",
              {"settings": {"channel": 1}, "coordinates": {"column": 0, "row": 0}, "ticks": step, "pressed": False,
               "controller": "Encoder"})
    percent = "%d%%" % ((level + step) * 100 // 8)
    if not host.wait_for(lambda m: m.get("event") == "setFeedback" and m.get("context") == "level1" and
                         m["payload"].get("value") == percent):
        fail("the dial did not show %s: %s" % (percent, host.since_mark()))
    time.sleep(0.3)
    sent = records()
    if len(sent) != before + 1 or sent[-1][3] != level + step:
        fail("the dial turn: %d records, volume1 %s" % (len(sent) - before, sent[-1][3]))

    # A pad: lit while its sound plays, dark again once it has ended by itself.
    host.mark()
    host.send("keyDown", *keys[-1])
    if not state_of("pad", 1) or not state_of("pad", 0, 10):
        fail("the pad key did not light while its sound played: %s" % host.since_mark())

    # A property inspector shown for the pad asks for the lists: the panel's pads come back.
    host.mark()
    host.send("propertyInspectorDidAppear", "io.github.rx40panel.pad", "pad")
    host.send("sendToPlugin", "io.github.rx40panel.pad", "pad", {"request": "lists"})
    answer = host.wait_for(lambda m: m.get("event") == "sendToPropertyInspector" and m.get("context") == "pad")
    if answer is None or "ding" not in answer["payload"].get("lists", {}).get("pads", []):
        fail("the inspector's lists: %s" % host.since_mark())

    # What a deck shows now, drawn from what the plugin sent, for the README.
    if os.environ.get("E2E_SHOTS"):
        draw_deck(os.path.join(os.environ["E2E_SHOTS"], "streamdeck_deck.png"))

    # The device unplugged: its keys show offline; plugged in again, they come back.
    offline = lambda context: lambda m: (m.get("event") == "setImage" and m.get("context") == context and
                                         "svg" in str(m.get("payload", {}).get("image", "")))
    online = lambda context: lambda m: (m.get("event") == "setImage" and m.get("context") == context and
                                        "image" not in m.get("payload", {}))
    host.mark()
    devsim("disconnect")
    dial_offline = lambda m: (m.get("event") == "setFeedback" and m.get("context") == "level1" and
                              m["payload"].get("value") in ("offline", "\u672a\u8fde\u63a5"))
    if not host.wait_for(offline("mute1")) or not host.wait_for(dial_offline):
        fail("a lost device did not show offline: %s" % host.since_mark())
    host.mark()
    devsim("connect", "KQ3")
    if not host.wait_for(online("mute1"), 10):
        fail("the device back: the keys did not come back: %s" % host.since_mark())

    # The panel quits: every key shows offline within 2 s (an alert, then the offline image).
    host.mark()
    os.kill(panel_pid, signal.SIGTERM)
    deadline = time.monotonic() + 2
    for context in ["mute1", "mode0", "board"]:
        m = host.wait_for(lambda m, c=context: m.get("event") == "setImage" and m.get("context") == c and
                          "image" in m.get("payload", {}) and "svg" in str(m["payload"]["image"]),
                          max(0.01, deadline - time.monotonic()))
        if m is None:
            fail("%s did not show offline within 2 s: %s" % (context, host.since_mark()))
    if not host.since_mark(lambda m: m.get("event") == "showAlert"):
        fail("no alert when the panel quit")

    # Started again: the keys come back by themselves, showing the device.
    host.mark()
    with open(os.path.join(os.environ.get("E2E_WORK", "/tmp"), "panel2.out"), "w") as out:
        subprocess.Popen([program], stdout=out, stderr=subprocess.STDOUT, env=os.environ.copy())
    m = host.wait_for(lambda m: m.get("event") == "setImage" and m.get("context") == "mute1" and
                      "image" not in m.get("payload", {}), 30)
    if m is None:
        fail("the keys did not come back: %s" % host.since_mark())
    mode = json.loads(panel("--status", "--json").stdout)["mode"]
    if not state_of(f"mode{mode}", 1, 10):
        fail("after the restart the mode key is not lit")
    print("PASS")
finally:
    host.close()
