#!/usr/bin/env bash
# Takes a picture of the editor on the demo saved game under a real X server
# (Xvfb) with a window manager (openbox), as a user sees it: the title bar
# with the window title, the tree with "Spieldaten" and the players, the
# property list of the selected node and the status bar with its path.
#
# Usage: tools/screenshot.sh [BUILD_DIR] [OUT.png]
#   BUILD_DIR  a configured and built tree (default build/release; the targets
#              kestrion and kestrion-fixture are built when missing)
#   OUT.png    the picture (default kestrion-screenshot.png)
# Needs xvfb, x11-utils (xdpyinfo), openbox and imagemagick (import).
# KESTRION_SCREENSHOT_WAIT: seconds between the start and the picture
# (default 4). KESTRION_SCREENSHOT_SETTINGS: a settings file (Kestrion.reg)
# the editor starts with (default: none, a first start).
# KESTRION_SCREENSHOT_ACTIONS: a shell command run against the display after
# the wait and before the picture (xdotool keys, say, to open the find bar);
# DISPLAY is set, and KESTRION_SCREENSHOT_GAME names the demo game shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
out=${2:-kestrion-screenshot.png}
display=${KESTRION_DISPLAY:-:99}

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target kestrion kestrion-fixture >/dev/null

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/fixture/kestrion-fixture" demo "$work/Demo.sav"

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo -display "$display" >/dev/null
# Title bars, focus and placement come from the window manager.
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

# Private settings, runtime folder and Wine prefix: the picture shows the
# layout of a first start, and nothing of the user's own configuration is
# touched.
mkdir -m 700 "$work/runtime"
if [ -n "${KESTRION_SCREENSHOT_SETTINGS:-}" ]; then
  mkdir -p "$work/config/Orlivex"
  cp "$KESTRION_SCREENSHOT_SETTINGS" "$work/config/Orlivex/Kestrion.reg"
fi
DISPLAY=$display XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime \
  WINEPREFIX=$work/no-wine QT_QPA_PLATFORM=xcb \
  "$build/src/app/kestrion" "$work/Demo.sav" >/dev/null 2>&1 &
app_pid=$!
sleep "${KESTRION_SCREENSHOT_WAIT:-4}"
if [ -n "${KESTRION_SCREENSHOT_ACTIONS:-}" ]; then
  DISPLAY=$display KESTRION_SCREENSHOT_GAME=$work/Demo.sav bash -c "$KESTRION_SCREENSHOT_ACTIONS"
fi
/usr/bin/import -display "$display" -window root "$out"
echo "$out"
