#!/usr/bin/env bash
# Full-screen output on a real X display, as a performer uses it: the
# Fullscreen Output dragged onto the output slot, its settings opened with
# the slot's UI button, Start takes the whole screen (black until frames
# come), Escape gives the desktop back.
#   fullscreen-x11-test.sh TAPIOCACIRCUS XSHOT
set -u
program=$1
xshot=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$program" --display=sdl >"$log" 2>&1 &
pid=$!

fail() {
    echo "fullscreen-x11-test: $1"
    cat "$log"
    kill "$pid" 2>/dev/null
    exit 1
}
colour() { "$xshot" "$1" "$2" | awk '{print $3}'; }
wait_colour() {
    for _ in $(seq 50); do
        [ "$(colour "$1" "$2")" = "$3" ] && return 0
        sleep 0.1
    done
    fail "pixel $1 $2 is $(colour "$1" "$2"), not $3 ($4)"
}
arrive() { xdotool mousemove "$1" "$2" mousemove_relative 1 0 mousemove_relative -- -1 0; sleep 0.3; }
drag() {
    arrive "$1" "$2"
    xdotool mousedown 1
    local dx=$(( ($3 - $1) / 30 )) dy=$(( ($4 - $2) / 30 ))
    for _ in $(seq 30); do
        xdotool mousemove_relative -- $dx $dy
        sleep 0.02
    done
    arrive "$3" "$4"
    xdotool mouseup 1
    sleep 0.5
}

# A corner of the patch bay, below its output box.
desk_x=215
desk_y=465
wait_colour $desk_x $desk_y D8D8D8 "the patch bay"
sleep 0.5

drag 580 517 333 448          # catalogue row "Fullscreen Output" -> output slot
arrive $desk_x $desk_y
xdotool click 1               # the patch bay takes the focus
arrive 369 447
xdotool click 1               # the output slot's UI button
# The settings window opens at (140, 140), over the first preview's bars.
wait_colour 150 150 D8D8D8 "the output's settings window"
sleep 0.3
arrive 294 219
xdotool click 1               # Start, in the settings window at (140, 140)
wait_colour $desk_x $desk_y 000000 "the full screen over the patch bay"
wait_colour 1000 900 000000 "the full screen far from any window"

xdotool key Escape
wait_colour $desk_x $desk_y D8D8D8 "the patch bay again after Escape"
kill "$pid"
wait "$pid" 2>/dev/null
echo "fullscreen-x11-test: passed"
