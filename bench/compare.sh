#!/usr/bin/env bash
# Times kestrion-cli on the largest saved game of the fixture builder against
# the plain tools on the same machine in one run, and prints the ratios:
#   hex import      kestrion-cli save big.txt out.sav   vs  xxd -r -p (plain dump), synced
#   hex export      kestrion-cli tohex big.sav out.txt  vs  xxd big.sav > out.txt, synced
#   round trip      kestrion-cli save big.sav out.sav   vs  cp big.sav out.sav && sync out.sav
#   peak memory     of the round trip (/usr/bin/time -v) vs the file's size
#   diff            kestrion-cli diff big.sav big2.sav (big2: another round)
#                   against its limit of 1.5 s, and its peak memory against
#                   that of the round trip (limit 2.5x)
#   find            kestrion-cli find big.sav TEXT of a text found nowhere
#                   (reading, the tree and a look at every node and row)
# Every time is the median of several runs (hyperfine). kestrion-cli comes from
# a release build of its own in build/bench. kestrion-cli runs with --no-backup
# (the plain tools keep no backup of the file they replace either).
#
# Usage: bench/compare.sh [--runs N] [--keep DIR]
#   --runs N    runs per command (default 10)
#   --keep DIR  work in DIR and keep the files (default: a temporary folder)
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

runs=10
work=""
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --keep) work=$2; shift 2 ;;
    *) echo "usage: bench/compare.sh [--runs N] [--keep DIR]" >&2; exit 2 ;;
  esac
done

kestrion_install_packages "${KESTRION_BUILD_PACKAGES[@]}" "${KESTRION_BENCH_PACKAGES[@]}"

build="$KESTRION_ROOT/build/bench"
echo "== release build in $build"
cmake -S "$KESTRION_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRION_BUILD_TESTS=OFF -DKESTRION_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target kestrion-cli kestrion-fixture >/dev/null
cli="$build/src/cli/kestrion-cli"
fixture="$build/tools/fixture/kestrion-fixture"

if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
cd "$work"

"$fixture" largest big.sav
"$cli" tohex big.sav big.txt
# The second game of the comparison: the same with another round.
"$cli" set --no-backup big.sav big2.sav Spieldaten Runde 7 >/dev/null
xxd -p big.sav > plain.hex
size=$(stat -c %s big.sav)

# median SECONDS of the one command of a hyperfine CSV export
median_of() {
  awk -F, 'NR == 2 { print $4 }' "$1"
}

# time NAME COMMAND: hyperfine, then the median in seconds on stdout
time_command() {
  local name=$1 command=$2
  hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$name.csv" \
    --command-name "$name" "$command" >&2
  median_of "$name.csv"
}

echo "== timing ($runs runs each; load: $(cut -d' ' -f1-3 /proc/loadavg))"
import_ours=$(time_command import-kestrion "'$cli' save --no-backup big.txt out-import.sav")
import_xxd=$(time_command import-xxd "xxd -r -p plain.hex > out-xxd.sav && sync out-xxd.sav")
export_ours=$(time_command export-kestrion "'$cli' tohex --no-backup big.sav out-export.txt")
export_xxd=$(time_command export-xxd "xxd big.sav > out-xxd.txt && sync out-xxd.txt")
trip_ours=$(time_command roundtrip-kestrion "'$cli' save --no-backup big.sav out-trip.sav")
trip_cp=$(time_command roundtrip-cp "cp big.sav out-cp.sav && sync out-cp.sav")
# diff exits with 1 when the games differ, as they do here.
diff_ours=$(time_command diff-kestrion "'$cli' diff big.sav big2.sav > diff.txt; test \$? -eq 1")
find_ours=$(time_command find-kestrion "'$cli' find big.sav Nirgendwo > find.txt; test \$? -eq 1")

# The round trip must give the same bytes back, the import the same game.
cmp big.sav out-trip.sav
cmp big.sav out-import.sav
cmp big.txt out-export.txt

# peak KB of a command (/usr/bin/time -v)
peak_of() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
peak_kb=$(peak_of "$cli" save --no-backup big.sav out-peak.sav)
diff_peak_kb=$(peak_of "$cli" diff big.sav big2.sav)

# The diff names exactly the round and the chunk that holds it.
# (awk reads all of the tree: leaving early would break the pipe and fail it)
round=$("$cli" tree big.sav | awk '/^  \* Runde = / && !seen { print $4; seen = 1 }')
test "$(sed -n 1p diff.txt)" = "$(printf '~ Spieldaten\tRunde\t%s\t7' "$round")"
sed -n 2p diff.txt | grep -q "^# LS_GAME$(printf '\t')"
test "$(wc -l < diff.txt)" -eq 2

echo
echo "Largest saved game: $size bytes; hex text $(stat -c %s big.txt) bytes;" \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v ii="$import_ours" -v ix="$import_xxd" -v eo="$export_ours" -v ex="$export_xxd" \
  -v ro="$trip_ours" -v rc="$trip_cp" -v peak="$peak_kb" -v size="$size" \
  -v dt="$diff_ours" -v dpeak="$diff_peak_kb" -v fo="$find_ours" 'BEGIN {
  mb = 1024 * 1024
  printf "| %-13s | %-36s | %9s | %-28s | %9s | %-16s | %-9s |\n", "task", "kestrion-cli", "median",
    "reference", "median", "ratio", "target"
  printf "|%s|%s|%s|%s|%s|%s|%s|\n", "---------------", "--------------------------------------",
    "-----------", "------------------------------", "-----------", "------------------", "-----------"
  printf "| %-13s | %-36s | %7.3f s | %-28s | %7.3f s | %5.2fx faster    | %-9s |\n", "hex import",
    "save big.txt out.sav", ii, "xxd -r -p + sync", ix, ix / ii, ">= 5x"
  printf "| %-13s | %-36s | %7.3f s | %-28s | %7.3f s | %5.2fx faster    | %-9s |\n", "hex export",
    "tohex big.sav out.txt", eo, "xxd + sync", ex, ex / eo, ">= 2x"
  printf "| %-13s | %-36s | %7.3f s | %-28s | %7.3f s | %5.2fx the time  | %-9s |\n", "round trip",
    "save big.sav out.sav", ro, "cp + sync", rc, ro / rc, "<= 8x"
  limit = 6 * size + 30 * mb
  printf "| %-13s | %-36s | %6.1f MB | %-28s | %6.1f MB | %5.2fx the size  | < %.0f MB |\n",
    "peak memory", "save big.sav out.sav", peak * 1024 / mb, "file size", size / mb,
    peak * 1024 / size, limit / mb
  printf "| %-13s | %-36s | %7.3f s | %-28s | %9s | %5.2fx the limit | %-9s |\n", "diff",
    "diff big.sav big2.sav", dt, "limit", "1.500 s", dt / 1.5, "<= 1x"
  printf "| %-13s | %-36s | %6.1f MB | %-28s | %6.1f MB | %5.2fx the save | %-9s |\n",
    "diff memory", "diff big.sav big2.sav", dpeak * 1024 / mb, "peak of save big.sav", peak * 1024 / mb,
    dpeak / peak, "<= 2.5x"
  printf "| %-13s | %-36s | %7.3f s | %-28s | %9s | %-16s | %-9s |\n", "find",
    "find big.sav Nirgendwo", fo, "", "", "", ""
}'
