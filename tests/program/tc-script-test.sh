#!/usr/bin/env bash
# tc-script against the real program: one on a headless screen found by its
# process, one on this X display found without being named; windows, views
# and controls read and set, refusals, wrong command lines and a missing
# program told apart by the exit status.
#   tc-script-test.sh TAPIOCACIRCUS TC-SCRIPT     (run on a private X display)
set -u
program=$1
tool=$2
work=$(mktemp -d)
chmod 700 "$work"
export XDG_RUNTIME_DIR=$work
pids=()
finish() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "tc-script-test: $1"
    for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
    exit 1
}
# Runs the tool; its output in $out, its standard error in $err, its status in $status.
run() {
    out=$("$tool" "$@" 2>"$work/err")
    status=$?
    err=$(cat "$work/err")
}
expect() {
    local want_status=$1 want_out=$2
    shift 2
    run "$@"
    [ "$status" -eq "$want_status" ] || fail "tc-script $* ended with $status, not $want_status ($err)"
    [ "$out" = "$want_out" ] || fail "tc-script $* printed '$out', not '$want_out'"
}
# Waits until the program answers; it listens once it has started.
answers() {
    for _ in $(seq 300); do
        "$tool" "$@" count Window >/dev/null 2>&1 && return 0
        kill -0 "${pids[-1]}" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

"$program" --display=headless >"$work/headless.log" 2>&1 &
headless=$!
pids+=("$headless")
answers --pid="$headless" || fail "the headless program never answered"
at=(--pid="$headless")

expect 0 10 "${at[@]}" count Window
expect 0 "Source 1" "${at[@]}" get Title of Window 0
expect 0 "Output UI" "${at[@]}" get Title of Window -1
expect 0 "rect(510,375,689,554)" "${at[@]}" get Frame of Window Plugins
expect 0 "" "${at[@]}" set Frame of Window Plugins to "rect(500,360,699,559)"
expect 0 "rect(500,360,699,559)" "${at[@]}" get Frame of Window Plugins
expect 0 true "${at[@]}" get Hidden of Window "Mixer UI"
expect 0 UI "${at[@]}" get Label of View mixerui of Window "Tapioca Circus!"
expect 0 -1 "${at[@]}" get Selection of View Filters of Window "Tapioca Circus!"
expect 0 "" "${at[@]}" set Selection of View pluginlist of Window Plugins to 1
expect 0 1 "${at[@]}" get Selection of View pluginlist of Window Plugins
run "${at[@]}" suites of View mixerui of Window "Tapioca Circus!"
[ "$status" -eq 0 ] && grep -q "^suite/x-vnd.kit-control$" <<<"$out" ||
    fail "the suites of a button do not list the control suite: $out"

# Refusals: status 1, the reason naming what was asked for.
expect 1 "" "${at[@]}" get Title of Window Nowhere
grep -q Nowhere <<<"$err" || fail "a missing window was not named: $err"
expect 1 "" "${at[@]}" set Value of View start1 of Window "Tapioca Circus!" to 1
grep -q start1 <<<"$err" || fail "a disabled control was not named: $err"
expect 1 "" "${at[@]}" get Colour of Window Plugins
# Wrong command lines: status 2, nothing sent.
expect 2 "" "${at[@]}" fetch Title of Window 0
expect 2 "" "${at[@]}" set Title of Window 0
expect 2 "" --pid=nobody count Window
# No program: status 3. The headless screen is not this display.
expect 3 "" --pid=1 count Window
expect 3 "" count Window

# The program on this display is found without naming it.
"$program" --display=sdl >"$work/sdl.log" 2>&1 &
pids+=("$!")
answers || fail "the program on this display never answered"
expect 0 "Tapioca Circus!" get Title of Window 4
expect 0 "Source 1" "${at[@]}" get Title of Window 0
kill "$headless"
wait "$headless" 2>/dev/null
expect 3 "" "${at[@]}" count Window
echo "tc-script-test: passed"
