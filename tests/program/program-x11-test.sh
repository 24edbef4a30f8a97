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
# Waits for the program to draw, up to a minute: sanitizer builds start slowly.
expect_colour() {
    local got
    for _ in $(seq 600); do
        got=$(colour "$1" "$2")
        [ "$got" = "$3" ] && return 0
        sleep 0.1
    done
    fail "pixel $1 $2 is $got, not $3 ($4)"
}
# Waits until row text (a dark pixel) shows on the line from x0 to x1 at y.
expect_text() {
    local points=()
    for x in $(seq "$1" "$2"); do points+=("$x" "$3"); done
    local x y rgb c
    for _ in $(seq 600); do
        while read -r x y rgb; do
            c=$((16#$rgb))
            (( (c >> 16) < 96 && ((c >> 8) & 255) < 96 && (c & 255) < 96 )) && return 0
        done < <("$xshot" "${points[@]}")
        sleep 0.1
    done
    fail "no text between x $1 and $2 at y $3 ($4)"
}

expect_colour 520 90 CCCCCC "Default Output, first bar"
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
slot_y=208
empty_icon=$(colour $slot_x $slot_y)

# The catalogue fills its list once the plug-in manager answers.
expect_text 540 610 427 "the catalogue's Alpha Mixer row"
xdotool mousemove 575 427 mousemove_relative 1 0 mousemove_relative -- -1 0
xdotool mousedown 1
dx=$(( (slot_x - 575) / 40 ))
dy=$(( (slot_y - 427) / 40 ))
for _ in $(seq 40); do
    xdotool mousemove_relative -- $dx $dy
    sleep 0.02
done
xdotool mousemove $slot_x $slot_y mousemove_relative 1 0 mousemove_relative -- -1 0
xdotool mouseup 1
for _ in $(seq 600); do
    [ "$(colour $slot_x $slot_y)" != "$empty_icon" ] && break
    sleep 0.1
done
[ "$(colour $slot_x $slot_y)" != "$empty_icon" ] || fail "the mixer slot did not take the Alpha Mixer"
if [ -n "$picture" ]; then
    xdotool mousemove 855 575
    "$xshot" --png "$picture" || fail "no picture"
fi

# Ctrl+Q in the patch bay: every window closes and the program ends by itself.
# The key goes where the keyboard is, so it waits until the click has
# given the patch bay the focus.
patch_bay=$(xdotool search --name "^Tapioca Circus!$" | head -n 1)
[ -n "$patch_bay" ] || fail "no patch bay window"
xdotool mousemove 215 465 click 1
for _ in $(seq 600); do
    [ "$(xdotool getwindowfocus)" = "$patch_bay" ] && break
    sleep 0.1
done
[ "$(xdotool getwindowfocus)" = "$patch_bay" ] || fail "the click did not give the patch bay the keyboard"
xdotool key ctrl+q
for _ in $(seq 600); do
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
