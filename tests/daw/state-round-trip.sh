#!/usr/bin/env bash
# Real-DAW state test: Debian's Ardour, headless, over the built VST3.
#
#   state-round-trip.sh VST3-BUNDLE
#
# One ardour7-lua process puts the plug-in on a stereo track in a new
# session, sets parameters by name and saves (state-save.lua). The module
# order has no parameter, so this script then rewrites it inside the
# plug-in's saved state in the session file. A second ardour7-lua process
# loads the session, checks the parameters and saves it again
# (state-load.lua); the order must come back in that second save, which
# Ardour asks the plug-in for. Two processes because reloading a session in
# the same one is unreliable. Installs nothing; HOME and the XDG folders
# point into a temporary folder.
set -uo pipefail

here="$(cd "${BASH_SOURCE[0]%/*}" && pwd)"
vst3_in="${1:?usage: state-round-trip.sh VST3-BUNDLE}"
ardour_lib=/usr/lib/ardour7
step_timeout=120

# Normalised values, far from the defaults.
settings=("Vibe Depth=0.77" "Master Mix=0.25" "Slapback Spread=1.0")
# A new instance's order, and the one written in its place: every module moves.
default_order='Module0="0" Module1="1" Module2="2" Module3="3" Module4="4" Module5="5"'
edited_order='Module0="4" Module1="2" Module2="0" Module3="5" Module4="1" Module5="3"'

fail() {
    echo "FAIL: $*"
    exit 1
}

command -v ardour7-lua >/dev/null 2>&1 \
    || fail "ardour7-lua not found: Debian's ardour package is needed (tools/setup.sh installs it)"
[ -x "$ardour_lib/ardour-vst3-scanner" ] || fail "$ardour_lib/ardour-vst3-scanner not found: Debian's ardour package is needed"
[ -d "$vst3_in" ] || fail "no VST3 bundle at $vst3_in"
for tool in base64 perl; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool not found"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/halcyra-daw-state.XXXXXX")"
trap 'rm -rf "$work"' EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
unset VST_PATH LXVST_PLUGINS VST_PLUGINS DISPLAY
export LV2_PATH="$work/empty" LXVST_PATH="$work/empty" VST3_PATH="$work/vst3"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$LV2_PATH" "$work/vst3"

cp -r "$vst3_in" "$work/vst3/Halcyra.vst3"
# Ardour trusts a scan cache only when the plug-in is strictly older than
# it (whole seconds), so the copy gets a time in the past.
past="@$(($(date +%s) - 120))"
find "$work/vst3" -exec touch -h -d "$past" {} +

session="$work/session"
session_file="$session/halcyra.ardour"

# run LABEL COMMAND...: output indented, a non-zero exit or a missing PASS
# line ends the test.
run() {
    local label="$1" log="$work/$1.log"
    shift
    timeout "$step_timeout" "$@" </dev/null >"$log" 2>&1
    local rc=$?
    sed 's/^/   | /' "$log"
    [ "$rc" -ne 124 ] || fail "$label took longer than $step_timeout s"
    [ "$rc" -eq 0 ] || fail "$label exited with $rc"
}

# The plug-in's state in a session file, decoded: Ardour keeps it base64 in
# the one <chunk> element (there is one plug-in in the session).
chunk_of() {
    local count
    count="$(grep -c '<chunk>' "$1")"
    [ "$count" = 1 ] || fail "$1 has $count <chunk> elements, expected 1"
    sed -n 's|.*<chunk>\([^<]*\)</chunk>.*|\1|p' "$1" | base64 -d
}

echo "== Ardour's VST3 scanner (fills the cache ardour7-lua reads)"
LD_LIBRARY_PATH="$ardour_lib" run scan "$ardour_lib/ardour-vst3-scanner" -v -f "$work/vst3/Halcyra.vst3"
grep -q "Found Plugin: Halcyra\$" "$work/scan.log" || fail "the VST3 scanner did not find Halcyra"

echo "== ardour7-lua, process 1: new session, parameters set, saved"
run save env HALCYRA_DAW_RESULT_FILE="$work/save.result" ardour7-lua "$here/state-save.lua" "$session" "${settings[@]}"
grep -qx "PASS" "$work/save.result" 2>/dev/null || fail "process 1 did not save the session as asked"
[ -f "$session_file" ] || fail "no session file at $session_file"

echo "== the module order rewritten in the saved state"
chunk_of "$session_file" >"$work/saved.bin" || exit 1
grep -qaF "$default_order" "$work/saved.bin" || fail "the saved state does not hold the order of a new instance ($default_order)"
# Same length as before, so every size and offset around the XML holds.
perl -0777 -pe "s/\\Q$default_order\\E/$edited_order/" "$work/saved.bin" >"$work/edited.bin"
[ "$(wc -c <"$work/edited.bin")" = "$(wc -c <"$work/saved.bin")" ] || fail "the edited state changed length"
grep -qaF "$edited_order" "$work/edited.bin" || fail "the order was not rewritten"
edited_base64="$(base64 -w0 "$work/edited.bin")"
perl -pi -e "s|<chunk>[^<]*</chunk>|<chunk>$edited_base64</chunk>|" "$session_file"
chunk_of "$session_file" | cmp -s - "$work/edited.bin" || fail "the session file does not hold the edited state"
echo "   $edited_order"

echo "== ardour7-lua, process 2: session loaded, parameters checked, saved again"
run load env HALCYRA_DAW_RESULT_FILE="$work/load.result" ardour7-lua "$here/state-load.lua" "$session" "${settings[@]}"
grep -qx "PASS" "$work/load.result" 2>/dev/null || fail "the parameters did not come back after loading (see above)"

reloaded="$session/reloaded.ardour"
[ -f "$reloaded" ] || fail "process 2 wrote no $reloaded"
chunk_of "$reloaded" >"$work/reloaded.bin" || exit 1
order="$(grep -aoE 'Module0="[^"]*" Module1="[^"]*" Module2="[^"]*" Module3="[^"]*" Module4="[^"]*" Module5="[^"]*"' "$work/reloaded.bin")"
echo "   order after loading: ${order:-(none)}"
[ "$order" = "$edited_order" ] || fail "the module order did not come back: expected $edited_order"

echo "PASS: Ardour saves and reloads Halcyra's parameters (${settings[*]}) and module order"
