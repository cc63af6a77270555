#!/usr/bin/env bash
# tests/install/check_package.sh
#
# Builds the Debian package with the README's command as it stands, from the
# build in build/release (tests/install/readme_install.sh makes it), and checks
# it: cpack writes the file the README names; the package holds the programs,
# the help page, the desktop entry, the icon, the metainfo and the manual page;
# its dependencies, found by dpkg-shlibdeps, name the Qt libraries and can be
# met on this machine; and the programs extracted from it (dpkg-deb -x into a
# temporary folder) run: kestrion-cli --version prints the project's version,
# and the extracted tree passes check_install.sh as an installed prefix.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

kestrion_install_packages "${KESTRION_PACKAGE_PACKAGES[@]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR=$work/runtime
fi

version=$(sed -n 's/^project(Kestrion VERSION \([0-9.]*\).*/\1/p' "$KESTRION_ROOT/CMakeLists.txt")
id=$(sed -n 's/^set(KESTRION_APP_ID "\(.*\)")$/\1/p' "$KESTRION_ROOT/CMakeLists.txt")

command=$(kestrion_readme_block "$KESTRION_ROOT" Installing 2 | grep -m1 'cpack' || true)
[ -n "$command" ] || fail "README.md gives no cpack command under \"## Installing\""
deb_name=$(sed -n 's/.*# writes \([^ ]*\.deb\).*/\1/p' <<<"$command")
[ -n "$deb_name" ] || fail "the README's cpack command does not say which file it writes"
deb=$KESTRION_ROOT/build/release/$deb_name
rm -f "$deb"
echo "== Debian package"
echo "\$ $command"
(cd "$KESTRION_ROOT" && bash -euo pipefail -c "$command") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "the README's cpack command failed"; }
[ -f "$deb" ] || { cat "$work/cpack.log"; fail "cpack did not write $deb_name"; }

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in \
  usr/bin/kestrion \
  usr/bin/kestrion-cli \
  usr/share/kestrion/kestrion.htm \
  "usr/share/applications/$id.desktop" \
  "usr/share/icons/hicolor/scalable/apps/$id.svg" \
  "usr/share/metainfo/$id.metainfo.xml" \
  usr/share/kestrion/kestrion_en.htm \
  usr/share/man/man1/kestrion-cli.1 \
  usr/share/man/de/man1/kestrion-cli.1; do
  grep -qxF "./$file" <<<"$contents" || fail "the package does not hold /$file"
done

depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "the package does not depend on Qt: $depends"
apt-get install -s "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get cannot meet the package's dependencies"; }

dpkg-deb -x "$deb" "$work/root"
out=$("$work/root/usr/bin/kestrion-cli" --version) || fail "the packaged kestrion-cli --version failed"
[ "$out" = "kestrion-cli $version" ] ||
  fail "the packaged kestrion-cli --version printed \"$out\", not \"kestrion-cli $version\""
"$KESTRION_ROOT/tests/install/check_install.sh" --installed "$work/root/usr" "$id" >/dev/null
echo "package check passed: $deb_name ($(stat -c %s "$deb") bytes), $out; Depends: $depends"
