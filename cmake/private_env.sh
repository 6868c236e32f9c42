#!/usr/bin/env bash
# Runs a test command with folders of its own for HOME, the XDG folders,
# TMPDIR and TEMP and a shared block of its own (TROVSTORAGETAG), as the
# main of the test programs does, so that script tests neither read nor
# leave anything in the user's folders, /tmp or the desktop's block.
# The folder is removed afterwards, whatever the command's end.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/trovtest-XXXXXX") || exit 2
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home/.config" "$root/home/.local/share" "$root/home/.cache" \
         "$root/home/.local/state" "$root/run" "$root/tmp"
chmod 700 "$root/run"
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_DATA_HOME=$root/home/.local/share \
       XDG_CACHE_HOME=$root/home/.cache XDG_STATE_HOME=$root/home/.local/state \
       XDG_RUNTIME_DIR=$root/run TMPDIR=$root/tmp TEMP=$root/tmp \
       TROVSTORAGETAG=${root##*/}
"$@"
