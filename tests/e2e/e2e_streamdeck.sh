#!/bin/bash
# The Stream Deck plugin as the Stream Deck application runs it (a stand-in of the application's
# side), against the real panel under Xvfb with the virtual device: tests/e2e/streamdeck_keys.py.
#   e2e_streamdeck.sh DIST PLUGIN_FOLDER
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_prepare "$1"
plugin=$2
[ -f "$plugin/bin/plugin.js" ] || fail "no plugin at $plugin"
e2e_start
E2E_WORK=$work /usr/bin/python3 "$(dirname "$0")/streamdeck_keys.py" "$plugin" "$work/prog" "$panel" || fail "the plugin"
# The panel the script started again.
kill "$(pgrep -f "^$work/prog/rx40panel$")" 2>/dev/null
echo "PASS"
