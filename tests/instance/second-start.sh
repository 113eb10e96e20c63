#!/usr/bin/env bash
# A second start on the same display: exits 0 at once, and the running zonelet opens its
# preferences window; --version and --help still answer themselves; the log file is there
# after the run and holds the run's lines.
#   tests/instance/second-start.sh ZONELET [OPTIONS...]   (OPTIONS go to both starts)
# Writes only into a temporary directory, removed at the end.
set -uo pipefail
zonelet=$1; shift
work=$(mktemp -d "${TMPDIR:-/tmp}/second-start.XXXXXX")
first=""
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "second-start: $*" >&2; echo "--- first instance's output:" >&2; cat "$work/first.err" >&2; exit 1; }
# Polls for up to $1 tenths of a second until the rest of the line succeeds.
within() { local n=$1; shift; for ((i = 0; i < n; i++)); do "$@" && return 0; sleep 0.1; done; return 1; }
# What a launch logs: the tour's start, or where labels are bound directly (X11) that line.
launched='tour start|labels bound to all'

export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [ -n "${DISPLAY:-}" ]; then unset QT_QPA_PLATFORM; else export QT_QPA_PLATFORM=offscreen; fi

"$zonelet" "$@" >"$work/first.out" 2>"$work/first.err" &
first=$!
within 200 compgen -G "$XDG_RUNTIME_DIR/zonelet*.socket" >/dev/null || fail "the first start made no socket"
within 200 grep -qE "$launched" "$work/first.err" || fail "the first start did not launch"

version=$(timeout 20 "$zonelet" "$@" --version) || fail "--version failed while an instance runs"
[[ $version == "zonelet "* ]] || fail "--version printed \"$version\""
timeout 20 "$zonelet" "$@" --help | grep -q "^usage:" || fail "--help failed while an instance runs"

timeout 20 "$zonelet" "$@" >"$work/second.out" 2>"$work/second.err"
status=$?
[ "$status" -eq 0 ] || fail "the second start exited $status: $(cat "$work/second.err")"
grep -qE "$launched" "$work/second.err" && fail "the second start launched a second program"
within 100 grep -q "another start asked for the preferences window" "$work/first.err" ||
    fail "the first instance did not open its preferences"
# Beyond the moment of the hand-over: the first instance is still the one instance, and answers
# a later start too (which would otherwise run as a second program and not exit).
timeout 20 "$zonelet" "$@" >"$work/later.out" 2>"$work/later.err" ||
    fail "a later start did not hand over: $(cat "$work/later.err")"
answeredTwice() { [ "$(grep -c "another start asked for the preferences window" "$work/first.err")" -ge 2 ]; }
within 100 answeredTwice || fail "the first instance did not answer a later start"
kill -0 "$first" 2>/dev/null || fail "the first instance is gone"

kill -TERM "$first" 2>/dev/null || fail "the first instance was gone before SIGTERM"
wait "$first"
status=$?
first=""
[ "$status" -eq 0 ] || fail "the first instance exited $status on SIGTERM"

log=$XDG_STATE_HOME/zonelet/zonelet.log
[ -s "$log" ] || fail "no log file at $log"
grep -q "Zonelet: \[Zonelet\] another start asked for the preferences window$" "$log" ||
    fail "the log file lacks the run's lines: $(cat "$log")"
# A start after the end is the one instance again.
timeout -s INT 8 "$zonelet" "$@" >/dev/null 2>"$work/third.err"
grep -qE "$launched" "$work/third.err" || fail "a start after the end did not launch: $(cat "$work/third.err")"
echo "second-start: the second start handed over and exited 0; the log file holds the run"
