#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The shell completions complete commands, options and the running instance's desktops (numbers
# and names, a name with a blank kept one word), and nothing of them when none runs.
#   tests/instance/completions.sh ZONELET SOURCE_DIR
# Runs a private instance on the simulated desktop; writes only into a temporary directory.
set -uo pipefail
zonelet=$1 source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/completions.XXXXXX")
first=""
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "completions: $*" >&2; exit 1; }
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
export PATH=$(dirname "$zonelet"):$PATH
unset DISPLAY WAYLAND_DISPLAY
mkdir -m 700 "$XDG_RUNTIME_DIR"

# What bash completes for the words (the last one being completed).
bash_completes() {
    bash -c 'source "$1/data/completions/zonelet.bash"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _zonelet
             printf "%s\n" "${COMPREPLY[@]}"' bash "$source" "$@"
}
has() { grep -qxF -- "$2" <<<"$1" || fail "$3: no \"$2\" in: $(tr '\n' ' ' <<<"$1")"; }
hasnt() { ! grep -qxF -- "$2" <<<"$1" || fail "$3: \"$2\" should not be offered"; }

# Without an instance: commands still, desktops none.
words=$(bash_completes zonelet "")
has "$words" switch "commands"; has "$words" preferences "commands"
words=$(bash_completes zonelet switch "")
has "$words" next "switch without an instance"; hasnt "$words" 1 "switch without an instance"

"$zonelet" --backend sim >/dev/null 2>"$work/first.err" &
first=$!
for ((i = 0; i < 200; i++)); do "$zonelet" current >/dev/null 2>&1 && break; sleep 0.1; done
"$zonelet" rename 2 "Mail Box" || fail "rename failed"

words=$(bash_completes zonelet sw)
[ "$words" = switch ] || fail "\"sw\" completes to \"$words\""
words=$(bash_completes zonelet switch "")
for w in 1 2 3 4 'Mail\ Box' 'Desktop\ 1' next prev; do has "$words" "$w" "switch"; done
words=$(bash_completes zonelet rename "")
has "$words" 2 "rename"; hasnt "$words" 'Mail\ Box' "rename's number"
words=$(bash_completes zonelet rename 2 "")
[ -z "$words" ] || fail "a rename's name is not completed, got: $words"
words=$(bash_completes zonelet --backend sim preferences c)
has "$words" colors "preferences"
words=$(bash_completes zonelet current --)
has "$words" --follow "current"; has "$words" --json "current"
words=$(bash_completes zonelet --)
has "$words" --help "options"

if command -v fish >/dev/null; then
    words=$(fish -c "source $source/data/completions/zonelet.fish; complete -C 'zonelet switch '")
    has "$words" $'Mail Box\tdesktop 2' "fish switch"; has "$words" $'3\tDesktop 3' "fish switch"
    words=$(fish -c "source $source/data/completions/zonelet.fish; complete -C 'zonelet '")
    grep -q "^preferences" <<<"$words" || fail "fish offers no commands: $words"
fi
if command -v zsh >/dev/null; then
    zsh -n "$source/data/completions/_zonelet" || fail "the zsh completion does not parse"
fi
echo "completions: bash${fish:+}$(command -v fish >/dev/null && echo ", fish")$(command -v zsh >/dev/null && echo ", zsh (parse)") complete the running instance's desktops"
