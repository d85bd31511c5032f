#!/bin/bash
# The Companion module against the real panel under Xvfb, over the remote page's network access
# with its token (tests/e2e/companion_module.mjs, with a stand-in of Companion's side).
#   e2e_companion.sh DIST MODULE_FOLDER   (the packed module's folder, or its source with its packages)
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_prepare "$1"
module=$(cd "$2" && pwd)
[ -f "$module/companion/manifest.json" ] || fail "no Companion module at $module"
token=0123456789abcdef0123456789abcdef
printf '[sset]\r\nremotePage=1\r\nremoteNetwork=1\r\nremoteToken=%s\r\n' "$token" >"$work/prog/setting/set.ini"
e2e_start
node "$(dirname "$0")/companion_module.mjs" "$module" "$work/prog" "$token" || fail "the Companion module"
echo "PASS"
