#!/usr/bin/env bash
# Times kestrion-cli against what merely moving its bytes costs on the same
# machine in one run, on large saved games of three shapes made by the fixture
# builder (largest: 43 MB of every kind; crowded: 27 MB with many objects for
# its bytes; bulky: 38 MB of few objects), and prints the ratios:
#
#   hex import   save big.txt out.sav    floor: cat big.txt >/dev/null; cp big.sav o && sync o
#   hex export   tohex big.sav out.txt   floor: cp big.txt o && sync o
#   round trip   save big.sav out.sav    floor: cp big.sav o && sync o
#   peak memory  of save big.sav out.sav against 2.5 times the file plus 30 MB,
#                of tohex big.sav out.txt against 2.5 times the text plus 30 MB
#
# The floor reads the same bytes and writes and syncs the same bytes as the
# command, and nothing else. For the largest game the plain tools of the
# earlier comparison are timed too (xxd -r -p and xxd, synced), and so are
#   diff         kestrion-cli diff of the largest game and a copy one round
#                apart, against its limit of 1.5 s, and its peak memory against
#                that of the round trip (limit 2.5 times)
#   find         kestrion-cli find of a text found nowhere (reading, the tree
#                and a look at every node and row)
#
# Every time is the median of N runs (hyperfine); every output is synced
# (kestrion-cli syncs its own) and compared with cmp. kestrion-cli comes from a
# release build of its own in build/bench and runs with --no-backup (the floor
# keeps no backup either). The load average of the machine is printed with
# each table: on a busy machine the times grow and the ratios mean little.
#
# Usage: bench/compare.sh [--runs N] [--pause S] [--keep DIR] [--games "KIND..."] [--baseline CLI]
#   --runs N        runs per command (default 10, at least 10 for a result
#                   worth quoting)
#   --pause S       wait S seconds before every run (hyperfine --prepare), so
#                   that each starts as a user's command does, some time after
#                   the last; on a virtual machine the host takes back the
#                   memory a program freed within seconds, and memory touched
#                   afresh costs far more than memory just freed. Without it
#                   the runs follow one another.
#   --keep DIR      work in DIR and keep the files (default: a temporary folder)
#   --games KINDS   fixture kinds to time (default "largest crowded bulky swarm")
#   --baseline CLI  also time another kestrion-cli (an earlier build) in the
#                   same run, for a before and after
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

runs=10
pause=0
work=""
games="largest crowded bulky swarm"
baseline=""
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --pause) pause=$2; shift 2 ;;
    --keep) work=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    *)
      echo "usage: bench/compare.sh [--runs N] [--pause S] [--keep DIR] [--games \"KIND...\"] [--baseline CLI]" >&2
      exit 2
      ;;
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

load() {
  cut -d' ' -f1-3 /proc/loadavg
}

# median SECONDS of the one command of a hyperfine CSV export
median_of() {
  awk -F, 'NR == 2 { print $4 }' "$1"
}

# time NAME COMMAND: hyperfine, then the median in seconds on stdout
time_command() {
  local name=$1 command=$2
  hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$name.csv" \
    --prepare "sleep $pause" --command-name "$name" "$command" >&2
  median_of "$name.csv"
}

# peak_mib COMMAND...: the median of three runs' maximum resident set, in MiB
peak_mib() {
  local peaks=()
  local i
  for i in 1 2 3; do
    peaks+=("$(/usr/bin/time -v "$@" 2>&1 >/dev/null |
      awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 / 1024 }')")
  done
  printf '%s\n' "${peaks[@]}" | sort -g | sed -n 2p
}

# The rows of one game: time the commands and their floors, check the outputs.
# ROW lines (tab-separated) go to rows.txt for the table.
: >rows.txt
row() {
  printf '%s\n' "$(
    IFS=$'\t'
    echo "$*"
  )" >>rows.txt
}

time_game() {
  local kind=$1
  local sav="$kind.sav" txt="$kind.txt"
  "$fixture" "$kind" "$sav"
  "$cli" tohex --no-backup "$sav" "$txt"
  # The games just made are on the disk before the first run, not being
  # written back during it.
  sync
  local size text
  size=$(stat -c %s "$sav")
  text=$(stat -c %s "$txt")
  echo "== $kind: $sav $size bytes, $txt $text bytes ($runs runs each; load before: $(load))" >&2

  local import_ours import_floor export_ours export_floor trip_ours trip_floor
  import_ours=$(time_command "$kind-import" "'$cli' save --no-backup $txt out-import.sav")
  import_floor=$(time_command "$kind-import-floor" "cat $txt >/dev/null; cp $sav o && sync o")
  export_ours=$(time_command "$kind-export" "'$cli' tohex --no-backup $sav out-export.txt")
  export_floor=$(time_command "$kind-export-floor" "cp $txt o && sync o")
  trip_ours=$(time_command "$kind-trip" "'$cli' save --no-backup $sav out-trip.sav")
  trip_floor=$(time_command "$kind-trip-floor" "cp $sav o && sync o")
  local import_base="" export_base="" trip_base=""
  if [ -n "$baseline" ]; then
    import_base=$(time_command "$kind-import-base" "'$baseline' save --no-backup $txt out-import-b.sav")
    export_base=$(time_command "$kind-export-base" "'$baseline' tohex --no-backup $sav out-export-b.txt")
    trip_base=$(time_command "$kind-trip-base" "'$baseline' save --no-backup $sav out-trip-b.sav")
  fi

  # The round trip gives the same bytes back, the import the same game, the
  # export the same text.
  cmp "$sav" out-trip.sav
  cmp "$sav" out-import.sav
  cmp "$txt" out-export.txt

  local save_peak tohex_peak save_peak_base="" tohex_peak_base=""
  save_peak=$(peak_mib "$cli" save --no-backup "$sav" out-peak.sav)
  tohex_peak=$(peak_mib "$cli" tohex --no-backup "$sav" out-peak.txt)
  if [ -n "$baseline" ]; then
    save_peak_base=$(peak_mib "$baseline" save --no-backup "$sav" out-peak.sav)
    tohex_peak_base=$(peak_mib "$baseline" tohex --no-backup "$sav" out-peak.txt)
  fi
  local after
  after=$(load)

  row "$kind" time "hex import" "save $txt out.sav" "$import_ours" \
    "cat $txt >/dev/null; cp $sav o && sync o" "$import_floor" "$import_base"
  row "$kind" time "hex export" "tohex $sav out.txt" "$export_ours" \
    "cp $txt o && sync o" "$export_floor" "$export_base"
  row "$kind" time "round trip" "save $sav out.sav" "$trip_ours" \
    "cp $sav o && sync o" "$trip_floor" "$trip_base"
  row "$kind" memory "peak memory" "save $sav out.sav" "$save_peak" \
    "2.5 x file + 30 MB" "$(awk -v s="$size" 'BEGIN { print 2.5 * s / 1048576 + 30 }')" \
    "$save_peak_base"
  row "$kind" memory "peak memory" "tohex $sav out.txt" "$tohex_peak" \
    "2.5 x text + 30 MB" "$(awk -v s="$text" 'BEGIN { print 2.5 * s / 1048576 + 30 }')" \
    "$tohex_peak_base"
  echo "$kind $size $text $after" >>games.txt
}

# The plain tools of the earlier comparison, on the largest game.
time_plain_tools() {
  xxd -p largest.sav >plain.hex
  local ours_import ours_export xxd_import xxd_export
  xxd_import=$(time_command "xxd-import" "xxd -r -p plain.hex > out-xxd.sav && sync out-xxd.sav")
  xxd_export=$(time_command "xxd-export" "xxd largest.sav > out-xxd.txt && sync out-xxd.txt")
  ours_import=$(median_of largest-import.csv)
  ours_export=$(median_of largest-export.csv)
  awk -v oi="$ours_import" -v xi="$xxd_import" -v oe="$ours_export" -v xe="$xxd_export" 'BEGIN {
    printf "| %-10s | %-22s | %9s | %-24s | %9s | %-12s |\n", "task", "kestrion-cli", "median",
      "plain tool", "median", "ratio"
    printf "|------------|------------------------|-----------|--------------------------|-----------|--------------|\n"
    printf "| %-10s | %-22s | %7.3f s | %-24s | %7.3f s | %5.2fx faster |\n", "hex import",
      "save largest.txt", oi, "xxd -r -p + sync", xi, xi / oi
    printf "| %-10s | %-22s | %7.3f s | %-24s | %7.3f s | %5.2fx faster |\n", "hex export",
      "tohex largest.sav", oe, "xxd + sync", xe, xe / oe
  }'
}

: >games.txt
for kind in $games; do
  time_game "$kind"
done

echo
echo "Machine: $(nproc) cores; load at the end: $(load); $runs runs per command, ${pause} s before each"
while read -r kind size text after; do
  echo "- $kind: $size bytes, hex text $text bytes; load after its runs: $after"
done <games.txt
echo
# The table: times as medians in seconds, ratio = kestrion-cli / floor (target
# at most 2); memory in MiB, ratio = peak / limit (target below 1).
awk -F'\t' -v baseline="$baseline" '
  BEGIN {
    if (baseline != "") {
      printf "| %-8s | %-11s | %-26s | %9s | %-56s | %9s | %6s | %9s | %6s | %-6s |\n",
        "game", "task", "kestrion-cli", "median", "I/O floor or limit", "median", "ratio",
        "before", "ratio", "target"
      printf "|----------|-------------|----------------------------|-----------|----------------------------------------------------------|-----------|--------|-----------|--------|--------|\n"
    } else {
      printf "| %-8s | %-11s | %-26s | %9s | %-56s | %9s | %6s | %-6s |\n", "game", "task",
        "kestrion-cli", "median", "I/O floor or limit", "median", "ratio", "target"
      printf "|----------|-------------|----------------------------|-----------|----------------------------------------------------------|-----------|--------|--------|\n"
    }
  }
  {
    kind = $1; what = $2; task = $3; ours = $5; floor = $7; base = $8
    if (what == "time") {
      unit = "s"; fmt = "%7.3f s"; target = "<= 2"
    } else {
      unit = "MiB"; fmt = "%5.1f MiB"; target = "< 1"
    }
    line = sprintf("| %-8s | %-11s | %-26s | " fmt " | %-56s | " fmt " | %6.2f |", kind, task,
      $4, ours, $6, floor, ours / floor)
    if (baseline != "") {
      if (base != "") {
        line = line sprintf(" " fmt " | %6.2f |", base, base / floor)
      } else {
        line = line sprintf(" %9s | %6s |", "", "")
      }
    }
    print line sprintf(" %-6s |", target)
  }' rows.txt

if [[ " $games " == *" largest "* ]]; then
  echo
  echo "The plain tools of the earlier comparison, largest game:"
  time_plain_tools
fi

# Comparing and finding, on the largest game.
time_diff_and_find() {
  # The second game of the comparison: the same with another round.
  "$cli" set --no-backup largest.sav largest2.sav Spieldaten Runde 7 >/dev/null
  local diff_ours find_ours diff_peak trip_peak
  # diff exits with 1 when the games differ, as they do here; find with 1 when
  # it finds nothing.
  diff_ours=$(time_command diff "'$cli' diff largest.sav largest2.sav > diff.txt; test \$? -eq 1")
  find_ours=$(time_command find "'$cli' find largest.sav Nirgendwo > find.txt; test \$? -eq 1")
  diff_peak=$(peak_mib "$cli" diff largest.sav largest2.sav)
  trip_peak=$(peak_mib "$cli" save --no-backup largest.sav out-peak.sav)

  # The diff names exactly the round and the chunk that holds it (awk reads
  # all of the tree: leaving early would break the pipe and fail it).
  local round
  round=$("$cli" tree largest.sav | awk '/^  \* Runde = / && !seen { print $4; seen = 1 }')
  test "$(sed -n 1p diff.txt)" = "$(printf '~ Spieldaten\tRunde\t%s\t7' "$round")"
  sed -n 2p diff.txt | grep -q "^# LS_GAME$(printf '\t')"
  test "$(wc -l <diff.txt)" -eq 2

  awk -v dt="$diff_ours" -v dp="$diff_peak" -v tp="$trip_peak" -v ft="$find_ours" 'BEGIN {
    printf "| %-11s | %-32s | %11s | %-26s |\n", "task", "kestrion-cli", "median", "target"
    printf "|-------------|----------------------------------|-------------|----------------------------|\n"
    printf "| %-11s | %-32s | %9.3f s | %-26s |\n", "diff", "diff largest.sav largest2.sav", dt,
      "<= 1.5 s"
    printf "| %-11s | %-32s | %7.1f MiB | %-26s |\n", "peak memory", "diff largest.sav largest2.sav",
      dp, sprintf("< %.1f MiB (2.5 x save)", 2.5 * tp)
    printf "| %-11s | %-32s | %9.3f s | %-26s |\n", "find", "find largest.sav Nirgendwo", ft, ""
  }'
}

if [[ " $games " == *" largest "* ]]; then
  echo
  echo "Comparing and finding, largest game:"
  time_diff_and_find
fi
