#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on a private compositor that draws into HOSTDISPLAY (run inside
# scripts/kwin-desktop --screen-host or scripts/mutter-desktop --screen-host): the program on the
# compositor's desktops; an outside switch (KWin: over D-Bus; mutter: wmctrl -s) shows the label
# and, on KWin, a click on the label reaches a native Wayland window below it, and a rename typed
# in the menu reaches KWin's names. On KWin the label is a layer surface (no X window mapped), on
# mutter an X window through Xwayland (checked over the empty desktop).
# Prints the time from the outside switch to the label on screen.
#   tests/wayland/end-to-end.sh kwin|mutter BUILD_DIR
set -u
desktop=${1:?usage: end-to-end.sh kwin|mutter BUILD_DIR}
build=$(cd "${2:?usage: end-to-end.sh kwin|mutter BUILD_DIR}" && pwd)
tag="$desktop-end-to-end"
[ -n "${HOSTDISPLAY:-}" ] || { echo "$tag: needs --screen-host" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/wayland-e2e.XXXXXX")
pids=()
cleanup() {
    for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$tag FAILED: $*" >&2; echo "--- program log" >&2; cat "$work/zonelet.log" >&2; exit 1; }

case "$desktop" in
    kwin)
        G=(gdbus call --session -d org.kde.KWin -o /VirtualDesktopManager)
        I=org.kde.KWin.VirtualDesktopManager
        idAt() { "${G[@]}" -m org.freedesktop.DBus.Properties.Get $I desktops | grep -o "'[0-9a-f-]\{36\}'" | sed -n "$(($1 + 1))p" | tr -d "'"; }
        switchTo() { "${G[@]}" -m org.freedesktop.DBus.Properties.Set $I current "<'$1'>" >/dev/null; }
        current() { "${G[@]}" -m org.freedesktop.DBus.Properties.Get $I current | grep -o "[0-9a-f-]\{36\}"; } ;;
    mutter)
        idAt() { echo "$1"; }
        switchTo() { wmctrl -s "$1"; }
        current() { xprop -root _NET_CURRENT_DESKTOP | grep -o '[0-9]*$'; } ;;
    *) echo "$tag: unknown desktop" >&2; exit 2 ;;
esac
# The colour of one pixel of KWin's output, as "r,g,b".
pixel() { DISPLAY=$HOSTDISPLAY import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '([0-9, ]*)' | head -1 | tr -d '() '; }
# Whether any pixel of the row y between x0 and x1 differs from pure blue (the label's text).
rowMarked() { DISPLAY=$HOSTDISPLAY import -window root -crop "$(($2 - $1))x1+$1+$3" -depth 8 txt:- 2>/dev/null | tail -n +2 | grep -qv '(0,0,255)'; }
waitFor() { local tries=$1; shift; for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done; return 1; }

web=$(idAt 2) mail=$(idAt 0)
[ -n "$web" ] && [ -n "$mail" ] || fail "KWin lists no desktops"

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
# The program finds the compositor itself: scripts/test's offscreen default would put it on the
# simulated desktop.
env -u QT_QPA_PLATFORM "$build/zonelet" >"$work/zonelet.log" 2>&1 &
pids+=($!)
waitFor 400 grep -Eq "tour end|no start-up tour needed" "$work/zonelet.log" || fail "the program did not finish starting"

# mutter keeps a focused Wayland window above the program's X label windows: there the label is
# checked over the empty desktop only.
if [ "$desktop" = kwin ]; then
    # A native Wayland window on the third desktop (Web), covering the screen; made after the
    # program's start, whose walk through the desktops moves a full-screen window on mutter.
    switchTo "$web"
    QT_QPA_PLATFORM=wayland "$build/zonelet_click_counter" 120 >"$work/clicks" 2>"$work/counter.log" &
    pids+=($!)
    waitFor 200 grep -q READY "$work/clicks" || fail "the click counter did not show"
    rowBlue() { ! rowMarked "$@"; }
    # Below the label: the window fills the screen there.
    waitFor 100 rowBlue 20 1260 700 || fail "the click counter does not cover the screen"
    switchTo "$mail"
    # Past the label's fade.
    sleep 3
else
    switchTo "$mail"
    sleep 3
fi
# The pointer away from where the label comes: a label that arrives under the pointer steps aside.
DISPLAY=$HOSTDISPLAY xdotool mousemove 100 720
sleep 0.3
# The label's row, as the desktop showed it before the switch.
row() { DISPLAY=$HOSTDISPLAY import -window root -crop 1070x1+105+400 -depth 8 txt:- 2>/dev/null | tail -n +2 | md5sum; }
empty=$(row)
start=$(date +%s%N)
switchTo "$web"
if [ "$desktop" = kwin ]; then
    labelAt() { case "$(pixel 640 400)" in 0,0,255) return 1 ;; 0,0,*) return 0 ;; *) return 1 ;; esac; }
else
    labelAt() { [ "$(row)" != "$empty" ]; }
fi
waitFor 100 labelAt ||
    fail "no label at 640,400 after the switch (pixel $(pixel 640 400); current desktop: $(current), asked for $web)"
shown=$(date +%s%N)
if [ "$desktop" = kwin ]; then
    # At once, while the label shows (it fades out soon after it arrived).
    DISPLAY=$HOSTDISPLAY xdotool mousemove 640 400 click 1
fi
echo "$tag: label on screen $(( (shown - start) / 1000000 )) ms after the outside switch (includes one screenshot, ~50-100 ms)"
DISPLAY=$HOSTDISPLAY import -window root "${ZONELET_E2E_SHOT:-$work/label.png}" 2>/dev/null
if [ "$desktop" = kwin ]; then
    # Wayland gives a window no global position: whatever point the counter names, one click it got.
    waitFor 60 grep -q "^CLICK" "$work/clicks" ||
        fail "the click on the label did not reach the Wayland window below ($(cat "$work/clicks" | tr '\n' ' '))"
    # The label is no X window: KWin's Xwayland maps none.
    for w in $(xwininfo -root -children | grep '"zonelet"' | grep 1070x306 | awk '{print $1}'); do
        xwininfo -id "$w" | grep -q IsViewable && fail "the label is an X window on Xwayland"
    done
    [ "$(current)" = "$web" ] || fail "the desktop changed under the click"
    echo "$tag: a click on the label reached the native Wayland window below"
fi
if [ "$desktop" = mutter ]; then
    # A Wayland window with the keyboard, for the menu to take it from.
    QT_QPA_PLATFORM=wayland "$build/zonelet_click_counter" 120 >"$work/clicks" 2>"$work/counter.log" &
    pids+=($!)
    waitFor 200 grep -q READY "$work/clicks" || fail "the click counter did not show"
fi
{
    # The menu takes the keyboard while a Wayland window has it: a rename typed there reaches
    # the compositor's names; Escape closes the menu, and so does a click elsewhere.
    key() { DISPLAY=$HOSTDISPLAY xdotool key "$@"; }
    menuOpen() { rowMarked 1060 1270 100; }
    openMenu() { DISPLAY=$HOSTDISPLAY xdotool mousemove 1236 12 click 1; waitFor 60 menuOpen; }
    DISPLAY=$HOSTDISPLAY xdotool mousemove 640 600 click 1
    openMenu || fail "the menu did not open from the status item"
    key Down F2
    sleep 0.3
    DISPLAY=$HOSTDISPLAY xdotool type --delay 30 "Zeta"
    key Return
    if [ "$desktop" = kwin ]; then
        names() { "${G[@]}" -m org.freedesktop.DBus.Properties.Get $I desktops; }
    else
        names() { xprop -root _NET_DESKTOP_NAMES; }
    fi
    waitFor 60 eval 'names | grep -q "Zeta"' || fail "the rename typed in the menu did not reach the compositor ($(names))"
    menuOpen && key Escape
    waitFor 60 eval '! menuOpen' || fail "Escape did not close the menu"
    openMenu || fail "the menu did not open again"
    DISPLAY=$HOSTDISPLAY xdotool mousemove 300 600 click 1
    waitFor 60 eval '! menuOpen' || fail "a click on the Wayland window did not close the menu"
    echo "$tag: a rename typed in the menu with a Wayland window focused reached the compositor's names; Escape and a click elsewhere close it"
}
echo "$tag: passed"
