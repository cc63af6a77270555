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
# Usage: bench/compare.sh [--runs N] [--pause S] [--keep DIR] [--games "KIND..."]
#                         [--variant "NAME DIR [VAR=VALUE...]"]... [--editor]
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
#   --variant SPEC  also time another build in the same run, for a before and
#                   after: NAME for the table, DIR its build tree (with
#                   src/cli/kestrion-cli, and bench/kestrion_start_bench for
#                   --editor), then the environment it runs with (an
#                   allocator's settings, say). May be given several times.
#   --baseline CLI  the same as --variant "before DIR" for the build tree of
#                   the kestrion-cli CLI
#   --editor        also time the editor (kestrion_start_bench, offscreen) from
#                   its start to the first painted tree, and measure its
#                   resident memory with every branch open, on every game
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

runs=10
pause=0
work=""
games="largest crowded bulky swarm"
variants=()
editor=0
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --pause) pause=$2; shift 2 ;;
    --keep) work=$2; shift 2 ;;
    --games) games=$2; shift 2 ;;
    --variant) variants+=("$2"); shift 2 ;;
    --baseline) variants+=("before $(realpath "$(dirname "$2")/../..")"); shift 2 ;;
    --editor) editor=1; shift ;;
    *)
      echo "usage: bench/compare.sh [--runs N] [--pause S] [--keep DIR] [--games \"KIND...\"]" \
        "[--variant \"NAME DIR [VAR=VALUE...]\"]... [--baseline CLI] [--editor]" >&2
      exit 2
      ;;
  esac
done

kestrion_install_packages "${KESTRION_BUILD_PACKAGES[@]}" "${KESTRION_BENCH_PACKAGES[@]}"

build="$KESTRION_ROOT/build/bench"
echo "== release build in $build"
cmake -S "$KESTRION_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRION_BUILD_TESTS=OFF -DKESTRION_BUILD_BENCH=ON >/dev/null
targets=(kestrion-cli kestrion-fixture)
[ "$editor" -eq 1 ] && targets+=(kestrion_start_bench)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null
cli="$build/src/cli/kestrion-cli"
fixture="$build/tools/fixture/kestrion-fixture"

# The variants: names, the command that starts each one's kestrion-cli (its
# environment first), and its editor's start benchmark.
variant_names=()
variant_clis=()
variant_starts=()
for spec in "${variants[@]}"; do
  read -r -a words <<<"$spec"
  dir=$(realpath "${words[1]}")
  prefix="env"
  for assignment in "${words[@]:2}"; do
    prefix+=" $assignment"
  done
  variant_names+=("${words[0]}")
  variant_clis+=("$prefix '$dir/src/cli/kestrion-cli'")
  variant_starts+=("$prefix '$dir/bench/kestrion_start_bench'")
done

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

# peak_mib COMMAND: the median of three runs' maximum resident set, in MiB
# (COMMAND a shell command line; its program replaces the shell).
peak_mib() {
  local peaks=()
  local i
  for i in 1 2 3; do
    peaks+=("$(/usr/bin/time -v bash -c "exec $1" 2>&1 >/dev/null |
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
  # The variants' medians and peaks, tab-separated in table order.
  local import_v=() export_v=() trip_v=() save_peak_v=() tohex_peak_v=()
  local v
  for v in "${!variant_names[@]}"; do
    local vcli=${variant_clis[$v]}
    import_v+=("$(time_command "$kind-import-v$v" "$vcli save --no-backup $txt out-import-v.sav")")
    export_v+=("$(time_command "$kind-export-v$v" "$vcli tohex --no-backup $sav out-export-v.txt")")
    trip_v+=("$(time_command "$kind-trip-v$v" "$vcli save --no-backup $sav out-trip-v.sav")")
    cmp "$sav" out-trip-v.sav
    cmp "$sav" out-import-v.sav
    cmp "$txt" out-export-v.txt
  done

  # The round trip gives the same bytes back, the import the same game, the
  # export the same text.
  cmp "$sav" out-trip.sav
  cmp "$sav" out-import.sav
  cmp "$txt" out-export.txt

  local save_peak tohex_peak
  save_peak=$(peak_mib "'$cli' save --no-backup $sav out-peak.sav")
  tohex_peak=$(peak_mib "'$cli' tohex --no-backup $sav out-peak.txt")
  for v in "${!variant_names[@]}"; do
    save_peak_v+=("$(peak_mib "${variant_clis[$v]} save --no-backup $sav out-peak.sav")")
    tohex_peak_v+=("$(peak_mib "${variant_clis[$v]} tohex --no-backup $sav out-peak.txt")")
  done
  local after
  after=$(load)

  row "$kind" time "hex import" "save $txt out.sav" "$import_ours" \
    "cat $txt >/dev/null; cp $sav o && sync o" "$import_floor" "${import_v[@]}"
  row "$kind" time "hex export" "tohex $sav out.txt" "$export_ours" \
    "cp $txt o && sync o" "$export_floor" "${export_v[@]}"
  row "$kind" time "round trip" "save $sav out.sav" "$trip_ours" \
    "cp $sav o && sync o" "$trip_floor" "${trip_v[@]}"
  row "$kind" memory "peak memory" "save $sav out.sav" "$save_peak" \
    "2.5 x file + 30 MB" "$(awk -v s="$size" 'BEGIN { print 2.5 * s / 1048576 + 30 }')" \
    "${save_peak_v[@]}"
  row "$kind" memory "peak memory" "tohex $sav out.txt" "$tohex_peak" \
    "2.5 x text + 30 MB" "$(awk -v s="$text" 'BEGIN { print 2.5 * s / 1048576 + 30 }')" \
    "${tohex_peak_v[@]}"
  if [ "$editor" -eq 1 ]; then
    time_editor "$kind" "$sav" "$size"
  fi
  echo "$kind $size $text $after" >>games.txt
}

# The editor on one game: from its start to the first painted tree
# (offscreen; the limit 1 s), and its resident memory with every branch open
# against 5 times the file plus 80 MB.
time_editor() {
  local kind=$1 sav=$2 size=$3
  local start="$build/bench/kestrion_start_bench"
  local start_ours start_v=() open_ours open_v=()
  start_ours=$(QT_QPA_PLATFORM=offscreen time_command "$kind-start" "'$start' $sav")
  open_ours=$(QT_QPA_PLATFORM=offscreen expanded_mib "'$start'" "$sav")
  local v
  for v in "${!variant_names[@]}"; do
    start_v+=("$(QT_QPA_PLATFORM=offscreen time_command "$kind-start-v$v" \
      "${variant_starts[$v]} $sav")")
    open_v+=("$(QT_QPA_PLATFORM=offscreen expanded_mib "${variant_starts[$v]}" "$sav")")
  done
  row "$kind" time "editor" "kestrion $sav (painted)" "$start_ours" "limit" 1 "${start_v[@]}"
  row "$kind" memory "editor" "every branch open" "$open_ours" "5 x file + 80 MB" \
    "$(awk -v s="$size" 'BEGIN { print 5 * s / 1048576 + 80 }')" "${open_v[@]}"
}

# expanded_mib START FILE: the resident memory (MiB) of the editor with every
# branch open, the median of three runs.
expanded_mib() {
  local rss=()
  local i
  for i in 1 2 3; do
    rss+=("$(bash -c "exec $1 --expanded $2" | awk '{ print $1 }')")
  done
  printf '%s\n' "${rss[@]}" | sort -g | sed -n 2p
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
names=$(IFS=,; echo "${variant_names[*]}")
awk -F'\t' -v names="$names" '
  BEGIN {
    nv = names == "" ? 0 : split(names, name, ",")
    head = sprintf("| %-8s | %-11s | %-26s | %9s | %-56s | %9s | %6s |", "game", "task",
      "kestrion-cli", "median", "I/O floor or limit", "median", "ratio")
    rule = "|----------|-------------|----------------------------|-----------|----------------------------------------------------------|-----------|--------|"
    for (v = 1; v <= nv; v++) {
      head = head sprintf(" %9s | %6s |", substr(name[v], 1, 9), "ratio")
      rule = rule "-----------|--------|"
    }
    print head sprintf(" %-6s |", "target")
    print rule "--------|"
  }
  {
    kind = $1; what = $2; task = $3; ours = $5; floor = $7
    if (what == "time") {
      fmt = "%7.3f s"; target = "<= 2"
    } else {
      fmt = "%5.1f MiB"; target = "< 1"
    }
    line = sprintf("| %-8s | %-11s | %-26s | " fmt " | %-56s | " fmt " | %6.2f |", kind, task,
      $4, ours, $6, floor, ours / floor)
    for (v = 1; v <= nv; v++) {
      value = $(7 + v)
      line = line sprintf(" " fmt " | %6.2f |", value, value / floor)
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
  diff_peak=$(peak_mib "'$cli' diff largest.sav largest2.sav")
  trip_peak=$(peak_mib "'$cli' save --no-backup largest.sav out-peak.sav")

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
