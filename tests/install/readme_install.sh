#!/usr/bin/env bash
# tests/install/readme_install.sh [--clone] [BUILD_TYPE...]
#
# Runs the commands of the README's section "Installing" as they stand, as a
# new user types them in the source folder: configure, build, and install into
# ~/.local. HOME points at a temporary folder meanwhile, so ~/.local lies there
# and the user's own home is not touched. The installed kestrion-cli must then
# print the project's version, and the installed files must pass
# check_install.sh. Warnings are errors (scripts/common.sh sets KESTRION_WERROR).
#
#   BUILD_TYPE  runs the commands once per type, with the README's
#               -DCMAKE_BUILD_TYPE=... replaced by it (default: the README's own)
#   --clone     runs them in a fresh git clone of the committed HEAD, one clone
#               per build type, instead of in this source folder (whose
#               build/release scripts/test then tests)
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

clone=false
if [ "${1:-}" = "--clone" ]; then
  clone=true
  shift
fi
types=("$@")
[ ${#types[@]} -eq 0 ] && types=("")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR=$work/runtime
fi

version=$(sed -n 's/^project(Kestrion VERSION \([0-9.]*\).*/\1/p' "$KESTRION_ROOT/CMakeLists.txt")
id=$(sed -n 's/^set(KESTRION_APP_ID "\(.*\)")$/\1/p' "$KESTRION_ROOT/CMakeLists.txt")
if $clone; then
  kestrion_install_packages git
  [ -z "$(git -C "$KESTRION_ROOT" status --porcelain)" ] ||
    echo "Note: the clone holds the committed HEAD only, not the changes in $KESTRION_ROOT"
fi

for type in "${types[@]}"; do
  source_dir=$KESTRION_ROOT
  if $clone; then
    source_dir=$work/clone-${type:-default}
    git clone -q "$KESTRION_ROOT" "$source_dir"
  fi
  commands=$(kestrion_readme_block "$source_dir" Installing 1)
  [ -n "$commands" ] || fail "README.md has no commands under \"## Installing\""
  if [ -n "$type" ]; then
    grep -q -- '-DCMAKE_BUILD_TYPE=' <<<"$commands" ||
      fail "the README's commands set no CMAKE_BUILD_TYPE to replace by $type"
    commands=$(sed "s/-DCMAKE_BUILD_TYPE=[A-Za-z]*/-DCMAKE_BUILD_TYPE=$type/" <<<"$commands")
  fi
  home=$work/home-${type:-default}
  mkdir -p "$home"
  echo "== README \"Installing\" in $source_dir, with HOME=$home"
  sed 's/^/$ /' <<<"$commands"
  (cd "$source_dir" && HOME=$home bash -euo pipefail -c "$commands") ||
    fail "the README's commands failed${type:+ (CMAKE_BUILD_TYPE=$type)}"

  out=$("$home/.local/bin/kestrion-cli" --version) ||
    fail "the installed kestrion-cli --version failed${type:+ (CMAKE_BUILD_TYPE=$type)}"
  [ "$out" = "kestrion-cli $version" ] ||
    fail "the installed kestrion-cli --version printed \"$out\", not \"kestrion-cli $version\""
  echo "$out"
  "$KESTRION_ROOT/tests/install/check_install.sh" --installed "$home/.local" "$id"
done
