# Sourced by the gallery's X tests: starts the gallery in a real SDL window
# with its positions and messages printed, and the helpers that read them.
#   . gallery-driver.sh GALLERY TESTNAME
gallery=$1
test_name=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
TC_DISPLAY=sdl "$gallery" --print-positions >"$out" 2>&1 &
pid=$!

fail() {
    echo "$test_name: $1"
    cat "$out"
    kill "$pid" 2>/dev/null
    exit 1
}
# Waits up to ten seconds for a line of the gallery's output holding the text.
wait_for() {
    for _ in $(seq 100); do
        grep -qF -- "$1" "$out" && return 0
        sleep 0.1
    done
    fail "no \"$1\""
}
at() { grep "^at $1 " "$out" | awk '{print $3, $4}'; }
hover() {
    # A small real move after the warp, so that SDL sees the pointer arrive.
    xdotool mousemove $(at "$1") mousemove_relative 1 0 mousemove_relative -- -1 0
    sleep 0.3
}
click() {
    hover "$1"
    xdotool click 1
}
# Ctrl+Q through the menu bar's shortcut ends the program.
quit_with_ctrl_q() {
    xdotool key ctrl+q
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not quit"
    wait "$pid"
}
