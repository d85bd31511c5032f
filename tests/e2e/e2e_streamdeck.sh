#!/bin/bash
# The Stream Deck plugin as the Stream Deck application runs it (a stand-in of the application's
# side), against the real panel under Xvfb with the virtual device (tests/e2e/streamdeck_keys.py);
# its package; its property inspector in chromium (tests/e2e/streamdeck_inspector.py).
#   e2e_streamdeck.sh DIST PLUGIN_FOLDER
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_prepare "$1"
plugin=$2
[ -f "$plugin/bin/plugin.js" ] || fail "no plugin at $plugin"
# The package: a sound archive of the folder, and every image the manifest names at the size the
# application asks for, and at twice it.
package=$(dirname "$plugin")/io.github.rx40panel.streamDeckPlugin
unzip -tq "$package" >/dev/null || fail "the package is not a sound archive"
[ "$(unzip -Z1 "$package" | grep -vc '^io.github.rx40panel.sdPlugin/')" = 0 ] || fail "the package holds files outside the folder"
/usr/bin/python3 - "$plugin" <<'PY' || fail "the plugin's images"
import json, struct, sys, os
folder = sys.argv[1]
manifest = json.load(open(os.path.join(folder, "manifest.json")))
def size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])
def check(image, px):
    for suffix, scale in (("", 1), ("@2x", 2)):
        w, h = size(os.path.join(folder, image + suffix + ".png"))
        assert (w, h) == (px * scale, px * scale), (image, suffix, w, h)
check(manifest["Icon"], 256)
check(manifest["CategoryIcon"], 28)
for action in manifest["Actions"]:
    check(action["Icon"], 20)
    for state in action["States"]:
        check(state["Image"], 72)
    if "Encoder" in action:
        check(action["Encoder"]["Icon"], 72)
    if "PropertyInspectorPath" in action:
        assert os.path.isfile(os.path.join(folder, action["PropertyInspectorPath"])), action["UUID"]
assert os.path.isfile(os.path.join(folder, manifest["CodePathLin"]))
PY
e2e_start
E2E_WORK=$work /usr/bin/python3 "$(dirname "$0")/streamdeck_keys.py" "$plugin" "$work/prog" "$panel" || fail "the plugin"
/usr/bin/python3 "$(dirname "$0")/streamdeck_inspector.py" "$plugin" || fail "the property inspector"
# The panel the script started again.
kill "$(pgrep -f "^$work/prog/rx40panel$")" 2>/dev/null
echo "PASS"
