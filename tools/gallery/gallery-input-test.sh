#!/usr/bin/env bash
# Drives the gallery in a real SDL window with xdotool, as a person would, and
# reads the X screen with xshot: a click on a button, a menu opened and an item
# chosen with the mouse, and Ctrl+Q through the menu bar's shortcut, which
# ends the program.
#   gallery-input-test.sh GALLERY XSHOT
set -u
xshot=$2
. "$(dirname "$0")/gallery-driver.sh" "$1" gallery-input-test

# The colour of the screen at x y, as RRGGBB.
colour() { "$xshot" "$1" "$2" | awk '{print $3}'; }
# Waits up to five seconds for the screen at x y to show the colour.
expect_colour() {
    local got
    for _ in $(seq 50); do
        got=$(colour "$1" "$2")
        [ "$got" = "$3" ] && return 0
        sleep 0.1
    done
    fail "pixel $1 $2 is $got, not $3 ($4)"
}

wait_for "at panel "
sleep 0.5
expect_colour $(at panel) D8D8D8 "panel background"
click start
wait_for "message 'fstg'"

read -r ox oy <<<"$(at options)"
read -r ux uy <<<"$(at udot)"
menu_left=$((ox - 10 + 2))
under_menu=$(colour "$menu_left" "$uy")
click options
hover udot
expect_colour "$menu_left" "$uy" B2B2B2 "highlighted row of the open menu"
xdotool click 1
wait_for "message 'udot'"
sleep 0.3
expect_colour "$menu_left" "$uy" "$under_menu" "menu closed"

click panel
sleep 0.2
quit_with_ctrl_q
