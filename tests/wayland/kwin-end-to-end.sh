#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on a headless KWin (run inside scripts/kwin-desktop --screen-host): the program on
# KWin's desktops; an outside switch over D-Bus shows the label over a native Wayland window; a
# click on the label reaches that window; the label is gone from X (it is a layer surface).
# Prints the time from the outside switch to the label on screen.
#   tests/wayland/kwin-end-to-end.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: kwin-end-to-end.sh BUILD_DIR}" && pwd)
[ -n "${HOSTDISPLAY:-}" ] || { echo "kwin-end-to-end: needs scripts/kwin-desktop --screen-host" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kwin-e2e.XXXXXX")
pids=()
cleanup() {
    for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "kwin-end-to-end FAILED: $*" >&2; echo "--- program log" >&2; cat "$work/zonelet.log" >&2; exit 1; }

G=(gdbus call --session -d org.kde.KWin -o /VirtualDesktopManager)
I=org.kde.KWin.VirtualDesktopManager
idAt() { "${G[@]}" -m org.freedesktop.DBus.Properties.Get $I desktops | grep -o "'[0-9a-f-]\{36\}'" | sed -n "$(($1 + 1))p" | tr -d "'"; }
switchTo() { "${G[@]}" -m org.freedesktop.DBus.Properties.Set $I current "<'$1'>" >/dev/null; }
current() { "${G[@]}" -m org.freedesktop.DBus.Properties.Get $I current | grep -o "[0-9a-f-]\{36\}"; }
# The colour of one pixel of KWin's output, as "r,g,b".
pixel() { DISPLAY=$HOSTDISPLAY import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '([0-9, ]*)' | head -1 | tr -d '() '; }
# Whether any pixel of the row y between x0 and x1 differs from pure blue (the label's text).
rowMarked() { DISPLAY=$HOSTDISPLAY import -window root -crop "$(($2 - $1))x1+$1+$3" -depth 8 txt:- 2>/dev/null | tail -n +2 | grep -qv '(0,0,255)'; }
waitFor() { local tries=$1; shift; for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done; return 1; }

web=$(idAt 2) mail=$(idAt 0)
[ -n "$web" ] && [ -n "$mail" ] || fail "KWin lists no desktops"

# A native Wayland window on the third desktop (Web), covering the screen.
switchTo "$web"
QT_QPA_PLATFORM=wayland "$build/zonelet_click_counter" 120 >"$work/clicks" 2>"$work/counter.log" &
pids+=($!)
waitFor 200 grep -q READY "$work/clicks" || fail "the click counter did not show"
rowMarked 105 1175 400 && fail "the click counter does not cover the screen"
switchTo "$mail"

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
"$build/zonelet" >"$work/zonelet.log" 2>&1 &
pids+=($!)
waitFor 400 grep -q "tour end" "$work/zonelet.log" || fail "the program did not finish starting"
# Past the last label's fade.
sleep 3

start=$(date +%s%N)
switchTo "$web"
waitFor 100 rowMarked 105 1175 400 || fail "no label over the Wayland window after the switch"
shown=$(date +%s%N)
echo "kwin-end-to-end: label on screen $(( (shown - start) / 1000000 )) ms after the outside switch (includes one screenshot, ~50-100 ms)"
DISPLAY=$HOSTDISPLAY import -window root "$build/kwin-label.png" 2>/dev/null
# Not an X window: KWin's Xwayland maps no label.
if DISPLAY=$DISPLAY xwininfo -root -children | grep '"zonelet"' | grep -q 1070x306; then
    for w in $(DISPLAY=$DISPLAY xwininfo -root -children | grep 1070x306 | awk '{print $1}'); do
        DISPLAY=$DISPLAY xwininfo -id "$w" | grep -q IsViewable && fail "the label is an X window on Xwayland"
    done
fi
DISPLAY=$HOSTDISPLAY xdotool mousemove 640 400 click 1
waitFor 60 grep -q "CLICK 640 400" "$work/clicks" || fail "the click on the label did not reach the Wayland window below ($(cat "$work/clicks" | tr '\n' ' '))"
[ "$(current)" = "$web" ] || fail "the desktop changed under the click"
echo "kwin-end-to-end: passed (outside switch shows the label; a click on it reaches the Wayland window below)"
