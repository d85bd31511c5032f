#!/bin/bash
# Installs the Debian 12 packages the build, the panel and the tests need.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sudo_cmd=""
[ "$(id -u)" = 0 ] || sudo_cmd=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update
# shellcheck disable=SC2046
$sudo_cmd apt-get install -y --no-install-recommends $(grep -v '^#' "$here/packages.txt")
# The locales the tests start the programs in (the panel, Wine's system locale).
for l in zh_CN.UTF-8 zh_TW.UTF-8 en_US.UTF-8 de_DE.UTF-8 ja_JP.UTF-8; do
    $sudo_cmd sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
done
$sudo_cmd locale-gen
