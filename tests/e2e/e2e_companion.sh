#!/bin/bash
# The Companion module against the real panel under Xvfb, over the remote page's network access
# with its token (tests/e2e/companion_module.mjs, with a stand-in of Companion's side).
#   e2e_companion.sh DIST MODULE_FOLDER
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_prepare "$1"
module=$(cd "$2" && pwd)
[ -d "$module/node_modules/@companion-module/base" ] || fail "the module's packages are not installed (npm ci in $module)"
token=0123456789abcdef0123456789abcdef
printf '[sset]\r\nremotePage=1\r\nremoteNetwork=1\r\nremoteToken=%s\r\n' "$token" >"$work/prog/setting/set.ini"
e2e_start
node "$(dirname "$0")/companion_module.mjs" "$module" "$work/prog" "$token" || fail "the Companion module"
echo "PASS"
