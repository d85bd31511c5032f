#!/bin/bash
# lintian on the Debian package: no error and no warning (what is overridden says why in the
# package's own overrides file).
#   package_lint.sh DEB
command -v lintian >/dev/null || { echo "FAIL: lintian is not installed"; exit 1; }
out=$(lintian --tag-display-limit 0 --fail-on error,warning "$1" 2>&1)
status=$?
echo "$out" | grep -v "root privileges"
[ $status = 0 ] || { echo "FAIL: lintian on $1"; exit 1; }
