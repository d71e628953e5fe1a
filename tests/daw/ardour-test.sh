#!/usr/bin/env bash
# Real-DAW test: Debian's Ardour, headless, over the built plug-in files.
#
#   ardour-test.sh VST3-BUNDLE VST2-FILE
#
# Runs Ardour's own VST3 and VST2 scanners on copies of the files, then for
# each format an ardour7-lua session on the dummy backend that plays a sine
# through the plug-in on a stereo track (play-through.lua). Installs nothing;
# HOME and the XDG folders point into a temporary folder, so the user's
# Ardour settings, caches and plug-in folders are never read or written.
set -uo pipefail

here="$(cd "${BASH_SOURCE[0]%/*}" && pwd)"
vst3_in="${1:?usage: ardour-test.sh VST3-BUNDLE VST2-FILE}"
vst2_in="${2:?usage: ardour-test.sh VST3-BUNDLE VST2-FILE}"
ardour_lib=/usr/lib/ardour7
step_timeout=120

fail() {
    echo "FAIL: $*"
    exit 1
}

command -v ardour7-lua >/dev/null 2>&1 \
    || fail "ardour7-lua not found: Debian's ardour package is needed (tools/setup.sh installs it)"
for scanner in ardour-vst3-scanner ardour-vst-scanner; do
    [ -x "$ardour_lib/$scanner" ] || fail "$ardour_lib/$scanner not found: Debian's ardour package is needed"
done
[ -d "$vst3_in" ] || fail "no VST3 bundle at $vst3_in"
[ -f "$vst2_in" ] || fail "no VST2 file at $vst2_in"

work="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-daw.XXXXXX")"
trap 'rm -rf "$work"' EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
unset VST_PATH VST3_PATH LXVST_PATH LXVST_PLUGINS VST_PLUGINS DISPLAY
export LV2_PATH="$work/empty"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$LV2_PATH" "$work/vst3" "$work/vst"

cp -r "$vst3_in" "$work/vst3/Halcyra.vst3"
cp "$vst2_in" "$work/vst/Halcyra.so"
# Ardour trusts a scan cache only when the plug-in is strictly older than
# it (whole seconds), so the copies get a time in the past.
past="@$(($(date +%s) - 120))"
find "$work/vst3" "$work/vst" -exec touch -h -d "$past" {} +

failures=0

# expect LOG PATTERN WHAT
expect() {
    if grep -qE -- "$2" "$1"; then
        echo "ok   $3"
    else
        echo "FAIL $3 (no match for: $2)"
        failures=$((failures + 1))
    fi
}

reject() {
    if grep -qiE -- "$2" "$1"; then
        echo "FAIL $3:"
        grep -iE -- "$2" "$1" | sed 's/^/     /'
        failures=$((failures + 1))
    else
        echo "ok   $3"
    fi
}

# The scanners exit 0 even when a plug-in fails, so their output decides.
scan() {
    local label="$1" scanner="$2" file="$3" log="$work/scan-$1.log"
    echo "== Ardour's $label scanner on $file"
    LD_LIBRARY_PATH="$ardour_lib" timeout "$step_timeout" "$ardour_lib/$scanner" -v -f "$file" >"$log" 2>&1
    local rc=$?
    sed 's/^/   | /' "$log"
    [ "$rc" -eq 0 ] || { echo "FAIL $label scanner exited with $rc"; failures=$((failures + 1)); }
}

scan VST3 ardour-vst3-scanner "$work/vst3/Halcyra.vst3"
log="$work/scan-VST3.log"
expect "$log" "Found Plugin: Halcyra\$" "VST3 scanner finds Halcyra"
expect "$log" '<VST3Info [^>]*name="Halcyra" vendor="Brindlemax" category="Fx" version="1\.3\.0"' "VST3 scanner reads name, vendor, category and version"
expect "$log" 'n_inputs="2" n_outputs="2" n_aux_inputs="0" n_aux_outputs="0" n_midi_inputs="0" n_midi_outputs="0"' "VST3 scanner sees stereo in and out, no MIDI"
expect "$log" "Saved VST3 plugin cache" "VST3 scanner writes its cache"
reject "$log" "\\[ERROR\\]|error|fail|cannot|invalid|blacklist" "VST3 scanner reports no error"

scan VST2 ardour-vst-scanner "$work/vst/Halcyra.so"
log="$work/scan-VST2.log"
expect "$log" "Found Plugin: '[^']*' Halcyra\$" "VST2 scanner finds Halcyra"
expect "$log" '<VST2Info id="1214470514" name="Halcyra" creator="Brindlemax" category="Effect"' "VST2 scanner reads the ID HcYr, name, creator and category"
expect "$log" 'n_inputs="2" n_outputs="2" n_midi_inputs="0" n_midi_outputs="0" is_instrument="0"' "VST2 scanner sees stereo in and out, no MIDI"
expect "$log" "Saved VST2 plugin cache" "VST2 scanner writes its cache"
reject "$log" "\\[ERROR\\]|error|fail|cannot|invalid|blacklist" "VST2 scanner reports no error"

# One ardour7-lua process per format: each sees only its own format's folder.
play() {
    local type="$1" log="$work/play-$1.log"
    echo "== ardour7-lua: a sine through Halcyra ($type) on a stereo track"
    local vst3_path="$work/empty" lxvst_path="$work/empty"
    [ "$type" = VST3 ] && vst3_path="$work/vst3"
    [ "$type" = LXVST ] && lxvst_path="$work/vst"
    local result="$work/result-$type"
    VST3_PATH="$vst3_path" LXVST_PATH="$lxvst_path" HALCYRA_DAW_RESULT_FILE="$result" \
        timeout "$step_timeout" ardour7-lua "$here/play-through.lua" "$work/session-$type" "$type" </dev/null >"$log" 2>&1
    local rc=$?
    sed 's/^/   | /' "$log"
    [ "$rc" -eq 0 ] || { echo "FAIL ardour7-lua exited with $rc"; failures=$((failures + 1)); }
    touch "$result"
    expect "$result" "^PASS\$" "Ardour plays through Halcyra ($type)"
}

play VST3
play LXVST

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures check(s) failed"
    exit 1
fi
echo "PASS: Ardour scans, loads and plays through the VST3 and the VST2"
