# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for zonelet: its options, the commands for the running instance, and the
# desktops' numbers and names, asked of the running instance (nothing when none runs).

function __zonelet_desktops
    # "NUMBER<tab>NAME", and with `names` also "NAME<tab>desktop NUMBER".
    zonelet list 2>/dev/null | awk -v mode=$argv[1] '
        /^[ *]/ {
            line = $0; sub(/^ *\*? */, "", line)
            number = line; sub(/ .*/, "", number)
            name = line; sub(/^[0-9]+ [^ ]+ /, "", name)
            print number "\t" name
            if (mode == "names") print name "\tdesktop " number
        }'
end

set -l commands list current switch rename labels menu preferences quit
complete -c zonelet -f
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -l backend -x -a "auto x11 sim" -d "the desktop to run on"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -l autostart -x -a "on off" -d "start at login"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -l render-theme-previews -r -F -d "write the theme previews"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -s h -l help -d "show the help"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -s V -l version -d "print the version"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -a list -d "every desktop"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -a current -d "the current desktop"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -a switch -d "switch to a desktop"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -a rename -d "rename a desktop"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -a labels -d "show every label"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -a menu -d "open the menu at the pointer"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -a preferences -d "open the preferences"
complete -c zonelet -n "not __fish_seen_subcommand_from $commands" -a quit -d "quit the running instance"
complete -c zonelet -n "__fish_seen_subcommand_from list current" -l json -d "print JSON"
complete -c zonelet -n "__fish_seen_subcommand_from current" -l follow -d "print again at every change"
complete -c zonelet -n "__fish_seen_subcommand_from switch; and test (count (commandline -opc)) -le 2" -a "(__zonelet_desktops names)"
complete -c zonelet -n "__fish_seen_subcommand_from switch; and test (count (commandline -opc)) -le 2" -a "next prev"
complete -c zonelet -n "__fish_seen_subcommand_from rename; and test (count (commandline -opc)) -le 2" -a "(__zonelet_desktops numbers)"
complete -c zonelet -n "__fish_seen_subcommand_from preferences; and test (count (commandline -opc)) -le 2" -a "label colors menubar theme diagnostics about"
