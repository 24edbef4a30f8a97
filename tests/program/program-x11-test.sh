#!/usr/bin/env bash
# The program on a real X display through SDL, driven with xdotool as a
# person would: the colour bars where the frame windows' frames say, a mixer
# dragged from the catalogue onto its slot, Ctrl+Q, and a clean exit.
#   program-x11-test.sh TAPIOCACIRCUS XSHOT [PICTURE]
# With PICTURE, the screen with the loaded mixer is kept there as a PNG.
set -u
program=$1
xshot=$2
picture=${3:-}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$program" --display=sdl >"$log" 2>&1 &
pid=$!

fail() {
    echo "program-x11-test: $1"
    cat "$log"
    kill "$pid" 2>/dev/null
    exit 1
}
colour() { "$xshot" "$1" "$2" | awk '{print $3}'; }
expect_colour() {
    local got
    got=$(colour "$1" "$2")
    [ "$got" = "$3" ] || fail "pixel $1 $2 is $got, not $3 ($4)"
}

# The first bar of the default output's pattern is grey once the windows are up.
for _ in $(seq 100); do
    [ "$(colour 520 90)" = "CCCCCC" ] && break
    sleep 0.1
done
sleep 0.5
# Picture pixel (x, y) of a window whose content starts at (left, top) is at
# (left + 5 + x, top + 5 + y).
expect_colour $((10 + 5 + 5)) $((75 + 5 + 5)) CCCCCC "Source 1, grey bar"
expect_colour $((10 + 5 + 30)) $((75 + 5 + 5)) FFFF00 "Source 1, yellow bar"
expect_colour $((10 + 5 + 150)) $((75 + 5 + 90)) CCCCCC "Source 1, grey in the middle band"
expect_colour $((10 + 5 + 100)) $((280 + 5 + 50)) FF00FF "Source 2, magenta bar"
expect_colour $((510 + 5 + 280)) $((75 + 5 + 100)) 0000FF "Default Output, blue bar"
expect_colour $((510 + 5 + 100)) $((75 + 5 + 230)) 000000 "Default Output, black band"
expect_colour $((510 + 2)) $((75 + 2)) D8D8D8 "Default Output, border"

# The mixer slot's icon is washed out while the slot is empty.
slot_x=332
slot_y=212
empty_icon=$(colour $slot_x $slot_y)

xdotool mousemove 575 434 mousemove_relative 1 0 mousemove_relative -- -1 0
sleep 0.3
xdotool mousedown 1
dx=$(( (slot_x - 575) / 40 ))
dy=$(( (slot_y - 434) / 40 ))
for _ in $(seq 40); do
    xdotool mousemove_relative -- $dx $dy
    sleep 0.02
done
xdotool mousemove $slot_x $slot_y mousemove_relative 1 0 mousemove_relative -- -1 0
sleep 0.3
xdotool mouseup 1
for _ in $(seq 50); do
    [ "$(colour $slot_x $slot_y)" != "$empty_icon" ] && break
    sleep 0.1
done
[ "$(colour $slot_x $slot_y)" != "$empty_icon" ] || fail "the mixer slot did not take the Alpha Mixer"
if [ -n "$picture" ]; then
    xdotool mousemove 855 575
    sleep 0.3
    "$xshot" --png "$picture" || fail "no picture"
fi

# Ctrl+Q in the patch bay: every window closes and the program ends by itself.
xdotool mousemove 215 465 click 1
sleep 0.3
xdotool key ctrl+q
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    fail "still running after Ctrl+Q"
fi
wait "$pid"
status=$?
[ $status -eq 0 ] || fail "exit status $status"
echo "program-x11-test: passed"
