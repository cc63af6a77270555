#!/usr/bin/env bash
# Benchmarks kestrion.html in headless Chromium on the large games of the
# fixture builder (bench/web_bench.mjs): open to the painted tree, a find over
# every node, the bytes of a save, the renderer's memory.
# Usage: bench/web.sh [--runs N] [--games "KIND..."]   (default 5 runs, largest)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
games="largest"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    *) echo "usage: bench/web.sh [--runs N] [--games \"KIND...\"]" >&2; exit 2 ;;
  esac
done
"$root/scripts/web"
source "$root/scripts/common.sh"
kestrion_build "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$root"
for kind in $games; do
  "$root/build/release/tools/fixture/kestrion-fixture" "$kind" "$dir/$kind.sav"
  node bench/web_bench.mjs --runs "$runs" build/web/kestrion.html "$dir/$kind.sav"
done
