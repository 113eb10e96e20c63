# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for zonelet: its options, the commands for the running instance, and the
# desktops' numbers and names, asked of the running instance (nothing when none runs).

# The running instance's desktops, one number or name a line.
_zonelet_desktops() {
    zonelet list 2>/dev/null | awk '
        /^[ *]/ {
            line = $0; sub(/^ *\*? */, "", line)
            number = line; sub(/ .*/, "", number)
            name = line; sub(/^[0-9]+ [^ ]+ /, "", name)
            print number
            if (mode == "names") print name
        }' mode="${1:-names}"
}

_zonelet() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="list current switch rename labels menu preferences quit"
    local options="--backend --autostart --render-theme-previews --help --version -h -V"
    case $prev in
        --backend) COMPREPLY=($(compgen -W "auto x11 sim" -- "$cur")); return ;;
        --autostart) COMPREPLY=($(compgen -W "on off" -- "$cur")); return ;;
        --render-theme-previews) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    esac
    # The command, and how many of its arguments come before the word being completed.
    local i command="" position=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        local word=${COMP_WORDS[i]}
        if [ -n "$command" ]; then
            position=$((position + 1))
        elif [[ $word == --backend || $word == --autostart || $word == --render-theme-previews ]]; then
            i=$((i + 1))
        elif [[ $word != -* ]]; then
            command=$word
        fi
    done
    local IFS=$'\n' candidates=()
    case $command in
        "") if [[ $cur == -* ]]; then candidates=($(compgen -W "${options// /$'\n'}" -- "$cur"));
            else candidates=($(compgen -W "${commands// /$'\n'}" -- "$cur")); fi ;;
        list) candidates=($(compgen -W "--json" -- "$cur")) ;;
        current) candidates=($(compgen -W $'--json\n--follow' -- "$cur")) ;;
        switch) [ $position -eq 0 ] && candidates=($(compgen -W "$(_zonelet_desktops names)"$'\nnext\nprev' -- "$cur")) ;;
        rename) [ $position -eq 0 ] && candidates=($(compgen -W "$(_zonelet_desktops numbers)" -- "$cur")) ;;
        preferences) [ $position -eq 0 ] &&
            candidates=($(compgen -W $'label\ncolors\nmenubar\ntheme\ndiagnostics\nabout' -- "$cur")) ;;
    esac
    # Names with blanks stay one word.
    COMPREPLY=()
    local c
    for c in "${candidates[@]}"; do COMPREPLY+=("$(printf '%q' "$c")"); done
}
complete -F _zonelet zonelet
