"""The remote page as a user and a hostile web meet it, against the running panel.
  e2e_remote_page.py STEP PROGRAM_FOLDER [SHOTS]
STEP: "page" (the page in chromium: state, clicks, changes, other sites, many clients),
"network" (network access: the token), "english" (the page in English)."""
import http.client
import json
import os
import re
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from browser import Browser  # noqa: E402

step, folder = sys.argv[1], sys.argv[2]
shots = sys.argv[3] if len(sys.argv) > 3 else ""
port = 40440
devsim = os.path.join(folder, "rx40-devsim")


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def request(method, path, body=None, headers=None, host="127.0.0.1", timeout=10):
    c = http.client.HTTPConnection(host, port, timeout=timeout)
    c.request(method, path, body=body, headers=headers or {})
    r = c.getresponse()
    data = r.read()
    c.close()
    return r.status, data


def device_log():
    return subprocess.run([devsim, "log"], capture_output=True, text=True).stdout


def records():
    return [line.split()[1] for line in device_log().splitlines() if line.startswith("SendUIPara ")]


def wait(condition, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.02)
    return False


def text_of(b, element_id):
    return b.eval("document.getElementById(%s).textContent" % json.dumps(element_id))


def has_class_on(b, element_id):
    return b.eval("document.getElementById(%s).classList.contains('on')" % json.dumps(element_id))


def open_showing_device(b, url):
    b.open(url)
    if not b.wait_for("document.getElementById('model').textContent === 'KQ3'"):
        fail("the page at %s never showed the device: %s" % (url, text_of(b, "model")))


def ax_property(node, name):
    for p in node.get("properties", []):
        if p["name"] == name:
            return p["value"].get("value")
    return None


CONTRAST = """(() => {
  const lum = c => { const v = c.match(/[\\d.]+/g).slice(0, 3).map(Number).map(x => x / 255)
                     .map(x => x <= 0.03928 ? x / 12.92 : Math.pow((x + 0.055) / 1.055, 2.4));
                     return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]; };
  const ground = e => { for (; e; e = e.parentElement) { const c = getComputedStyle(e).backgroundColor;
                        if (!/^rgba\\(.*, 0\\)$/.test(c)) return c; } return "rgb(255, 255, 255)"; };
  const low = [];
  for (const e of document.querySelectorAll("body *")) {
    if (e.closest(".sr") || !e.getClientRects().length) continue;
    if (![...e.childNodes].some(n => n.nodeType === 3 && n.textContent.trim())) continue;
    const a = lum(getComputedStyle(e).color), b = lum(ground(e));
    const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    if (ratio < 4.5) low.push((e.id || e.tagName) + " " + ratio.toFixed(2));
  }
  return low;
})()"""


def accessibility(b, names):
    """What a screen reader finds: every control named, with its role, state and value; text
    contrast of at least 4.5:1. NAMES: the mute, slider and mode names in the page's language."""
    problem = "no tree"
    deadline = time.time() + 5
    while problem and time.time() < deadline:  # the browser builds its tree behind the page
        problem = accessibility_problem(b.accessibility_tree(), names)
        if problem:
            time.sleep(0.2)
    if problem:
        fail(problem)
    # What it says of its value is the label's percentage (the protocol's tree leaves valuetext out).
    said = b.eval("document.getElementById('level1').getAttribute('aria-valuetext')")
    if said != text_of(b, "volume1"):
        fail("the slider says %s, its label %s" % (said, text_of(b, "volume1")))
    low = b.eval(CONTRAST)
    if low:
        fail("text below 4.5:1 contrast: %s" % low)


def accessibility_problem(nodes, names):
    controls = [n for n in nodes if n["role"]["value"] in ("button", "slider", "combobox", "checkbox", "textbox")]
    if len(controls) < 20:
        return "too few controls in the accessibility tree: %d" % len(controls)
    unnamed = [n["role"]["value"] for n in controls if not n.get("name", {}).get("value", "").strip()]
    if unnamed:
        return "controls without a name: %s" % unnamed
    by_name = {n["name"]["value"]: n for n in controls}
    mute = by_name.get(names["mute"])
    if mute is None or mute["role"]["value"] != "button" or ax_property(mute, "pressed") not in ("false", False):
        return "the mute button as a screen reader finds it: %s" % mute
    level = by_name.get(names["level"])
    if level is None or level["role"]["value"] != "slider" or level.get("value", {}).get("value") != 6:
        return "the level slider as a screen reader finds it: %s" % level
    mode = by_name.get(names["mode"])
    if mode is None or ax_property(mode, "pressed") not in ("true", True):
        return "the chosen mode as a screen reader finds it: %s" % mode
    if not [n for n in nodes if ax_property(n, "live") == "polite"]:
        return "no polite live region"
    return None


def keyboard_and_announcements(b, muted):
    """Keys alone: Tab to the microphone's slider, two Right arrows, two records one step apart;
    a mute from the command line is said in the live region."""
    for _ in range(60):
        if b.eval("document.activeElement && document.activeElement.id") == "level1":
            break
        b.key("Tab", key_code=9)
    else:
        fail("Tab never reached the microphone's slider")
    subprocess.run([devsim, "log", "--clear"], capture_output=True)
    start = int(b.eval("document.getElementById('level1').value"))
    for n in (1, 2):
        b.key("ArrowRight", key_code=39)
        if not wait(lambda: len(records()) >= n):
            fail("the arrow key sent no record: " + device_log())
    time.sleep(0.3)
    got = records()
    if [r[6:8] for r in got] != ["%02x" % (start + 1), "%02x" % (start + 2)]:
        fail("expected two records, one step each from %d: %s" % (start, got))
    subprocess.run([os.path.join(folder, "rx40panel"), "--mute", "1", "on"], capture_output=True, check=True)
    if not b.wait_for("document.getElementById('announce').textContent === %s" % json.dumps(muted), 5):
        fail("the mute was not announced: %s" % text_of(b, "announce"))


def page_step():
    with Browser() as b:
        open_showing_device(b, "http://127.0.0.1:%d/" % port)
        if text_of(b, "volume1") != "75%" or not has_class_on(b, "mode0"):
            fail("the page does not show the device's state: %s" % text_of(b, "channels"))
        if not b.wait_for("document.querySelectorAll('#preset option').length > 1"):
            fail("the library's presets are not on the page")
        if not b.wait_for("[...document.querySelectorAll('#pads button')].some(x => x.textContent === 'ding')"):
            fail("the pads are not on the page")
        markup = "<img src=x onerror=document.title='owned'>"
        if not b.eval("[...document.querySelectorAll('#pads button')].some(x => x.textContent === %s)" % json.dumps(markup)):
            fail("a sound named as markup is not shown as its text")
        if b.eval("document.querySelectorAll('img').length") != 0 or b.eval("document.title") == "owned":
            fail("a sound's name was taken for markup")
        if shots:
            b.screenshot(os.path.join(shots, "remote_page_zh.png"))
        accessibility(b, {"mute": "静音 麦克风", "level": "麦克风音量", "mode": "预设"})

        # A click on its mute button: one record at the device, channel 1 at 0, and the page shows it.
        subprocess.run([devsim, "log", "--clear"], capture_output=True)
        b.click("mute1")
        if not wait(lambda: len(records()) >= 1):
            fail("the mute click reached no device: " + device_log())
        if not b.wait_for("document.getElementById('mute1').classList.contains('on')"):
            fail("the page does not show channel 1 muted")
        time.sleep(0.3)
        got = records()
        if len(got) != 1 or got[0][6:8] != "00":
            fail("expected one record with channel 1 at 0: %s" % got)
        b.click("mode3")
        if not wait(lambda: len(records()) == 2 and records()[1][0:2] == "03"):
            fail("the mode click did not reach the device: " + device_log())

        # A change at the device reaches the open page.
        subprocess.run([devsim, "set", "volume3=2"], capture_output=True, check=True)
        if not b.wait_for("document.getElementById('volume3').textContent === '25%'", 5):
            fail("the device's change did not reach the page: " + text_of(b, "volume3"))

        # A pad plays through the player.
        log = os.environ["RX40_PLAYER_LOG"]
        open(log, "w").close()
        b.eval("[...document.querySelectorAll('#pads button')].find(x => x.textContent === 'ding').id = 'dingpad'")
        b.click("dingpad")
        if not wait(lambda: re.search(r"^Load .*/ding\.mp3$", open(log).read(), re.M) is not None):
            fail("the pad on the page played nothing: " + open(log).read())

        # Another site in the user's browser, another name for this machine: refused, nothing runs.
        before = len(records())
        mute = json.dumps(["--mute", "2", "toggle"])
        status, _ = request("POST", "/api/command", mute, {"Origin": "http://evil.example"})
        if status != 403:
            fail("a foreign Origin got %d" % status)
        status, _ = request("POST", "/api/command", mute, {"Host": "evil.example:%d" % port})
        if status != 403:
            fail("a foreign Host got %d" % status)
        status, _ = request("GET", "/api/state", None, {"Host": "rebound.example:%d" % port})
        if status != 403:
            fail("a rebound name read the state: %d" % status)
        # A site's own fetch from the browser, as a page on the web would try it.
        b.open("data:text/html,<p>another site</p>")
        b.eval("fetch('http://127.0.0.1:%d/api/command', {method: 'POST', body: %s}).catch(() => 0)"
               % (port, json.dumps(mute)))
        time.sleep(0.5)
        if len(records()) != before:
            fail("another site's page drove the panel: " + device_log())

        # 50 clients that connect and say nothing, and 500 at once: every one answered, and the
        # panel answers its command line meanwhile.
        silent = []
        for _ in range(50):
            s = socket.create_connection(("127.0.0.1", port))
            silent.append(s)
        results = []
        lock = threading.Lock()

        def one():
            try:
                status, _ = request("GET", "/api/state", timeout=30)
            except Exception as e:  # noqa: BLE001
                status = str(e)
            with lock:
                results.append(status)

        started = time.time()
        threads = [threading.Thread(target=one) for _ in range(500)]
        for t in threads:
            t.start()
        status_line = subprocess.run([os.path.join(folder, "rx40panel"), "--status"], capture_output=True,
                                     text=True, timeout=20)
        for t in threads:
            t.join()
        elapsed = time.time() - started
        for s in silent:
            s.close()
        if status_line.returncode != 0 or "connected" not in status_line.stdout:
            fail("the panel did not answer during the load: " + status_line.stdout + status_line.stderr)
        if results.count(200) != 500:
            fail("of 500 clients, %d answered: %s" % (results.count(200), sorted(set(map(str, results)))))
        print("500 clients and 50 silent ones: all answered in %.2f s" % elapsed)
        open_showing_device(b, "http://127.0.0.1:%d/" % port)
        subprocess.run([devsim, "set", "volume2=4"], capture_output=True, check=True)
        if not b.wait_for("document.getElementById('volume2').textContent === '50%'", 5):
            fail("the page did not follow the device after the load")


def network_step():
    token = re.search(r"^remoteToken=([0-9a-f]{32})$", open(os.path.join(folder, "setting", "set.ini")).read(), re.M)
    if token is None:
        fail("no token was made for network access")
    token = token.group(1)
    address = [a for a in socket.gethostbyname_ex(socket.gethostname())[2] if not a.startswith("127.")]
    hosts = ["127.0.0.1"] + address[:1]
    for host in hosts:
        status, _ = request("GET", "/api/state", host=host)
        if status != 403:
            fail("network access without the token got %d at %s" % (status, host))
        wrong = token[:-1] + ("1" if token[-1] == "0" else "0")
        status, _ = request("GET", "/api/state?token=" + wrong, host=host)
        if status != 403:
            fail("a wrong token got %d" % status)
        status, body = request("GET", "/api/state?token=" + token, host=host)
        if status != 200 or b'"connected": true' not in body:
            fail("the token was refused at %s: %d" % (host, status))
    with Browser() as b:
        open_showing_device(b, "http://%s:%d/?token=%s" % (hosts[-1], port, token))
        before = len(records())
        b.click("mute4")
        if not wait(lambda: len(records()) == before + 1):
            fail("a click on the page with the token reached no device")


def english_step():
    with Browser() as b:
        open_showing_device(b, "http://127.0.0.1:%d/" % port)
        if text_of(b, "mode1") != "Game":
            fail("the page is not in English: " + str(text_of(b, "mode1")))
        accessibility(b, {"mute": "Mute microphone", "level": "Microphone level", "mode": "Preset"})
        keyboard_and_announcements(b, "Microphone muted")
        if shots:
            b.screenshot(os.path.join(shots, "remote_page_en.png"))


{"page": page_step, "network": network_step, "english": english_step}[step]()
print("PASS " + step)
