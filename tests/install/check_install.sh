#!/usr/bin/env bash
# check_install.sh CMAKE BUILD_DIR PREFIX APP_ID
# check_install.sh --installed PREFIX APP_ID
#
# Installs BUILD_DIR into PREFIX (emptied first), or takes what is already
# installed in PREFIX (--installed), and checks that every file a Linux desktop
# expects is there, that the installed editor finds its help page in
# share/kestrion, that the installed kestrion-cli answers --help, and, where
# desktop-file-validate and appstreamcli exist, that the desktop entry and the
# metainfo validate. Exits non-zero with a message on the first fault.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ "$1" = "--installed" ]; then
  prefix=$2
  id=$3
else
  cmake=$1
  build=$2
  prefix=$3
  id=$4
  rm -rf "$prefix"
  mkdir -p "$prefix"
  "$cmake" --install "$build" --prefix "$prefix" >/dev/null
fi

for file in \
  bin/kestrion \
  bin/kestrion-cli \
  share/kestrion/kestrion.htm \
  "share/applications/$id.desktop" \
  "share/icons/hicolor/scalable/apps/$id.svg" \
  "share/metainfo/$id.metainfo.xml" \
  share/kestrion/kestrion_en.htm \
  share/kestrion/kestrion_en.qm \
  share/man/man1/kestrion-cli.1 \
  share/man/de/man1/kestrion-cli.1; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/kestrion" ] || fail "bin/kestrion is not executable"
[ -x "$prefix/bin/kestrion-cli" ] || fail "bin/kestrion-cli is not executable"
[ ! -e "$prefix/bin/kestrion.htm" ] || fail "the help page lies in bin"

# The installed editor must find the installed help page, not the build tree's.
help=$("$prefix/bin/kestrion" --help-file) || fail "the installed kestrion finds no help page"
expected=$(cd "$prefix/share/kestrion" && pwd -P)/kestrion.htm
[ "$(readlink -f "$help")" = "$(readlink -f "$expected")" ] ||
  fail "the installed kestrion finds \"$help\" instead of \"$expected\""

out=$("$prefix/bin/kestrion-cli" --help) || fail "kestrion-cli --help failed"
case $out in
  "Aufruf: kestrion-cli "*) ;;
  *) fail "kestrion-cli --help printed: $out" ;;
esac
"$prefix/bin/kestrion-cli" check --help >/dev/null || fail "kestrion-cli check --help failed"

# The icon is an SVG document.
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the icon is no SVG"
# The metainfo names the desktop entry and the programs that are installed.
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo launches no $id.desktop"
grep -q "^Icon=$id\$" "$prefix/share/applications/$id.desktop" ||
  fail "the desktop entry does not name the icon $id"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
else
  echo "desktop-file-validate not found: desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo"
else
  echo "appstreamcli not found: metainfo not validated"
fi
if command -v man >/dev/null; then
  for page in man/man1 man/de/man1; do
    MANWIDTH=80 man -l "$prefix/share/$page/kestrion-cli.1" >/dev/null 2>&1 ||
      fail "man cannot format $page/kestrion-cli.1"
  done
fi
echo "install check passed: $prefix"
