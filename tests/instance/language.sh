#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program started by a German user: the name it gives the first desktop, which has no name
# of its own (the tray's title), is the one expected (on the simulated desktop "Desktop 1"
# whatever the locale, on a real desktop "Arbeitsfläche 1"); on an X display, the preferences
# window a second start opens has the title expected ("Zonelet-Einstellungen").
#   tests/instance/language.sh ZONELET EXPECTED_NAME EXPECTED_TITLE [OPTIONS...]
# (OPTIONS go to the start)
# Writes only into a temporary directory, removed at the end.
set -uo pipefail
zonelet=$1 expected=$2 title=$3; shift 3
work=$(mktemp -d "${TMPDIR:-/tmp}/language.XXXXXX")
first=""
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "language: $*" >&2; echo "--- the program's output:" >&2; cat "$work/first.err" >&2; exit 1; }
within() { local n=$1; shift; for ((i = 0; i < n; i++)); do "$@" && return 0; sleep 0.1; done; return 1; }

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [ -n "${DISPLAY:-}" ]; then unset QT_QPA_PLATFORM; else export QT_QPA_PLATFORM=offscreen; fi
# German, as a German desktop session sets it (the locale need not be generated for Qt).
unset LC_ALL LC_MESSAGES
export LANG=de_DE.UTF-8 LANGUAGE=de_DE:de

"$zonelet" "$@" >"$work/first.out" 2>"$work/first.err" &
first=$!
within 200 compgen -G "$XDG_RUNTIME_DIR/zonelet*.socket" >/dev/null || fail "the program made no socket"
within 200 grep -qE 'tour start|labels bound to all' "$work/first.err" || fail "the program did not launch"
list=$(timeout 20 "$zonelet" list) || fail "zonelet list failed: $list"
first_row=$(head -n 1 <<<"$list")
[[ $first_row == *" $expected" ]] || fail "the first desktop is listed as \"$first_row\", not named \"$expected\""
echo "language: the first desktop is \"$expected\""

[ -n "${DISPLAY:-}" ] || exit 0
command -v wmctrl >/dev/null || { echo "language: wmctrl is not installed: the window title is not checked"; exit 0; }
timeout 20 "$zonelet" "$@" >/dev/null 2>"$work/second.err" || fail "the second start failed: $(cat "$work/second.err")"
titled() { wmctrl -l | grep -qF " $title"; }
within 100 titled || fail "no window titled \"$title\"; the windows: $(wmctrl -l)"
echo "language: the preferences window is titled \"$title\""
