#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end on a private compositor that draws into HOSTDISPLAY (run inside
# scripts/kwin-desktop --screen-host or scripts/mutter-desktop --screen-host): the program on the
# compositor's desktops; an outside switch (KWin: over D-Bus; mutter: wmctrl -s) shows the label
# and, on KWin, a click on the label reaches a native Wayland window below it, and a rename typed
# in the menu reaches KWin's names. On KWin the label is a layer surface (no X window mapped), on
# mutter an X window through Xwayland (checked over the empty desktop).
# The program starts without touring the desktops. On both, the hot corner over a Wayland
# window opens the overview at each arrival, and Escape closes it.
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
before=$(current)
# The program finds the compositor itself: scripts/test's offscreen default would put it on the
# simulated desktop.
env -u QT_QPA_PLATFORM "$build/zonelet" >"$work/zonelet.log" 2>&1 &
pids+=($!)
waitFor 400 grep -Eq "tour end|no start-up tour needed" "$work/zonelet.log" || fail "the program did not finish starting"
# The program binds its labels to the compositor's desktops itself: no tour flips them at start.
grep -q "no start-up tour needed" "$work/zonelet.log" && ! grep -q "tour start" "$work/zonelet.log" ||
    fail "the program toured the desktops at start"
[ "$(current)" = "$before" ] || fail "the current desktop changed at the program's start ($before, now $(current))"

if [ "$desktop" = kwin ]; then
    # A desktop renamed in KWin (Plasma's pager, its settings) is called so in the program too.
    chat=$(idAt 3)
    "${G[@]}" -m $I.setDesktopName "$chat" "Radio" >/dev/null
    waitFor 100 eval '"$build/zonelet" list | grep -q "4.*Radio"' ||
        fail "a desktop renamed in KWin kept its name in the program ($("$build/zonelet" list | tr '\n' ' '))"
    grep -q "renamed to Radio in another program" "$work/zonelet.log" || fail "the outside rename was not logged"
    echo "$tag: a desktop renamed in KWin took that name in the program"
fi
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
# The label shows for about half a second (it fades as it arrives): a screenshot tool, which
# starts a process and reads the whole screen for each look, can take longer than that on a busy
# machine. A watcher reads the label's middle row from before the switch until it changes.
if [ "$desktop" = kwin ]; then
    # Over the blue Wayland window: a blue that is not pure blue is the label's tint.
    watch=(640 400 1 1 --besides 0,0,255)
    tinted() { case "$1" in 0,0,255) return 1 ;; 0,0,*) return 0 ;; *) return 1 ;; esac; }
else
    watch=(105 400 1070 1)
    tinted() { true; }
fi
# ZONELET_E2E_SHOT=FILE.png keeps the screen as it was just after the label came (the status
# item has its new title then too).
[ -n "${ZONELET_E2E_SHOT:-}" ] && watch+=(--save "$work/label.ppm" 120)
DISPLAY=$HOSTDISPLAY "$build/zonelet_screen_watch" "${watch[@]}" --seconds 5 >"$work/watch" 2>&1 &
watcher=$!
pids+=($watcher)
waitFor 100 grep -q READY "$work/watch" || fail "the screen watcher did not start ($(cat "$work/watch"))"
start=$(date +%s%3N)
switchTo "$web"
wait "$watcher"
read -r what shown where colour < <(grep -E '^(CHANGED|UNCHANGED)' "$work/watch")
[ "$what" = CHANGED ] ||
    fail "no label on screen within 5 s of the switch (pixel $(pixel 640 400) at 640,400; current desktop: $(current), asked for $web)"
tinted "$colour" || fail "the screen changed at $where to $colour after the switch, not to the label's tint"
if [ "$desktop" = kwin ]; then
    # At once, while the label shows (it fades out soon after it arrived).
    DISPLAY=$HOSTDISPLAY xdotool mousemove 640 400 click 1
fi
echo "$tag: label on screen $((shown - start)) ms after the outside switch"
[ -n "${ZONELET_E2E_SHOT:-}" ] && convert "$work/label.ppm" "$ZONELET_E2E_SHOT"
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
    # A Wayland window with the keyboard, for the overview and the menu to take it from (on KWin
    # the one below the label has it).
    QT_QPA_PLATFORM=wayland "$build/zonelet_click_counter" 120 >"$work/clicks" 2>"$work/counter.log" &
    pids+=($!)
    waitFor 200 grep -q READY "$work/clicks" || fail "the click counter did not show"
fi
{
    # The hot corner over the Wayland window opens the program's overview at each arrival after a
    # leave (KWin: the corner's layer surface sees the pointer; mutter: Xwayland sees it only
    # while the corner's X window has it). The overview shows above the Wayland window, takes the
    # keyboard, and Escape closes it.
    overviews() { grep -c "overview open" "$work/zonelet.log"; }
    overviewShows() { xwininfo -name Desktops 2>/dev/null | grep -q IsViewable; }
    focusLosses() { grep -c '^FOCUS out' "$work/clicks"; }
    clicks() { grep -c '^CLICK' "$work/clicks"; }
    # The overview's tiles across the screen's middle, over the blue window.
    overviewDrawn() { rowMarked 20 1260 400; }
    for arrival in 1 2; do
        DISPLAY=$HOSTDISPLAY xdotool mousemove 640 600
        sleep 0.3
        before=$(focusLosses)
        DISPLAY=$HOSTDISPLAY xdotool mousemove 0 0
        waitFor 100 eval '[ "$(overviews)" -ge $arrival ]' || fail "arrival $arrival at the hot corner opened no overview"
        waitFor 60 overviewShows || fail "no overview window after arrival $arrival"
        waitFor 60 overviewDrawn || fail "the overview does not show above the Wayland window after arrival $arrival"
        # The overview has the keyboard once the Wayland window lost it.
        waitFor 100 eval '[ "$(focusLosses)" -gt $before ]' || fail "the overview did not take the keyboard"
        DISPLAY=$HOSTDISPLAY xdotool key Escape
        waitFor 60 eval '! overviewShows' || fail "Escape did not close the overview"
        waitFor 60 eval '! overviewDrawn' || fail "the overview stays on screen after Escape"
        # The Wayland window has the keyboard again before the next arrival.
        waitFor 100 eval '[ "$(grep "^FOCUS" "$work/clicks" | tail -1)" = "FOCUS in" ]' ||
            DISPLAY=$HOSTDISPLAY xdotool mousemove 640 600 click 1
    done
    # Next to the corner, off the sensor: a click there reaches the Wayland window and opens
    # nothing (the pointer jumps there, it does not cross the corner).
    before=$(clicks)
    DISPLAY=$HOSTDISPLAY xdotool mousemove 640 600
    sleep 0.3
    DISPLAY=$HOSTDISPLAY xdotool mousemove 3 3 click 1
    waitFor 60 eval '[ "$(clicks)" -gt $before ]' || fail "a click beside the corner's sensor did not reach the Wayland window"
    sleep 0.3
    [ "$(overviews)" -eq 2 ] || fail "a click beside the corner opened the overview"
    DISPLAY=$HOSTDISPLAY xdotool mousemove 640 600
    echo "$tag: the hot corner over a Wayland window opened the overview at each arrival; Escape closed it; a click beside the corner reached the window"
}
{
    # The menu takes the keyboard while a Wayland window has it: a rename typed there reaches
    # the compositor's names; Escape closes the menu, and so does a click elsewhere.
    key() { DISPLAY=$HOSTDISPLAY xdotool key "$@"; }
    menuOpen() { rowMarked 1060 1270 100; }
    # The menu has the keyboard once the compositor made it the active window and the Wayland
    # window below lost the keyboard: the compositor moves it some time after the activation,
    # and keys sent before go to the window that had it.
    isOurs() { [ -n "$1" ] && [ "$1" != 0x0 ] && xprop -id "$1" WM_CLASS 2>/dev/null | grep -qi '"zonelet"'; }
    losses() { grep -c '^FOCUS out' "$work/clicks"; }
    menuHasKeys() {
        [ "$(losses)" -gt "$1" ] && isOurs "$(xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*' | head -1)"
    }
    openMenu() {
        local before
        before=$(losses)
        DISPLAY=$HOSTDISPLAY xdotool mousemove 1236 12 click 1
        waitFor 60 menuOpen && waitFor 100 menuHasKeys "$before"
    }
    DISPLAY=$HOSTDISPLAY xdotool mousemove 640 600 click 1
    openMenu || fail "the menu did not open from the status item, or did not get the keyboard"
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
    # The Wayland window takes the keyboard back, for the menu to take it once more.
    hasKeys() { [ "$(grep '^FOCUS' "$work/clicks" | tail -1)" = "FOCUS in" ]; }
    DISPLAY=$HOSTDISPLAY xdotool mousemove 640 600 click 1
    waitFor 100 hasKeys || fail "the Wayland window did not get the keyboard back"
    openMenu || fail "the menu did not open again, or did not get the keyboard"
    DISPLAY=$HOSTDISPLAY xdotool mousemove 300 600 click 1
    waitFor 60 eval '! menuOpen' || fail "a click on the Wayland window did not close the menu"
    echo "$tag: a rename typed in the menu with a Wayland window focused reached the compositor's names; Escape and a click elsewhere close it"
}
# GNOME has no tray: the fallback bar stands at the top right of the work area, also when a panel
# at the top (as the shell's top bar) takes part of the screen. (KWin on Wayland publishes no
# work area on its X server.)
if [ "$desktop" = mutter ]; then
    # x,y,width,height of the bar window and of the current desktop's work area.
    barFrame() {
        local w
        w=$(xwininfo -root -tree | awk '/"status item"/ {print $1; exit}')
        [ -n "$w" ] && xwininfo -id "$w" |
            awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y "," w "," h}'
    }
    workArea() {
        local n
        n=$(xprop -root _NET_CURRENT_DESKTOP | grep -o '[0-9]*$')
        xprop -root _NET_WORKAREA | sed 's/.*= //' | tr -d ' ' | cut -d, -f$((4 * ${n:-0} + 1))-$((4 * ${n:-0} + 4))
    }
    barInArea() {
        local x y w h bx by bw bh
        IFS=, read -r x y w h <<<"$(workArea)"
        IFS=, read -r bx by bw bh <<<"$(barFrame)"
        [ -n "$bw" ] && [ "$by" = "$y" ] && [ $((bx + bw)) = $((x + w)) ]
    }
    waitFor 60 barInArea || fail "the fallback bar ($(barFrame)) is not at the top right of the work area ($(workArea))"
    xmessage -geometry 1280x30+0+0 -title "top panel" "top panel" 2>/dev/null &
    pids+=($!)
    panel=
    for _ in $(seq 100); do panel=$(xwininfo -root -tree | grep '"top panel"' | awk '{print $1}' | head -1); [ -n "$panel" ] && break; sleep 0.05; done
    [ -n "$panel" ] || fail "the panel window did not show"
    # On every desktop, as a shell's panel is.
    wmctrl -i -r "$panel" -b add,sticky
    xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0, 0, 30, 0, 0, 0, 0, 0, 0, 1279, 0, 0"
    waitFor 60 eval '[ "$(workArea | cut -d, -f2)" = 30 ]' || fail "the panel's strut did not change the work area ($(workArea))"
    waitFor 60 barInArea || fail "the fallback bar ($(barFrame)) did not move into the work area the panel leaves ($(workArea))"
    echo "$tag: the fallback bar stands at the top right of the work area, below a panel at the top ($(barFrame))"
fi
# Nothing after the two arrivals (on mutter the pointer passed the corner's X window on its way
# to the status item) opened it again.
[ "$(overviews)" -eq 2 ] || fail "the overview opened $(overviews) times for two arrivals at the corner"
echo "$tag: passed"
