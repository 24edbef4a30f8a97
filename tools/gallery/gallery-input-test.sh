#!/usr/bin/env bash
# Drives the gallery in a real SDL window with xdotool, as a person would: a
# click on a button, a menu item chosen with the mouse, and Ctrl+Q through the
# menu bar's shortcut, which ends the program.
#   gallery-input-test.sh GALLERY
set -u
gallery=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
TC_DISPLAY=sdl "$gallery" --print-positions >"$out" 2>&1 &
pid=$!

fail() {
    echo "gallery-input-test: $1"
    cat "$out"
    kill "$pid" 2>/dev/null
    exit 1
}
wait_for() {
    for _ in $(seq 100); do
        grep -q "$1" "$out" && return 0
        sleep 0.1
    done
    fail "no \"$1\""
}
at() { grep "^at $1 " "$out" | awk '{print $3, $4}'; }
click() {
    # A small real move before the press, so that SDL sees the pointer arrive.
    xdotool mousemove $(at "$1") mousemove_relative 1 0 mousemove_relative -- -1 0
    sleep 0.2
    xdotool click 1
}

wait_for "^at panel "
sleep 0.3
click start
wait_for "message 'fstg'"
click options
sleep 0.3
click udot
wait_for "message 'udot'"
click panel
sleep 0.2
xdotool key ctrl+q
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not quit"
wait "$pid"
