#!/usr/bin/env bash
# Runs the Ardour tests many times at once, to show they hold under load.
#
#   repeat-ardour.sh RUNS PARALLEL VST3-BUNDLE VST2-FILE [OUT-DIR]
#
# Each run is ardour-test.sh followed by state-round-trip.sh, in a folder of
# its own under OUT-DIR (default: a new temporary folder) with its log and
# core dumps enabled. A run that leaves a core gets a backtrace of every
# thread from gdb beside its log. The plug-in files are copied first, so a
# rebuild meanwhile does not change what is tested. Prints one line per run
# and a summary; exits 0 only when every run passed.
set -uo pipefail

here="$(cd "${BASH_SOURCE[0]%/*}" && pwd)"
runs="${1:?usage: repeat-ardour.sh RUNS PARALLEL VST3-BUNDLE VST2-FILE [OUT-DIR]}"
parallel="${2:?usage: repeat-ardour.sh RUNS PARALLEL VST3-BUNDLE VST2-FILE [OUT-DIR]}"
vst3_in="${3:?usage: repeat-ardour.sh RUNS PARALLEL VST3-BUNDLE VST2-FILE [OUT-DIR]}"
vst2_in="${4:?usage: repeat-ardour.sh RUNS PARALLEL VST3-BUNDLE VST2-FILE [OUT-DIR]}"
out="${5:-$(mktemp -d "${TMPDIR:-/tmp}/halcyra-daw-repeat.XXXXXX")}"

mkdir -p "$out/plugin"
cp -r "$vst3_in" "$out/plugin/Halcyra.vst3"
cp "$vst2_in" "$out/plugin/Halcyra.so"
cp -r "$here" "$out/scripts"

one_run() {
    local n="$1" dir="$out/run-$1"
    mkdir -p "$dir"
    (
        cd "$dir" || exit 1
        ulimit -c unlimited
        bash "$out/scripts/ardour-test.sh" "$out/plugin/Halcyra.vst3" "$out/plugin/Halcyra.so" >play.log 2>&1
        echo $? >play.rc
        [ -f core ] && mv core core.play
        bash "$out/scripts/state-round-trip.sh" "$out/plugin/Halcyra.vst3" >state.log 2>&1
        echo $? >state.rc
        [ -f core ] && mv core core.state
    )
    local core
    for core in "$dir"/core*; do
        [ -f "$core" ] || continue
        gdb -q -batch -ex 'set pagination off' -ex 'thread apply all bt' /usr/lib/ardour7/luasession "$core" >"$core.bt" 2>&1
    done
    local verdict=PASS
    [ "$(cat "$dir/play.rc")" = 0 ] && [ "$(cat "$dir/state.rc")" = 0 ] || verdict=FAIL
    echo "run $n: $verdict (play $(cat "$dir/play.rc"), state $(cat "$dir/state.rc"))"
}
export -f one_run
export out

seq 1 "$runs" | xargs -P "$parallel" -I{} bash -c 'one_run {}' | tee "$out/summary.txt"
passed="$(grep -c ': PASS' "$out/summary.txt")"
echo "$passed of $runs runs passed, $parallel at a time; logs in $out" | tee -a "$out/summary.txt"
[ "$passed" = "$runs" ]
